#pragma once

#include <velorin/chart/sheets.h>
#include <velorin/platform/display_list.h>

#include <vector>

namespace velorin {

struct PageMetrics;

// What goes in the margins of one printed sheet, on a picture of the whole
// paper (printer pixels, origin at the paper's corner): the sheet's label
// and those of its neighbours, cut marks at the corners of the sheet's own
// area and the strips it shares with its neighbours. Nothing is drawn on
// the area the chart is printed on. `own` is the size of the sheet's own
// area (printer pixels): the page's, or less on a wall of kept boxes, whose
// sheets may be narrower. A sheet's neighbours are the sheets of the wall
// beside it in its row and those of the rows above and below that share
// some of its width. Empty when the metrics ask for none of it or name no
// paper.
DisplayList SheetMarks(const Sheet& sheet, const std::vector<Sheet>& wall, QSize own,
                       const PageMetrics& metrics);

// SheetMarks for every sheet of `wall`, in its order; `own` holds the size
// of each sheet's own area, in the same order.
std::vector<DisplayList> WallSheetMarks(const std::vector<Sheet>& wall,
                                        const std::vector<QSize>& own, const PageMetrics& metrics);
// The same for only the sheets `which` names (indices into `wall`), in
// its order.
std::vector<DisplayList> WallSheetMarks(const std::vector<Sheet>& wall,
                                        const std::vector<QSize>& own, const PageMetrics& metrics,
                                        const std::vector<int>& which);

// Whether the metrics ask for anything in the margins.
bool WantsSheetMarks(const PageMetrics& metrics);

} // namespace velorin
