#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>

namespace velorin {

#include <algorithm>

namespace {

// Panel coordinate of the chart control's content origin: the page panel
// lies at (-3000, -3000) in the control.
constexpr int kContentOrigin = 3000;

// Pages needed for an extent: whole pages, one more for a remainder.
int PagesFor(int extent, int page) {
    return extent / page + (extent % page > 0 ? 1 : 0);
}

// Moves an element across and down in one step.
void Shift(Element* e, int dx, int dy) {
    e->SetBounds(e->Left() + dx, e->Top() + dy, e->Width(), e->Height());
}

} // namespace

ChartExtremes TOrgChart::FindExtremes() const {
    ChartExtremes x;
    const TOrgList& boxes = Boxes();
    if (boxes.MainCount() == 0) {
        return x;
    }
    x.Leftmost = x.Rightmost = x.Topmost = x.Bottommost = boxes.MainItem(0);
    for (int i = 0; i < boxes.MainCount(); ++i) {
        TOrgBase* b = boxes.MainItem(i);
        if (b->Left() < x.Leftmost->Left()) {
            x.Leftmost = b;
        }
        if (x.Rightmost->Left() < b->Left()) {
            x.Rightmost = b;
        }
        if (b->Top() < x.Topmost->Top()) {
            x.Topmost = b;
        }
        if (x.Bottommost->Top() < b->Top()) {
            x.Bottommost = b;
        }
        const TOrgList& children = b->Children();
        for (int s = 0; s < children.SideCount(); ++s) {
            TOrgBase* side = children.SideItem(s);
            if (side->Left() < x.Leftmost->Left()) {
                x.Leftmost = side;
            }
            if (x.Rightmost->Left() < side->Left()) {
                x.Rightmost = side;
            }
        }
    }
    return x;
}

void TOrgChart::ArrangePages() {
    // An empty chart gives no extent to fit the pages to; leave everything as it is.
    if (Boxes().MainCount() == 0) {
        return;
    }
    ShowBusy(true);
    const int w = metrics_.pageWidthPx;
    const int h = metrics_.pageHeightPx;
    const ChartExtremes x = FindExtremes();

    const int sx = x.Rightmost->Left() + x.Rightmost->Width() - x.Leftmost->Left();
    PageControl().SetColPages(PagesFor(sx, w));
    // Rows are counted from the content origin down; a chart that reaches
    // above it (units on the rows of levels below -4) is counted from its
    // top instead, so that the grid holds all of it.
    const int sy =
        x.Bottommost->Top() + x.Bottommost->Height() - std::min(kContentOrigin, x.Topmost->Top());
    PageControl().SetRowPages(PagesFor(sy, h));

    const int dx =
        (w * PageControl().ColPages()) / 2 - (x.Leftmost->Left() - kContentOrigin) - sx / 2;
    const int dy =
        (h * PageControl().RowPages()) / 2 - (x.Topmost->Top() - kContentOrigin) - sy / 2;

    // Thousands of elements move at once: one repaint afterwards instead of
    // one per element.
    const bool wasSuspended = UpdatesSuspended();
    SetUpdatesSuspended(true);
    const TOrgList& boxes = Boxes();
    for (int i = 0; i < boxes.MainCount(); ++i) {
        Shift(boxes.MainItem(i), dx, dy);
        const TOrgList& children = boxes.MainItem(i)->Children();
        for (int s = 0; s < children.SideCount(); ++s) {
            Shift(children.SideItem(s), dx, dy);
        }
    }
    for (int g = 0; g < LineGroups().GroupCount(); ++g) {
        const TOrgLineGroup* group = LineGroups().GroupAt(g);
        for (int l = 0; l < group->LineCount(); ++l) {
            Shift(group->LineAt(l), dx, dy);
        }
    }
    SetUpdatesSuspended(wasSuspended);
    if (view_) {
        view_->RepaintPagePanel();
    }
    ShowBusy(false);
}

} // namespace velorin
