#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace velorin {

namespace {

// The area a parent's side column takes (panel pixels, bounds inclusive).
struct ColumnArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

bool Between(int v, int low, int high) {
    return v >= low && v <= high;
}

// Sorts the side list into the column's order and measures the column: it
// starts 16 pixels right of and 10 below the parent, every box followed by a
// gap of 10, and is as wide as its widest box.
ColumnArea ColumnOf(const TOrgBase* parent, TOrgList& children) {
    children.Sort();
    ColumnArea r;
    r.top = parent->Top() + parent->Height() + 10;
    r.left = parent->Left() + parent->Width() + 16;
    r.bottom = r.top;
    int widest = 0;
    for (const auto& entry : children.SideList()) {
        r.bottom += entry.second->Height() + 10;
        widest = std::max(widest, entry.second->Width());
    }
    r.right = r.left + widest;
    return r;
}

bool HasCornerInside(const TOrgBase* box, const ColumnArea& r) {
    const int right = box->Left() + box->Width();
    const int bottom = box->Top() + box->Height();
    return (Between(box->Left(), r.left, r.right) || Between(right, r.left, r.right)) &&
           (Between(box->Top(), r.top, r.bottom) || Between(bottom, r.top, r.bottom));
}

template <typename F> void ForEachLine(TOrgLineGroupList& groups, F f) {
    for (int g = 0; g < groups.GroupCount(); ++g) {
        TOrgLineGroup* group = groups.GroupAt(g);
        for (int i = 0; i < group->LineCount(); ++i) {
            f(*group->LineAt(i));
        }
    }
}

} // namespace

void TOrgChart::MakeRoomForColumn(TOrgBase* parent, TOrgList& children) {
    const ColumnArea r = ColumnOf(parent, children);

    // Any connector line starting inside the column's height, wherever it lies
    // across, is in the way.
    bool lineHit = false;
    ForEachLine(LineGroups(), [&](const TOrgLine& line) {
        lineHit = lineHit || Between(line.Top(), r.top, r.bottom);
    });
    bool boxHit = false;
    if (!lineHit) {
        for (const auto& entry : Boxes().MainList()) {
            const TOrgBase* x = entry.second;
            boxHit = boxHit || (x->Top() >= r.top && HasCornerInside(x, r));
        }
    }
    if (!lineHit && !boxHit) {
        return;
    }

    // The first top below the column's top: the highest box, or the highest
    // horizontal main line (normally the parent's own children bar).
    std::optional<int> firstTop;
    const auto consider = [&firstTop](int top) {
        firstTop = firstTop ? std::min(*firstTop, top) : top;
    };
    if (boxHit) {
        for (const auto& entry : Boxes().MainList()) {
            if (entry.second->Top() >= r.top) {
                consider(entry.second->Top());
            }
        }
    }
    if (lineHit) {
        ForEachLine(LineGroups(), [&](const TOrgLine& line) {
            if (line.LineKind == QLatin1String("M") && line.Direction() == drLeftRight &&
                line.Top() >= r.top) {
                consider(line.Top());
            }
        });
    }
    // Without such a top, the column's own height makes the room.
    const int d = firstTop ? std::abs(r.bottom - *firstTop) : r.bottom - r.top;

    for (const auto& entry : Boxes().MainList()) {
        TOrgBase* x = entry.second;
        if (x->Top() >= r.top) {
            x->SetTop(x->Top() + d);
        }
    }
    for (const auto& entry : Boxes().MainList()) {
        for (const auto& side : entry.second->Children().SideList()) {
            TOrgBase* s = side.second;
            if (s->Top() >= r.top) {
                s->SetTop(s->Top() + d);
            }
        }
    }
    ForEachLine(LineGroups(), [&](TOrgLine& line) {
        if (line.Top() >= r.top) {
            line.SetTop(line.Top() + d);
        }
    });

    // Vertical lines that end on a moved line or box reach it again.
    LineGroups().StretchToEnds();
}

int TOrgChart::PlaceSideColumn(TOrgBase* parent, TOrgList& children) {
    const int x = parent->Left() + parent->Width() + 16;
    int y = parent->Top() + parent->Height() + 10;
    children.Sort();
    const int top = y;
    for (const auto& entry : children.SideList()) {
        TOrgBase* s = entry.second;
        s->SetBounds(x, y, s->Width(), s->Height());
        y += s->Height() + 10;
    }
    return top;
}

} // namespace velorin
