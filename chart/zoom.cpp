#include <velorin/chart/bar_reach.h>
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

// A panel coordinate at the zoom, measured from the grid origin.
int Scaled(int value, int origin, double factor) {
    return RoundUpAbove04((value - origin) * factor) + origin;
}

// Both ends of a segment are scaled as points, not its start and its length
// one by one: a segment that ends where another begins (a stub on its bar, a
// drop on its child's top, a branch on its side box's edge) still does so at
// any zoom, where the rounding of a length alone can leave a pixel between.
void RescaleSegment(TOrgLine& line, double factor, int ox, int oy) {
    const int top = Scaled(line.BaseTop, oy, factor);
    switch (line.Direction()) {
    case drLeftRight: {
        const int left = Scaled(line.BaseLeft, ox, factor);
        const int right = Scaled(line.BaseLeft + line.BaseWidth, ox, factor);
        line.SetBounds(left, top, right - left, line.Height());
        break;
    }
    case drUpDown: {
        // A drop keeps its width at every zoom; its line, drawn in the middle
        // of it, goes where the zoom puts the point it stands on, so that it
        // stays under the bar and in line with the verticals above it.
        const int inset = (line.Width() - 1) / 2;
        const int left = Scaled(line.BaseLeft + inset, ox, factor) - inset;
        const int bottom = Scaled(line.BaseTop + line.BaseHeight, oy, factor);
        line.SetBounds(left, top, line.Width(), bottom - top);
        break;
    }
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
    // Every element goes where the zoom puts it, seams or none: a wall of
    // kept boxes is made again by the next arrangement.
    unseamed_.clear();
    keptSheets_.clear();
    keepWholeProblem_.clear();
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
    for (int g = 0; g < lineGroups_->GroupCount(); ++g) {
        // A drop keeps its width while the bar's ends scale.
        WidenBarToItsVerticals(*lineGroups_->GroupAt(g));
    }
}

} // namespace velorin
