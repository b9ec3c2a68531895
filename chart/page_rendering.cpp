#include <velorin/chart/kept_sheets.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_label.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/page_drawing.h>
#include <velorin/chart/sheet_marks.h>
#include <velorin/chart/sheets.h>

#include <vector>

namespace velorin {

namespace {

constexpr TColor kPageOutlineColor = PackRgb(167, 167, 167);

// Keeps views from painting the elements while they are drawn for paper,
// and lets them paint again however rendering ends.
class PaintHold {
public:
    explicit PaintHold(TOrgChart& chart) : chart_(chart), was_(chart.PaintingHeld()) {
        chart_.SetPaintingHeld(true);
    }
    ~PaintHold() { chart_.SetPaintingHeld(was_); }
    PaintHold(const PaintHold&) = delete;
    PaintHold& operator=(const PaintHold&) = delete;

private:
    TOrgChart& chart_;
    bool was_;
};

// Gives the canvas font the printer's resolution, so that point sizes give
// printer-pixel heights. `points` is the size the font is to keep.
void ApplyPrinterResolution(FontValue& font, int printerDpiY, int points) {
    if (printerDpiY != font.PixelsPerInch()) {
        font.SetPixelsPerInch(printerDpiY);
        font.SetSize(points);
    }
}

// One one-pixel frame on the outermost printer pixels of every page.
// Only the frames that reach `reach` are drawn, unless it is empty.
void DrawPageOutlines(Canvas& canvas, int pageWidth, int pageHeight, int columns, int rows,
                      const QRect& reach) {
    canvas.SetPenWidth(1);
    canvas.SetPenColor(kPageOutlineColor);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!reach.isEmpty() &&
                !reach.intersects(QRect(c * pageWidth, r * pageHeight, pageWidth, pageHeight))) {
                continue;
            }
            const int x0 = c * pageWidth;
            const int x1 = x0 + pageWidth - 1;
            const int y0 = r * pageHeight;
            const int y1 = (r + 1) * pageHeight - 1;
            // Line-to leaves out its end point: the sides reach the last row,
            // the top and bottom stop before the right side, which covers it.
            canvas.MoveTo(x0, y0);
            canvas.LineTo(x0, (r + 1) * pageHeight);
            canvas.MoveTo(x1, y0);
            canvas.LineTo(x1, (r + 1) * pageHeight);
            canvas.MoveTo(x0, y0);
            canvas.LineTo(x1, y0);
            canvas.MoveTo(x0, y1);
            canvas.LineTo(x1, y1);
        }
    }
}

// The same frame on each sheet of a wall of kept boxes (those that reach
// `reach`, unless it is empty).
void DrawSheetOutlines(Canvas& canvas, const TOrgChart& chart, const std::vector<Sheet>& sheets,
                       const QRect& reach) {
    canvas.SetPenWidth(1);
    canvas.SetPenColor(kPageOutlineColor);
    for (const Sheet& sheet : sheets) {
        const QRect r = SheetPrinterRect(chart, sheet);
        if (!reach.isEmpty() && !reach.intersects(r)) {
            continue;
        }
        const int x0 = r.left();
        const int x1 = r.right();
        const int y0 = r.top();
        const int y1 = r.bottom();
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x0, y1 + 1);
        canvas.MoveTo(x1, y0);
        canvas.LineTo(x1, y1 + 1);
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y0);
        canvas.MoveTo(x0, y1);
        canvas.LineTo(x1, y1);
    }
}

} // namespace

void TOrgChart::RenderPages() {
    // A page store refers to the pictures about to be freed; it must not
    // keep pointing at them until it is filled again.
    if (PagesReplaced) {
        PagesReplaced();
    }
    pagePictures_.clear();
    sheetMarks_.clear();

    // Each sheet keeps only the drawing that reaches its own area (narrower
    // than the page on a wall of kept boxes) and the strips it repeats of its
    // neighbours, moved to its own origin; the sheets share the grid's
    // recorded commands.
    const DisplayList grid = RenderPageGrid();
    const std::vector<Sheet> wall = ChartSheets(*this);
    const SheetPictureAreas areas = PictureAreas(*this, wall);
    std::vector<DisplayList> pages = grid.CutAreas(areas.pictures);
    if (WantsSheetMarks(metrics_)) {
        sheetMarks_ = WallSheetMarks(wall, areas.own, metrics_);
    }
    pagePictures_.reserve(pages.size());
    int n = 1;
    for (DisplayList& picture : pages) {
        pagePictures_.emplace_back(QStringLiteral("PAGE_%1").arg(n),
                                   std::make_unique<DisplayList>(std::move(picture)));
        ++n;
    }
}

