#pragma once

#include "chart/org_label.h"
#include "chart/org_line_group.h"
#include "chart/org_list.h"
#include "chart/page_control.h"
#include "platform/canvas.h"
#include "platform/display_list.h"
#include "platform/element_layer.h"
#include "print/preview_printer.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class RegistryGeometry;
class TDataControl;
class TOrgBase;
class TOrgBaseDataInfo;

// Handlers of the chart's published events: the box and its own description.
using TOrgDrawEvent = std::function<void(TOrgBase* sender, TOrgBaseDataInfo& info)>;
using TOrgClick = std::function<void(TOrgBase* sender, TOrgBaseDataInfo& info)>;
using TOrgDblClick = std::function<void(TOrgBase* sender, TOrgBaseDataInfo& info)>;

// What a chart asks of the widget that shows it. A chart without a view
// (headless layout, tests, benchmarks) simply skips these.
class ChartView {
public:
    virtual ~ChartView() = default;
    virtual void ScrollToOrigin() = 0;    // both scroll positions := 0
    virtual void PageAreaChanged() = 0;   // apply TOrgChart::PageArea()
    virtual void BusyChanged() = 0;       // apply BusyVisible()
    virtual void RepaintPagePanel() = 0;  // the whole page panel
    virtual void BackgroundChanged() = 0; // page and busy panel colour
};

// Geometry of the page area in the chart control, from SetupPageArea.
// Control coordinates unless named otherwise.
struct PageAreaLayout {
    int hRange = 0; // horizontal scroll range
    int vRange = 0;
    QRect pagePanel;       // (-3000, -3000, W*C + 6000, H*R + 6000)
    QRect busyPanel;       // the page area
    QRect leftMarginPanel; // page panel coordinates
    QRect topMarginPanel;
    QRect rightMarginPanel;
    QRect bottomMarginPanel;
};

// The page grid that the page panel outlines (panel coordinates).
struct PageOutlineGrid {
    int OutlineOriginX = 0;
    int OutlineOriginY = 0;
    int OutlinePageWidth = 0;
    int OutlinePageHeight = 0;
    int OutlineColumns = 0;
    int OutlineRows = 0;
    bool ShowOutline = false;
};

// Where PlaceChildrenRow put a row.
struct RowPlacement {
    int left = 0;
    int top = 0;
    int right = 0;
    bool hasRight = false; // an empty row reports no right edge
};

struct ChartExtremes {
    TOrgBase* Leftmost = nullptr;
    TOrgBase* Rightmost = nullptr;
    TOrgBase* Topmost = nullptr;
    TOrgBase* Bottommost = nullptr;
};

// The chart itself, free of widgets: it owns everything of a chart (page
// settings, printer model, box registry, connector groups, free labels, page
// pictures) and is the layer that carries every box, segment and label in
// panel coordinates. The chart control widget shows it and forwards the
// operations to it, so a chart can be built, laid out, zoomed and rendered
// with no window at all.
class TOrgChart : public ElementLayer {
public:
    TOrgChart();
    ~TOrgChart() override;

    void SetView(ChartView* view) { view_ = view; }
    ChartView* View() const { return view_; }

    // Published settings and events.
    TPageControl& PageControl() { return *pageControl_; }
    const TPageControl& PageControl() const { return *pageControl_; }
    void SetPageControl(const TPageControl& source) { pageControl_->Assign(source); }
    TOrgDrawEvent OnOrgDrawing;
    TOrgClick OnOrgClick;
    TOrgDblClick OnOrgDblClick;

    // Paint modes.
    bool PaintToScreen = true;
    bool Zooming = false;
    Canvas* PrintCanvas = nullptr; // valid only while RenderPages runs

    int ZoomPercent = 100;
    double ZoomScale = 0.0;

    TPreviewPrinter& PrinterModel() { return *printerModel_; }
    const TPreviewPrinter& PrinterModel() const { return *printerModel_; }
    TOrgList& Boxes() { return *boxes_; }
    const TOrgList& Boxes() const { return *boxes_; }
    TOrgLineGroupList& LineGroups() { return *lineGroups_; }
    const TOrgLineGroupList& LineGroups() const { return *lineGroups_; }
    TOrgTextsInfo& TextsInfo() { return *textsInfo_; }
    const TOrgTextsInfo& TextsInfo() const { return *textsInfo_; }

    // Rendered pages, named "PAGE_1", "PAGE_2", ... in row-major order; owned.
    using PagePicture = std::pair<QString, std::unique_ptr<DisplayList>>;
    const std::vector<PagePicture>& PagePictures() const { return pagePictures_; }

