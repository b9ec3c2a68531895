#pragma once

#include <velorin/chart/org_label.h>
#include <velorin/chart/org_line_group.h>
#include <velorin/chart/org_list.h>
#include <velorin/chart/page_control.h>
#include <velorin/chart/page_metrics.h>
#include <velorin/chart/sheets.h>
#include <velorin/platform/canvas.h>
#include <velorin/platform/display_list.h>
#include <velorin/platform/element_layer.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velorin {

class RegistryGeometry;
class TDataControl;
class TOrgBase;
class TOrgBaseDataInfo;
struct TMOrgRecord;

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
    // Before ClearChart frees the boxes: nothing may refer to them after.
    virtual void ChartClearing() {}
    // At the end of BuildChart (also of one that failed part-way), when the
    // new boxes stand where page arrangement put them.
    virtual void ChartBuilt() {}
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
    // The sheets' areas when they are not the plain grid (a wall whose
    // boxes are kept whole), in print order; the grid fields above are then
    // only the page area's extent.
    std::vector<QRect> OutlineSheets;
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

// One element of the paper drawing: a box (or side box), a connector
// segment or a label; exactly one is set.
struct PaperElement {
    TOrgBase* box = nullptr;
    TOrgLine* segment = nullptr;
    TOrgLabel* label = nullptr;
};

// Some of the paper drawing's elements, each part in paper order: boxes
// each followed by its side boxes, segments, labels.
struct PaperSelection {
    std::vector<TOrgBase*> boxes;
    std::vector<TOrgLine*> segments;
    std::vector<TOrgLabel*> labels;
};

// How much of the paper drawing a recording takes (TOrgChart::RecordPaper).
struct PaperRecording {
    // The elements drawn; every visible one when null.
    const PaperSelection* only = nullptr;
    // Run before and after each element drawn.
    std::function<void()> drawing;
    std::function<void(const PaperElement&)> drawn;
    bool outlines = true;
    // Only the page outlines that reach this rectangle (printer pixels of
    // the grid) are drawn; all of them when it is empty.
    QRect outlineReach;
    // The canvas as the segments, the labels and the outlines find it. A
    // recording of every element fills these in; a recording of some starts
    // each part from them, so that what it draws finds the canvas as a whole
    // recording leaves it (a drop's head and an opaque label take the brush
    // the boxes left).
    std::optional<CanvasState> beforeSegments;
    std::optional<CanvasState> beforeLabels;
    std::optional<CanvasState> beforeOutlines;
};

