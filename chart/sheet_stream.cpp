#include <velorin/chart/sheet_stream.h>

#include <velorin/chart/kept_sheets.h>
#include <velorin/chart/sheet_marks.h>
#include <velorin/chart/sheets.h>
#include <velorin/platform/area_index.h>

#include <algorithm>

namespace velorin {

namespace {

// About this many batches: a batch's drawing is in memory while its pages
// are handed on, and an element that reaches several batches is drawn in
// each of them.
constexpr int kBatches = 128;
constexpr int kLeastBatchSize = 16;

// Commands kept while elements are measured before the list is emptied.
constexpr int kMeasureCommands = 4096;

} // namespace

SheetStream::SheetStream(TOrgChart& chart, const std::vector<int>* only, int sheetsPerBatch)
    : chart_(chart), wall_(ChartSheets(chart)), wantsMarks_(WantsSheetMarks(chart.Metrics())) {
    SheetPictureAreas all = PictureAreas(chart, wall_);
    own_ = std::move(all.own);
    const auto take = [&](int s) {
        if (s >= 0 && s < static_cast<int>(wall_.size())) {
            sheetOf_.push_back(s);
            areas_.push_back(all.pictures[static_cast<std::size_t>(s)]);
        }
    };
    if (only) {
        for (const int s : *only) {
            take(s);
        }
    } else {
        for (int s = 0; s < static_cast<int>(wall_.size()); ++s) {
            take(s);
        }
    }
    batchSize_ = sheetsPerBatch > 0
                     ? sheetsPerBatch
                     : std::max(kLeastBatchSize, (Count() + kBatches - 1) / kBatches);
    if (!wantsMarks_) {
        // Only the margin marks ask for the wall's sheets and their own
        // sizes again: a sheet and its label take about a hundred bytes, a
        // few megabytes on a large wall.
        wall_ = std::vector<Sheet>();
        own_ = std::vector<QSize>();
    }
    FindBatchElements();
}

void SheetStream::FindBatchElements() {
    batchElements_.resize(static_cast<std::size_t>((Count() + batchSize_ - 1) / batchSize_));
    const AreaIndex sheets(areas_);
    // Each element is drawn, and what it draws is looked up among the
    // sheets; the drawing is thrown away as it goes.
    DisplayList scratch(chart_.PageGridSize());
    int first = 0;
    wholeDrawing_.outlines = false;
    wholeDrawing_.drawing = [&] { first = scratch.CommandCount(); };
    wholeDrawing_.drawn = [&](const PaperElement& element) {
        QRect cover;
        for (int i = first; i < scratch.CommandCount(); ++i) {
            cover |= scratch.BoundsAt(i);
        }
        sheets.ForEachHit(cover, [&](std::uint32_t k) {
            PaperSelection& batch = batchElements_[k / static_cast<std::uint32_t>(batchSize_)];
            // Elements come in paper order: one already listed is the last.
            const auto add = [](auto& list, auto* item) {
                if (list.empty() || list.back() != item) {
                    list.push_back(item);
                }
            };
            if (element.box) {
                add(batch.boxes, element.box);
            } else if (element.segment) {
                add(batch.segments, element.segment);
            } else {
                add(batch.labels, element.label);
            }
        });
        if (scratch.CommandCount() > kMeasureCommands) {
            scratch.Clear();
        }
    };
    chart_.RecordPaper(scratch, wholeDrawing_);
    wholeDrawing_.drawing = nullptr;
    wholeDrawing_.drawn = nullptr;
    for (PaperSelection& batch : batchElements_) {
        batch.boxes.shrink_to_fit();
        batch.segments.shrink_to_fit();
        batch.labels.shrink_to_fit();
    }
}

void SheetStream::DrawBatch(int batch) {
    pages_.clear();
    marks_.clear();
    batch_ = batch;
    const int first = batch * batchSize_;
    const int last = std::min(Count(), first + batchSize_);
    const std::vector<QRect> areas(areas_.begin() + first, areas_.begin() + last);
    QRect reach;
    for (const QRect& area : areas) {
        reach |= area;
    }
    PaperRecording part;
    part.only = &batchElements_[static_cast<std::size_t>(batch)];
    part.beforeSegments = wholeDrawing_.beforeSegments;
    part.beforeLabels = wholeDrawing_.beforeLabels;
    part.beforeOutlines = wholeDrawing_.beforeOutlines;
    part.outlineReach = reach;
    DisplayList band(chart_.PageGridSize());
    chart_.RecordPaper(band, part);
    pages_ = band.CutAreas(areas);
    if (wantsMarks_) {
        const std::vector<int> sheets(sheetOf_.begin() + first, sheetOf_.begin() + last);
        marks_ = WallSheetMarks(wall_, own_, chart_.Metrics(), sheets);
    }
}

void SheetStream::TakeBatchOf(int k) {
    const int batch = k / batchSize_;
    if (batch != batch_) {
        DrawBatch(batch);
    }
}

const DisplayList& SheetStream::Page(int k) {
    TakeBatchOf(k);
    return pages_[static_cast<std::size_t>(k % batchSize_)];
}

const DisplayList* SheetStream::Marks(int k) {
    if (!wantsMarks_) {
        return nullptr;
    }
    TakeBatchOf(k);
    return &marks_[static_cast<std::size_t>(k % batchSize_)];
}

} // namespace velorin
