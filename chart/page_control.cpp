/*
 * Stores page settings and passes their effects on to the attached chart, if there is one. Both
 * grid setters reach the refresh by handing the current outline flag back to SetPageOutLine, which
 * runs it even when the value is unchanged.
 */
#include <velorin/chart/page_control.h>

#include <velorin/chart/org_chart.h>

namespace velorin {

void TPageControl::SetRowPages(int n) {
    rowPages_ = n;
    SetPageOutLine(pageOutLine_);
}

void TPageControl::SetColPages(int n) {
    colPages_ = n;
    SetPageOutLine(pageOutLine_);
}

void TPageControl::SetPageOutLine(bool on) {
    pageOutLine_ = on;
    if (OrgControl) {
        if (ChartView* view = OrgControl->View()) {
            view->ScrollToOrigin();
        }
        OrgControl->RefreshPageOutline();
    }
}

void TPageControl::SetBackgroundColor(TColor c) {
    backgroundColor_ = c;
    // A colour requests no scroll or outline refresh; only the view is told.
    if (OrgControl) {
        if (ChartView* view = OrgControl->View()) {
            view->BackgroundChanged();
        }
    }
}

void TPageControl::Assign(const TPageControl& source) {
    rowPages_ = source.rowPages_;
    colPages_ = source.colPages_;
    beginRowPage_ = source.beginRowPage_;
    beginColPage_ = source.beginColPage_;
    pageOutLine_ = source.pageOutLine_;
}

} // namespace velorin