    // Page area (screen pixels).
    int LeftMargin = 0;
    int TopMargin = 0;
    int RightMargin = 0;
    int BottomMargin = 0;
    void SetMargin(int side, int value);
    void SetupPageArea();
    void RefreshPageOutline();
    const PageAreaLayout& PageArea() const { return pageArea_; }
    const PageOutlineGrid& OutlineGrid() const { return outline_; }
    int ChartOriginX() const;
    int ChartOriginY() const;
    int PanelOffsetX() const { return LeftMargin + 3001; }
    int PanelOffsetY() const { return TopMargin + 3001; }
    void ParentAncestors(TOrgBase* box, TOrgList& list) const;

    // The busy panel that hides the page area while elements move.
    bool BusyVisible() const { return busyVisible_; }
    bool BusyInFront() const { return busyInFront_; }
    // Shows or hides the busy panel; `z` > 0 brings it to the front, < 0
    // sends it to the back, 0 keeps its place.
    void ShowBusy(bool visible, int z = 0);

    // Chart build.
    void BuildChart(const TDataControl* feed, bool useFeed);
    TOrgBase* AddBox(int x, int y, const TOrgBaseDataInfo& description, bool registerBox);
    QPoint GridPoint(double column, double row) const;
    void ClearChart();
    void AddMainBoxes(const TOrgList& list);
    void AddLineGroup(const TOrgLineGroup& group);
    void SaveBaseGeometry();
    // Boxes a build made that neither the registry nor a registered box's
    // side list reaches (a side box standing on a level row, the side boxes
    // of a side box); the chart owns them and frees them with the chart.
    int StrayBoxCount() const { return static_cast<int>(strayBoxes_.size()); }

    // Children rows.
    void MakeRoomForRow(TOrgBase* parent, TOrgList& children);
    RowPlacement PlaceChildrenRow(TOrgBase* parent, TOrgList& children);

    // Side columns.
    void MakeRoomForColumn(TOrgBase* parent, TOrgList& children);
    int PlaceSideColumn(TOrgBase* parent, TOrgList& children);
    // The side column of every registered box that has side boxes, in
    // registry order: what MakeRoomForColumn and then PlaceSideColumn do for
    // each such box, in one pass over the chart.
    void PlaceSideColumns();

    // Connectors.
    void RouteConnectors(bool visible);
    void RouteSideConnectors();

    // Zoom and page arrangement.
    void SetZoom(int percent);
    ChartExtremes FindExtremes() const;
    void ArrangePages();

    // Page rendering and printing. RenderPages replaces PagePictures (one
    // picture per page of the grid, printer pixels) and empties the printer
    // model's page store, which referred to the old pictures; FillPageStore
    // refills it. PrintChart shows the no-printer message and returns false
    // when no printer is installed; it returns false too when no printer is
    // selected, and throws std::runtime_error with the print server's
    // reason when the job is refused or fails.
    void RenderPages();
    // The whole page grid drawn at once: one picture of ColPages x RowPages
    // printer pages (printer pixels, origin at the first page's corner), the
    // drawing RenderPages cuts into the page pictures.
    DisplayList RenderPageGrid();
    void FillPageStore();
    bool PrintChart();

private:
    void AdoptStrayBoxes(const std::vector<TOrgBase*>& made);

    ChartView* view_ = nullptr;
    std::unique_ptr<TOrgTextsInfo> textsInfo_;
    std::unique_ptr<TPageControl> pageControl_;
    std::unique_ptr<TPreviewPrinter> printerModel_;
    std::unique_ptr<TOrgList> boxes_;
    std::unique_ptr<TOrgLineGroupList> lineGroups_;
    std::vector<PagePicture> pagePictures_;
    std::vector<std::unique_ptr<TOrgBase>> strayBoxes_;
    // The grid origin held for the length of one build: the page metrics
    // behind it come from the printer, which cannot change while a build
    // runs, and asking the printer for every box would dominate the build.
    bool originHeld_ = false;
    QPoint heldOrigin_;
    // The registry's packed geometry while a build pushes boxes aside.
    std::unique_ptr<RegistryGeometry> buildGeometry_;
    PageAreaLayout pageArea_;
    PageOutlineGrid outline_;
    bool busyVisible_ = false;
    bool busyInFront_ = false;
};

// Messages the chart shows.
extern const char* const kNoPrinterPrintMessage;
extern const char* const kNoPrinterPreviewMessage;
