#include <velorin/chart/kept_sheets.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>

#include <algorithm>
#include <cmath>

namespace velorin {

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

// Every element an arrangement moves, boxes (each followed by its side
// boxes) first, then the connector segments.
template <class Visit> void ForEachMoved(TOrgChart& chart, Visit&& visit) {
    const TOrgList& boxes = chart.Boxes();
    for (int i = 0; i < boxes.MainCount(); ++i) {
        visit(static_cast<Element*>(boxes.MainItem(i)));
        const TOrgList& children = boxes.MainItem(i)->Children();
        for (int s = 0; s < children.SideCount(); ++s) {
            visit(static_cast<Element*>(children.SideItem(s)));
        }
    }
    for (int g = 0; g < chart.LineGroups().GroupCount(); ++g) {
        const TOrgLineGroup* group = chart.LineGroups().GroupAt(g);
        for (int l = 0; l < group->LineCount(); ++l) {
            visit(static_cast<Element*>(group->LineAt(l)));
        }
    }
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

QSize TOrgChart::KeptSheetSize() const {
    const double scale = std::max(metrics_.printerScaleX, metrics_.printerScaleY);
    const auto fit = [scale](int printer) {
        return std::max(1, static_cast<int>(std::floor((printer - 2) / scale)));
    };
    return QSize(fit(metrics_.printerPageWidth), fit(metrics_.printerPageHeight));
}

void TOrgChart::TakeBackSeams() {
    if (!unseamed_.empty()) {
        size_t n = 0;
        ForEachMoved(*this, [&](Element* e) {
            if (n < unseamed_.size()) {
                const QRect& r = unseamed_[n];
                e->SetBounds(r.left(), r.top(), r.width(), r.height());
            }
            ++n;
        });
    }
    unseamed_.clear();
    keptSheets_.clear();
    keepWholeProblem_.clear();
}

void TOrgChart::KeepWhole() {
    KeptWall wall = KeepBoxesWhole(*this, KeptSheetSize(), QPoint(PanelOffsetX(), PanelOffsetY()));
    if (!wall.problem.isEmpty()) {
        // The chart goes back to the plain arrangement.
        TakeBackSeams();
        CentreOnPageGrid();
        keepWholeProblem_ = wall.problem;
        return;
    }
    keptSheets_ = std::move(wall.sheets);
    // Both refresh the page area and its outlines, which read the wall.
    PageControl().SetColPages(std::max(1, wall.columns));
    PageControl().SetRowPages(std::max(1, wall.rows));
}

void TOrgChart::CentreOnPageGrid() {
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
}

void TOrgChart::ArrangePages() {
    // Seams opened by an earlier arrangement are closed first, and the
    // elements go back to where that arrangement found them: the pages are
    // arranged afresh, as if that one had not been.
    const bool wasSuspendedForSeams = UpdatesSuspended();
    SetUpdatesSuspended(true);
    TakeBackSeams();
    SetUpdatesSuspended(wasSuspendedForSeams);
    // An empty chart gives no extent to fit the pages to; leave everything as it is.
    if (Boxes().MainCount() == 0) {
        return;
    }
    ShowBusy(true);
    // Thousands of elements move at once: one repaint afterwards instead of
    // one per element.
    const bool wasSuspended = UpdatesSuspended();
    SetUpdatesSuspended(true);
    if (keepBoxesWhole_) {
        ForEachMoved(*this, [&](Element* e) { unseamed_.push_back(e->BoundsRect()); });
    }
    CentreOnPageGrid();
    if (keepBoxesWhole_) {
        KeepWhole();
    }
    SetUpdatesSuspended(wasSuspended);
    if (view_) {
        view_->RepaintPagePanel();
    }
    ShowBusy(false);
}

} // namespace velorin
