/*
 * Creates and frees the parts a chart owns, and turns page metrics, margins and the page grid into
 * the pixel geometry of its page area. Margins and metrics feed the page area, the outline grid
 * and the chart origin, so a change to either shows only once SetupPageArea or RefreshPageOutline
 * runs again. Results are stored in the chart first and the view, if there is one, is then told to
 * fetch them.
 */
#include <velorin/chart/org_chart.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/registry_geometry.h>

namespace velorin {

TOrgChart::TOrgChart() {
    pageControl_ = std::make_unique<TPageControl>();
    pageControl_->OrgControl = this;
    ZoomPercent = 100;
    pageControl_->SetGridDirect(1, 1);
    pageControl_->SetBeginRowPage(1);
    pageControl_->SetBeginColPage(1);
    boxes_ = std::make_unique<TOrgList>();
    lineGroups_ = std::make_unique<TOrgLineGroupList>();
    textsInfo_ = std::make_unique<TOrgTextsInfo>();
}

TOrgChart::~TOrgChart() {
    // Labels, then connectors, then boxes with their side boxes, then pages.
    {
        // Elements leaving one by one would each be taken out of the index.
        const DeferredIndex deferred(*this);
        textsInfo_.reset();
        lineGroups_->Clear();
        lineGroups_.reset();
        boxes_->FreeAll();
        boxes_.reset();
        strayBoxes_.clear();
    }
    pagePictures_.clear();
    pageControl_.reset();
}

void TOrgChart::SetMargin(int side, int value) {
    switch (side) {
    case 0:
        LeftMargin = value;
        break;
    case 1:
        RightMargin = value;
        break;
    case 2:
        TopMargin = value;
        break;
    case 3:
        BottomMargin = value;
        break;
    default:
        break;
    }
}

void TOrgChart::SetupPageArea() {
    // Every call puts all four margins back to 14, so a value given to SetMargin earlier does not
    // outlast it.
    SetMargin(0, 14);
    SetMargin(1, 14);
    SetMargin(2, 14);
    SetMargin(3, 14);
    const int w = metrics_.pageWidthPx;
    const int h = metrics_.pageHeightPx;
    const int c = pageControl_->ColPages();
    const int r = pageControl_->RowPages();
    PageAreaLayout a;
    a.hRange = w * c + LeftMargin + RightMargin;
    a.vRange = h * r + TopMargin + BottomMargin;
    a.pagePanel = QRect(-3000, -3000, w * c + 6000, h * r + 6000);
    a.busyPanel = QRect(LeftMargin + 1, TopMargin + 1, w * c, h * r);
    // Margin panels are aligned inside the page panel: top and bottom span its
    // full width, left and right fill the height between them.
    const int pw = a.pagePanel.width();
    const int ph = a.pagePanel.height();
    const int topH = TopMargin + 3000;
    // The 2 leaves a one-pixel gap on each side of the pages. With 800 pixel wide pages, one
    // column and margins of 14, the panel is 6800 wide, the left margin ends at 3014 and the right
    // one starts at 3816; the page covers 3015 to 3814.
    const int bottomH = 3000 - BottomMargin - 2;
    a.topMarginPanel = QRect(0, 0, pw, topH);
    a.bottomMarginPanel = QRect(0, ph - bottomH, pw, bottomH);
    const int middleTop = topH;
    const int middleH = ph - topH - bottomH;
    a.leftMarginPanel = QRect(0, middleTop, LeftMargin + 3000, middleH);
    const int rightW = 3000 - RightMargin - 2;
    a.rightMarginPanel = QRect(pw - rightW, middleTop, rightW, middleH);
    pageArea_ = a;
    if (view_) {
        view_->PageAreaChanged();
    }
}

void TOrgChart::RefreshPageOutline() {
    // Must come first: it resets the margins that PanelOffsetX and PanelOffsetY read below.
    SetupPageArea();
    if (pageControl_->PageOutLine()) {
        outline_.OutlineOriginX = PanelOffsetX();
        outline_.OutlineOriginY = PanelOffsetY();
        outline_.OutlinePageWidth = metrics_.pageWidthPx;
        outline_.OutlinePageHeight = metrics_.pageHeightPx;
        outline_.OutlineColumns = pageControl_->ColPages();
        outline_.OutlineRows = pageControl_->RowPages();
        outline_.OutlineSheets.clear();
        for (const Sheet& sheet : keptSheets_) {
            outline_.OutlineSheets.push_back(sheet.area);
        }
        outline_.ShowOutline = true;
    } else {
        outline_.ShowOutline = false;
    }
    if (view_) {
        view_->RepaintPagePanel();
    }
}

int TOrgChart::ChartOriginX() const {
    // Begin pages count from 1, so page 1 adds nothing; with 800 pixel pages, a margin of 14 and
    // begin column 2 the origin is 800 + 14 + 3001 = 3815.
    return metrics_.pageWidthPx * (pageControl_->BeginColPage() - 1) + LeftMargin + 3001;
}

int TOrgChart::ChartOriginY() const {
    return metrics_.pageHeightPx * (pageControl_->BeginRowPage() - 1) + TopMargin + 3001;
}

void TOrgChart::ParentAncestors(TOrgBase* box, TOrgList& list) const {
    list.Clear();
    for (TOrgBase* a = box->ParentBox(); a; a = a->ParentBox()) {
        // Ancestors level with the box or below it are skipped, but the walk goes on past them;
        // the list runs from the nearest ancestor upwards.
        if (a->Top() < box->Top()) {
            list.Add(a);
        }
    }
}

void TOrgChart::ShowBusy(bool visible, int z) {
    busyVisible_ = visible;
    if (z != 0) {
        busyInFront_ = z > 0;
    }
    if (view_) {
        view_->BusyChanged();
    }
}

} // namespace velorin
