#pragma once

#include <velorin/chart/org_chart.h>
#include <velorin/print/preview_printer.h>

#include <QAbstractScrollArea>

#include <memory>

namespace velorin {

class TDataControl;
class TPagePanel;

// The chart component for a window: a scroll area whose ranges cover exactly
// the page area plus its margins, carrying the page panel at (-3000, -3000)
// with every box, connector and label of the chart on it. It shows a chart
// (TOrgChart), owns the printer model whose page metrics the chart lays out
// against (taken afresh before every operation), keeps the operation names
// under which hosts use it, and shows the messages of those operations.
//
// Coordinates: control coordinates are the scrolled content's (origin at
// scroll position (0, 0)); panel coordinates are control coordinates + 3000.
class TOrgControl : public QAbstractScrollArea, public ChartView {
    Q_OBJECT
public:
    // `designing` marks a control created inside a visual designer (or by
    // embedding code and tests that want no about message).
    explicit TOrgControl(QWidget* parent = nullptr, bool designing = false);
    ~TOrgControl() override;

    // The default for controls created without saying: true makes every new
    // control behave as if created in a designer (no about message).
    static void SetDesigningByDefault(bool on);
    static QString AboutText();

    TOrgChart& Chart() { return *chart_; }
    const TOrgChart& Chart() const { return *chart_; }
    TPreviewPrinter& PrinterModel() { return *printer_; }
    const TPreviewPrinter& PrinterModel() const { return *printer_; }
    TPageControl& PageControl() { return chart_->PageControl(); }
    void SetPageControl(const TPageControl& source) { chart_->SetPageControl(source); }

    TPagePanel* PagePanel() const { return pagePanel_; }
    QWidget* BusyPanel() const { return busyPanel_; }
    QWidget* LeftMarginPanel() const { return marginPanels_[0]; }
    QWidget* TopMarginPanel() const { return marginPanels_[1]; }
    QWidget* RightMarginPanel() const { return marginPanels_[2]; }
    QWidget* BottomMarginPanel() const { return marginPanels_[3]; }

    // Operations of the chart, under the names hosts know. Each gives the
    // chart the printer's page metrics first.
    void BuildChart(const TDataControl* feed, bool useFeed);
    void SetZoom(int percent);
    void ArrangePages();
    void RenderPages();
    void FillPageStore();
    // Prints every page; false when no printer is installed (after the
    // no-printer message). A failing job throws std::runtime_error.
    bool PrintChart();
    // Opens the modal preview over freshly rendered pages; false when no
    // printer is installed (after the message).
    bool ShowPreview();
    void SetupPageArea();
    void RefreshPageOutline();
    // Takes the printer's page metrics into the chart (after the printer
    // was changed, say); the operations above do it themselves.
    void RefreshPageMetrics();
    int ChartOriginX() const { return chart_->ChartOriginX(); }
    int ChartOriginY() const { return chart_->ChartOriginY(); }
    int PanelOffsetX() const { return chart_->PanelOffsetX(); }
    int PanelOffsetY() const { return chart_->PanelOffsetY(); }

    int HorzPosition() const;
    int VertPosition() const;
    void SetHorzPosition(int pos);
    void SetVertPosition(int pos);
    int HorzRange() const { return chart_->PageArea().hRange; }
    int VertRange() const { return chart_->PageArea().vRange; }

    // Drag-scrolling on the empty page panel (panel coordinates).
    void PagePanelMouseDown(QPoint panelPos);
    void PagePanelMouseMove(QPoint panelPos);
    void PagePanelMouseUp();
    bool Dragging() const { return dragging_; }

    // ChartView
    void ScrollToOrigin() override;
    void PageAreaChanged() override;
    void BusyChanged() override;
    void RepaintPagePanel() override;
    void BackgroundChanged() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void UpdateScrollBars();
    void PlacePanels();

    std::unique_ptr<TPreviewPrinter> printer_;
    std::unique_ptr<TOrgChart> chart_;
    QWidget* busyPanel_ = nullptr;
    TPagePanel* pagePanel_ = nullptr;
    QWidget* marginPanels_[4] = {nullptr, nullptr, nullptr, nullptr}; // left, top, right, bottom
    int dragStartX_ = 0;
    int dragStartY_ = 0;
    bool dragging_ = false;
    bool pageAreaLaidOut_ = false;
};

// The messages shown when printing or the preview is asked for without a printer.
extern const char* const kNoPrinterPrintMessage;
extern const char* const kNoPrinterPreviewMessage;

} // namespace velorin
