#pragma once

#include <velorin/chart/org_chart.h>
#include <velorin/chart/sheets.h>
#include <velorin/platform/display_list.h>

#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

namespace velorin {

// The chart's sheet pictures made a batch of sheets at a time, for a writer
// that hands each page on and needs it no more: the same pictures as
// RenderPages makes, and the same margin marks, without the drawing of the
// whole page grid in memory at once. The chart's own pictures are left as
// they are. The chart must not change while the stream is in use.
//
// Each element is drawn once to find what it covers on paper; a batch then
// draws only the elements that reach its sheets, starting the segments, the
// labels and the outlines from the canvas a whole drawing leaves them.
class SheetStream {
public:
    // The sheets of `only` (indices into ChartSheets, in that order; those
    // out of range are left out), or every sheet; `sheetsPerBatch` sheets
    // are drawn at a time, or a number chosen by the count when it is 0.
    explicit SheetStream(TOrgChart& chart, const std::vector<int>* only = nullptr,
                         int sheetsPerBatch = 0);

    int Count() const { return static_cast<int>(areas_.size()); }
    // The size of picture `k`: its sheet's with the strips of its neighbours.
    QSize PageSize(int k) const { return areas_[static_cast<std::size_t>(k)].size(); }
    // Picture `k`. It stays valid until a picture of another batch is asked
    // for; asking in order draws each batch once.
    const DisplayList& Page(int k);
    // What goes in the margins of picture `k`'s sheet, null when the
    // metrics ask for nothing; valid as long as the picture.
    const DisplayList* Marks(int k);

private:
    // Numbers the elements of each batch, from what each covers on paper.
    void FindBatchElements();
    // Makes the pictures and marks of the batch that holds picture `k`,
    // unless they are the current ones.
    void TakeBatchOf(int k);
    void DrawBatch(int batch);

    TOrgChart& chart_;
    std::vector<Sheet> wall_; // kept for the margin marks only
    std::vector<QSize> own_;  // each sheet's own area, printer pixels; likewise
    bool wantsMarks_ = false;
    std::vector<QRect> areas_; // each picture's area of the page grid
    std::vector<int> sheetOf_; // each picture's sheet in the wall
    int batchSize_ = 1;
    // Each batch's elements, in paper order.
    std::vector<PaperSelection> batchElements_;
    PaperRecording wholeDrawing_; // the canvas states of a whole drawing
    int batch_ = -1;
    std::vector<DisplayList> pages_; // the current batch's pictures
    std::vector<DisplayList> marks_; // and their sheets' margin marks
};

} // namespace velorin
