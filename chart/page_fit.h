#pragma once

#include <optional>

namespace velorin {

class TOrgChart;

// The zooms a fit chooses among, percent, largest first, in steps of 1.
constexpr int kFitZoomLargest = 200;
constexpr int kFitZoomSmallest = 10;

// Zooms the chart to the largest zoom from kFitZoomLargest down to
// kFitZoomSmallest at which its arranged page grid has at most `columns`
// columns and `rows` rows of sheets, and answers that zoom. Every step is
// tried: the sheet count need not fall steadily as the zoom falls. A chart
// that keeps its boxes whole is measured by its wall, and a zoom at which
// some box cannot be kept whole does not fit. When no
// zoom fits, the chart goes back to the zoom it had and nothing is answered.
std::optional<int> FitToSheets(TOrgChart& chart, int columns, int rows);

} // namespace velorin