// The chart itself, free of widgets and printers: it owns everything of a
// chart (page settings, box registry, connector groups, free labels, page
// pictures) and is the layer that carries every box, segment and label in
// panel coordinates. It lays out against the page metrics it is given, which
// the printer model supplies before each operation. The chart control widget
// shows it and forwards the operations to it, so a chart can be built, laid
// out, zoomed and rendered with no window and no printer at all.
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

    // The paper and resolutions every later operation lays out against;
    // the no-printer metrics until set.
    void SetPageMetrics(const PageMetrics& metrics) { metrics_ = metrics; }
    const PageMetrics& Metrics() const { return metrics_; }

    int ZoomPercent = 100;
    double ZoomScale = 0.0;

    TOrgList& Boxes() { return *boxes_; }
    const TOrgList& Boxes() const { return *boxes_; }
    TOrgLineGroupList& LineGroups() { return *lineGroups_; }
    const TOrgLineGroupList& LineGroups() const { return *lineGroups_; }
    TOrgTextsInfo& TextsInfo() { return *textsInfo_; }
    const TOrgTextsInfo& TextsInfo() const { return *textsInfo_; }

    // Rendered pages, named "PAGE_1", "PAGE_2", ... in row-major order; owned.
    using PagePicture = std::pair<QString, std::unique_ptr<DisplayList>>;
    const std::vector<PagePicture>& PagePictures() const { return pagePictures_; }
    // What goes in the margins of the sheet of page `index` (a picture of
    // the whole paper, see SheetMarks), made with the page pictures; null
    // when the page metrics ask for nothing there.
    const DisplayList* SheetMarksAt(int index) const;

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
    // The same build from a feed the chart uses up: its boxes take the feed's
    // descriptions over rather than copy them, which spares a copy of every
    // description while the build runs, and the feed is freed at the end.
    void BuildChart(std::unique_ptr<TDataControl> feed);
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

    // Keeping boxes whole: the arrangement then opens seams in the chart and
    // lays out a wall of sheets of its own (see KeepBoxesWhole) on which no
    // visible box is cut by a sheet's edge, instead of the plain page grid.
    void SetKeepBoxesWhole(bool on) { keepBoxesWhole_ = on; }
    bool KeepsBoxesWhole() const { return keepBoxesWhole_; }
    // The wall the last arrangement made; empty when boxes are not kept
    // whole, or could not be (KeepWholeProblem then says why, and the sheets
    // are the plain grid).
    const std::vector<Sheet>& KeptSheets() const { return keptSheets_; }
    const QString& KeepWholeProblem() const { return keepWholeProblem_; }
    // The size of a sheet of a wall with kept boxes, panel pixels: the page
    // less what the rounding of scaled positions and sizes may add on paper.
    QSize KeptSheetSize() const;

    // Page rendering. RenderPages replaces PagePictures (one picture per page
    // of the grid, printer pixels); whatever referred to the old pictures
    // (a page store) must be refilled. PagesReplaced runs first, while the
    // old pictures still exist.
    std::function<void()> PagesReplaced;
    void RenderPages();
    // The whole page grid drawn at once: one picture of ColPages x RowPages
    // printer pages (printer pixels, origin at the first page's corner), the
    // drawing RenderPages cuts into the page pictures. Without `outlines`
    // the page outlines are left out whatever PageOutLine says (a drawing of
    // the chart alone).
    DisplayList RenderPageGrid(bool outlines = true);
    // The page grid's size, printer pixels.
    QSize PageGridSize() const;
    // Records the paper drawing, or the part of it `recording` asks for,
    // into `grid` (printer pixels from the page grid's corner).
    void RecordPaper(DisplayList& grid, PaperRecording& recording);
    // The panel rectangle the chart's visible boxes, segments and labels
    // cover; empty for an empty chart.
    QRect ChartExtent() const;

private:
    // A box for a record of the running build, with the record's description
    // taken over from the feed when the build uses the feed up.
    TOrgBase* AddRecordBox(int x, int y, const TMOrgRecord& record);
    // Makes and places a box for every unit of `feed` that gets one, level
    // by level, with the groups that join parents to their rows; `made`
    // collects every box made.
    void PlaceFeedBoxes(const TDataControl& feed, std::vector<TOrgBase*>& made);
    void AdoptStrayBoxes(const std::vector<TOrgBase*>& made);
    // Moves the chart into the middle of a page grid just large enough for it.
    void CentreOnPageGrid();
    // Makes the wall of kept boxes for the arranged chart.
    void KeepWhole();
    // Puts the elements back where they stood before the last arrangement
    // that kept boxes whole (before it moved them at all), and forgets its
    // wall.
    void TakeBackSeams();

    ChartView* view_ = nullptr;
    std::unique_ptr<TOrgTextsInfo> textsInfo_;
    std::unique_ptr<TPageControl> pageControl_;
    PageMetrics metrics_;
    std::unique_ptr<TOrgList> boxes_;
    std::unique_ptr<TOrgLineGroupList> lineGroups_;
    std::vector<PagePicture> pagePictures_;
    std::vector<DisplayList> sheetMarks_;
    std::vector<std::unique_ptr<TOrgBase>> strayBoxes_;
    // The grid origin held for the length of one build: the page metrics
    // behind it cannot change while a build runs.
    bool originHeld_ = false;
    QPoint heldOrigin_;
    // The registry's packed geometry while a build pushes boxes aside.
    std::unique_ptr<RegistryGeometry> buildGeometry_;
    // The feed whose descriptions the running build takes over, if any.
    TDataControl* handingOver_ = nullptr;
    PageAreaLayout pageArea_;
    PageOutlineGrid outline_;
    bool keepBoxesWhole_ = false;
    std::vector<Sheet> keptSheets_;
    QString keepWholeProblem_;
    // Every moved element's bounds before the arrangement that opened seams
    // moved it, in the order KeepBoxesWhole visits them; empty when no seams
    // are open.
    std::vector<QRect> unseamed_;
    bool busyVisible_ = false;
    bool busyInFront_ = false;
};

} // namespace velorin
