#pragma once

#include <velorin/chart/org_chart.h>
#include <velorin/print/preview_printer.h>

#include <QAbstractScrollArea>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace velorin {

class BoxFinder;
class ChartAccessibility;
class TDataControl;
class TOrgBase;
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
//
// The control keeps one selected box, outlined on screen only (pages, PDF
// and print never show it). It follows the box by code across rebuilds and
// drops it when a rebuild no longer shows the box. The keyboard moves the
// selection along the chart (arrows, Home), opens it (Enter, as a double
// click), zooms (Ctrl and plus, minus, 0; Ctrl and the wheel) and pages
// (Page Up, Page Down).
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
    // Builds from a feed the chart uses up (see TOrgChart::BuildChart).
    void BuildChart(std::unique_ptr<TDataControl> feed);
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

    // The selected box; null when none.
    TOrgBase* SelectedBox() const { return selected_; }
    // Selects `box` (null clears the selection); with `reveal`, scrolls it
    // into view as ScrollBoxIntoView does. Raises SelectionChanged when the
    // selection changes.
    void SelectBox(TOrgBase* box, bool reveal = false);
    // Scrolls so that the box is in view: not at all when it is in view
    // already, centred on it when it was off screen.
    void ScrollBoxIntoView(const TOrgBase* box);
    // The top of the chart with its first root in view, as after a load.
    void ShowChartTop();

    // The zoom percentages Ctrl+plus, Ctrl+minus and Ctrl+wheel step
    // through, ascending (by default those of the demo's zoom chooser), and
    // the one Ctrl+0 returns to.
    void SetZoomSteps(std::vector<int> steps) { zoomSteps_ = std::move(steps); }
    const std::vector<int>& ZoomSteps() const { return zoomSteps_; }
    static constexpr int kHomeZoom = 100;
    // SetZoom and ArrangePages to the step `steps` away from the current
    // zoom (clamped to the steps), keeping the chart point under `anchor`
    // (viewport pixels) where it is; the viewport's centre when none.
    void ZoomBySteps(int steps, std::optional<QPoint> anchor = std::nullopt);
    // SetZoom and ArrangePages to `percent`, keeping the chart point under
    // `anchor` (viewport pixels) in place.
    void ZoomKeepingPoint(int percent, QPoint anchor);

    // The search over the current chart's boxes, made on first use and
    // dropped with the boxes at the next rebuild.
    BoxFinder& Finder();
    // What assistive tools see of the chart.
    ChartAccessibility& Accessibility() { return *accessibility_; }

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
    void ChartClearing() override;
    void ChartBuilt() override;

Q_SIGNALS:
    // The selection changed (null: none), by the user or by a rebuild.
    void SelectionChanged(velorin::TOrgBase* box);
    // The control zoomed by itself (keyboard, wheel) to `percent`.
    void ZoomChanged(int percent);
    // A build replaced every box; whatever referred to the old ones must let go.
    void ChartRebuilt();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateScrollBars();
    void PlacePanels();
    void RepaintSelection();
    void ApplyPendingWheelZoom();
    // The page panel point shown at a viewport point, and back.
    QPoint PanelPointAt(QPoint viewportPoint) const;

    std::unique_ptr<TPreviewPrinter> printer_;
    std::unique_ptr<TOrgChart> chart_;
    QWidget* busyPanel_ = nullptr;
    TPagePanel* pagePanel_ = nullptr;
    QWidget* marginPanels_[4] = {nullptr, nullptr, nullptr, nullptr}; // left, top, right, bottom
    int dragStartX_ = 0;
    int dragStartY_ = 0;
    bool dragging_ = false;
    bool pageAreaLaidOut_ = false;

    TOrgBase* selected_ = nullptr;
    QString selectedCode_; // kept across a rebuild
    std::unique_ptr<BoxFinder> finder_;
    std::unique_ptr<ChartAccessibility> accessibility_;
    std::vector<int> zoomSteps_{20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200};
    // Ctrl+wheel: deltas summed until they make whole steps of 120, and
    // the steps not yet applied, with the pointer they were made at.
    int wheelDelta_ = 0;
    int pendingWheelSteps_ = 0;
    QPoint wheelAnchor_;
    QTimer* wheelZoomTimer_ = nullptr;
};

// The messages shown when printing or the preview is asked for without a printer.
extern const char* const kNoPrinterPrintMessage;
extern const char* const kNoPrinterPreviewMessage;

} // namespace velorin
