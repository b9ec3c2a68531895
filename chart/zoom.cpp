#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/rounding.h>

namespace velorin {

namespace {

// Keeps the chart from painting and from asking for repaints while its
// elements move, and gives both back however the zoom ends.
class ZoomingScope {
public:
    explicit ZoomingScope(TOrgChart& chart) : chart_(chart) {
        chart_.SetPaintingHeld(true);
        chart_.SetUpdatesSuspended(true);
    }
    ~ZoomingScope() {
        chart_.SetUpdatesSuspended(false);
        chart_.SetPaintingHeld(false);
        chart_.ShowBusy(false);
        if (ChartView* view = chart_.View()) {
            view->RepaintPagePanel();
        }
    }
    ZoomingScope(const ZoomingScope&) = delete;
    ZoomingScope& operator=(const ZoomingScope&) = delete;

private:
    TOrgChart& chart_;
};

void RescaleSegment(TOrgLine& line, double factor, int ox, int oy) {
    const int top = RoundUpAbove04((line.BaseTop - oy) * factor) + oy;
    const int left = RoundUpAbove04((line.BaseLeft - ox) * factor) + ox;
    switch (line.Direction()) {
    case drLeftRight:
        line.SetBounds(left, top, RoundUpAbove04(line.BaseWidth * factor), line.Height());
        break;
    case drUpDown:
        line.SetBounds(left, top, line.Width(), RoundUpAbove04(factor * line.BaseHeight));
        break;
    default:
        break; // diagonals keep their geometry
    }
}

} // namespace

void TOrgChart::SetZoom(int percent) {
    const DeferredIndex deferred(*this);
    ShowBusy(true, +1);
    ZoomPercent = percent;
    const ZoomingScope scope(*this);
    ZoomScale = percent / 100.0;
    // Snap the factor so that the first box's text font scales to the whole
    // pixel height ScaleByZoom gives it (the quotient taken at extended precision).
    if (boxes_->MainCount() > 0) {
        const TOrgBase* first = boxes_->MainItem(0);
        const int h = first->DataInfo().ContentInfo().Font.Height();
        if (h != 0) {
            ZoomScale = static_cast<double>(static_cast<long double>(first->ScaleByZoom(h)) / h);
        }
    }
    const double f = ZoomScale;
    // The grid origin depends on the page size: taken once for the whole chart.
    const int ox = ChartOriginX();
    const int oy = ChartOriginY();
    for (int i = 0; i < boxes_->MainCount(); ++i) {
        TOrgBase* box = boxes_->MainItem(i);
        box->Rescale(f, ox, oy);
        const TOrgList& children = box->Children();
        for (int j = 0; j < children.SideCount(); ++j) {
            children.SideItem(j)->Rescale(f, ox, oy);
        }
    }
    for (int i = 0; i < textsInfo_->TextCount(); ++i) {
        textsInfo_->TextAt(i)->Rescale(f, ox, oy);
    }
    for (int g = 0; g < lineGroups_->GroupCount(); ++g) {
        const TOrgLineGroup* group = lineGroups_->GroupAt(g);
        for (int i = 0; i < group->LineCount(); ++i) {
            RescaleSegment(*group->LineAt(i), f, ox, oy);
        }
    }
}

} // namespace velorin
