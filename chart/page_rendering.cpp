#include "chart/org_base.h"
#include "chart/org_chart.h"
#include "chart/org_label.h"
#include "chart/org_line.h"
#include "platform/message_seam.h"
#include "print/preview_printer.h"

#include <QPrinter>

namespace {

constexpr TColor kPageOutlineColor = PackRgb(167, 167, 167);

// Restores the screen paint mode when rendering ends, also by an exception.
class PrintModeScope {
public:
    explicit PrintModeScope(TOrgChart& chart) : chart_(chart) { chart_.PaintToScreen = false; }
    ~PrintModeScope() {
        chart_.PrintCanvas = nullptr;
        chart_.PaintToScreen = true;
    }
    PrintModeScope(const PrintModeScope&) = delete;
    PrintModeScope& operator=(const PrintModeScope&) = delete;

private:
    TOrgChart& chart_;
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
void DrawPageOutlines(Canvas& canvas, int pageWidth, int pageHeight, int columns, int rows) {
    canvas.SetPenWidth(1);
    canvas.SetPenColor(kPageOutlineColor);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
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

} // namespace

void TOrgChart::RenderPages() {
    // The page store refers to the pictures about to be freed; it must not
    // keep pointing at them until it is filled again.
    printerModel_->ClearPages();
    pagePictures_.clear();

    // The printer list is asked once for the whole operation.
    const PrinterListHold printers;
    const QSize page(printerModel_->PrinterPageWidth(), printerModel_->PrinterPageHeight());
    // Each page keeps only the drawing that reaches it, moved to its own
    // origin; the pages share the grid's recorded commands.
    std::vector<DisplayList> pages =
        RenderPageGrid().CutPages(page, pageControl_->ColPages(), pageControl_->RowPages());
    pagePictures_.reserve(pages.size());
    int n = 1;
    for (DisplayList& picture : pages) {
        pagePictures_.emplace_back(QStringLiteral("PAGE_%1").arg(n),
                                   std::make_unique<DisplayList>(std::move(picture)));
        ++n;
    }
}

DisplayList TOrgChart::RenderPageGrid() {
    const PrintModeScope printMode(*this);
    // Every element asks the printer model for its scales while it draws.
    const PrinterListHold printers;

    const int pageWidth = printerModel_->PrinterPageWidth();
    const int pageHeight = printerModel_->PrinterPageHeight();
    const int columns = pageControl_->ColPages();
    const int rows = pageControl_->RowPages();
    const QPrinter* printer = printerModel_->PrinterHandle();
    const int printerDpiY = printer ? printer->logicalDpiY() : printerModel_->PrinterDpiY();

    DisplayList grid(QSize(pageWidth * columns, pageHeight * rows));
    {
        CanvasState state;
        // The page layer's font is the default canvas font.
        const int panelFontPoints = FontValue().Size();
        ApplyPrinterResolution(state.font, printerDpiY, panelFontPoints);
        Canvas canvas(grid, state);
        PrintCanvas = &canvas;

        canvas.SetBrushColor(pageControl_->BackgroundColor());
        canvas.FillRect(0, 0, pageWidth * columns, pageHeight * rows);

        // Side boxes go with their box: those of a hidden box stay off paper.
        for (int i = 0; i < boxes_->MainCount(); ++i) {
            TOrgBase* box = boxes_->MainItem(i);
            if (!box->Visible()) {
                continue;
            }
            box->PaintContent(nullptr);
            const TOrgList& children = box->Children();
            for (int j = 0; j < children.SideCount(); ++j) {
                TOrgBase* side = children.SideItem(j);
                if (side->Visible()) {
                    side->PaintContent(nullptr);
                }
            }
        }
        for (int g = 0; g < lineGroups_->GroupCount(); ++g) {
            const TOrgLineGroup* group = lineGroups_->GroupAt(g);
            for (int l = 0; l < group->LineCount(); ++l) {
                group->LineAt(l)->DrawSegment(nullptr);
            }
        }
        for (int t = 0; t < textsInfo_->TextCount(); ++t) {
            textsInfo_->TextAt(t)->DrawCaption(nullptr);
        }
        if (pageControl_->PageOutLine()) {
            DrawPageOutlines(canvas, pageWidth, pageHeight, columns, rows);
        }
        PrintCanvas = nullptr;
    }
    return grid;
}

void TOrgChart::FillPageStore() {
    printerModel_->ClearPages();
    for (const PagePicture& page : pagePictures_) {
        printerModel_->AddPage(page.second.get());
    }
}

bool TOrgChart::PrintChart() {
    // The printer list is asked once for the whole operation.
    const PrinterListHold printers;
    if (!TPreviewPrinter::PrinterInstalled()) {
        messages::Show(messages::Kind::Information, QString::fromUtf8(kNoPrinterPrintMessage));
        return false;
    }
    RenderPages();
    FillPageStore();
    // A job the printer or its server does not take throws with the reason.
    return printerModel_->PrintAll();
}