QRect TOrgChart::ChartExtent() const {
    QRect extent;
    // A segment of no width or height draws nothing, wherever it stands.
    const auto add = [&extent](const QRect& r) {
        if (!r.isEmpty()) {
            extent |= r;
        }
    };
    for (int i = 0; i < boxes_->MainCount(); ++i) {
        const TOrgBase* box = boxes_->MainItem(i);
        if (!box->Visible()) {
            continue;
        }
        add(box->BoundsRect());
        const TOrgList& children = box->Children();
        for (int j = 0; j < children.SideCount(); ++j) {
            if (children.SideItem(j)->Visible()) {
                add(children.SideItem(j)->BoundsRect());
            }
        }
    }
    for (int g = 0; g < lineGroups_->GroupCount(); ++g) {
        const TOrgLineGroup* group = lineGroups_->GroupAt(g);
        for (int l = 0; l < group->LineCount(); ++l) {
            if (group->LineAt(l)->Visible()) {
                add(group->LineAt(l)->BoundsRect());
            }
        }
    }
    for (int t = 0; t < textsInfo_->TextCount(); ++t) {
        add(textsInfo_->TextAt(t)->BoundsRect());
    }
    return extent;
}

const DisplayList* TOrgChart::SheetMarksAt(int index) const {
    if (index < 0 || index >= static_cast<int>(sheetMarks_.size())) {
        return nullptr;
    }
    return &sheetMarks_[static_cast<size_t>(index)];
}

DisplayList TOrgChart::RenderPageGrid(bool outlines) {
    DisplayList grid(PageGridSize());
    PaperRecording whole;
    whole.outlines = outlines;
    RecordPaper(grid, whole);
    return grid;
}

QSize TOrgChart::PageGridSize() const {
    return QSize(metrics_.printerPageWidth * pageControl_->ColPages(),
                 metrics_.printerPageHeight * pageControl_->RowPages());
}

void TOrgChart::RecordPaper(DisplayList& grid, PaperRecording& recording) {
    const PaintHold held(*this);

    const int pageWidth = metrics_.printerPageWidth;
    const int pageHeight = metrics_.printerPageHeight;
    const int columns = pageControl_->ColPages();
    const int rows = pageControl_->RowPages();
    const int printerDpiY = metrics_.fontDpiY;

    CanvasState state;
    // The page layer's font is the default canvas font.
    const int panelFontPoints = FontValue().Size();
    ApplyPrinterResolution(state.font, printerDpiY, panelFontPoints);
    Canvas canvas(grid, state);
    const PageDrawing page{canvas, metrics_.printerScaleX, metrics_.printerScaleY, PanelOffsetX(),
                           PanelOffsetY()};

    const bool whole = recording.only == nullptr;
    const auto draw = [&](const PaperElement& element, auto&& paint) {
        if (recording.drawing) {
            recording.drawing();
        }
        paint();
        if (recording.drawn) {
            recording.drawn(element);
        }
    };
    const auto partStarts = [&](std::optional<CanvasState>& before) {
        if (whole) {
            before = state;
        } else if (before) {
            state = *before;
        }
    };

    canvas.SetBrushColor(pageControl_->BackgroundColor());
    canvas.FillRect(0, 0, pageWidth * columns, pageHeight * rows);

    const auto paintBox = [&](TOrgBase* box) {
        draw({box, nullptr, nullptr}, [&] { box->PaintOnPage(page); });
    };
    const auto drawSegment = [&](TOrgLine* segment) {
        draw({nullptr, segment, nullptr}, [&] { segment->DrawOnPage(page); });
    };
    const auto drawLabel = [&](TOrgLabel* label) {
        draw({nullptr, nullptr, label}, [&] { label->DrawOnPage(page); });
    };
    if (whole) {
        // Side boxes go with their box: those of a hidden box stay off paper.
        for (int i = 0; i < boxes_->MainCount(); ++i) {
            TOrgBase* box = boxes_->MainItem(i);
            if (!box->Visible()) {
                continue;
            }
            paintBox(box);
            const TOrgList& children = box->Children();
            for (int j = 0; j < children.SideCount(); ++j) {
                TOrgBase* side = children.SideItem(j);
                if (side->Visible()) {
                    paintBox(side);
                }
            }
        }
        partStarts(recording.beforeSegments);
        for (int g = 0; g < lineGroups_->GroupCount(); ++g) {
            const TOrgLineGroup* group = lineGroups_->GroupAt(g);
            for (int l = 0; l < group->LineCount(); ++l) {
                drawSegment(group->LineAt(l));
            }
        }
        partStarts(recording.beforeLabels);
        for (int t = 0; t < textsInfo_->TextCount(); ++t) {
            drawLabel(textsInfo_->TextAt(t));
        }
    } else {
        for (TOrgBase* box : recording.only->boxes) {
            paintBox(box);
        }
        partStarts(recording.beforeSegments);
        for (TOrgLine* segment : recording.only->segments) {
            drawSegment(segment);
        }
        partStarts(recording.beforeLabels);
        for (TOrgLabel* label : recording.only->labels) {
            drawLabel(label);
        }
    }
    partStarts(recording.beforeOutlines);
    if (recording.outlines && pageControl_->PageOutLine() && keptSheets_.empty()) {
        DrawPageOutlines(canvas, pageWidth, pageHeight, columns, rows, recording.outlineReach);
    } else if (recording.outlines && pageControl_->PageOutLine()) {
        DrawSheetOutlines(canvas, *this, keptSheets_, recording.outlineReach);
    }
}

} // namespace velorin
