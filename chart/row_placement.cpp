#include "chart/org_base.h"
#include "chart/org_chart.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRowGap = 16;    // between boxes of a row, and between a row and pushed boxes
constexpr int kRowOffset = 25; // from the parent's bottom edge to its children row

// The horizontal extent of a parent's new children row (its main list, sorted).
struct RowSpan {
    int left = 0;
    int right = 0;
};

RowSpan SpanOfRow(const TOrgBase& parent, const TOrgList& children) {
    const int k = children.MainCount();
    int widths = 0;
    for (int i = 0; i < k; ++i) {
        widths += children.MainItem(i)->Width();
    }
    const int rowWidth = k == 0 ? -kRowGap : widths + kRowGap * (k - 1);
    RowSpan span;
    span.left = parent.Left() + parent.Width() / 2 - rowWidth / 2;
    span.right = k == 0 ? span.left : span.left + widths + kRowGap * (k - 1);
    return span;
}

bool Between(int v, int low, int high) {
    return v >= low && v <= high;
}

} // namespace

void TOrgChart::MakeRoomForRow(TOrgBase* parent, TOrgList& children) {
    children.Sort();
    const RowSpan span = SpanOfRow(*parent, children);
    const int rLeft = span.left;
    const int rRight = span.right;
    const int rTop = parent->Top();
    // The rectangle reaches down past every box of the chart, so that what
    // is pushed does not depend on how tall the page grid happens to be.
    int rBottom = PageArea().pagePanel.height();
    for (int i = 0; i < children.MainCount(); ++i) {
        const TOrgBase* c = children.MainItem(i);
        rBottom = std::max(rBottom, c->Top() + c->Height());
    }
    for (int i = 0; i < Boxes().MainCount(); ++i) {
        const TOrgBase* x = Boxes().MainItem(i);
        rBottom = std::max(rBottom, x->Top() + x->Height());
    }
    const int middle = rLeft + (rRight - rLeft) / 2;

    TOrgList ancestors;
    ParentAncestors(parent, ancestors);
    const QString parentCode = parent->DataInfo().GetCode();
    const auto moves = [&](const TOrgBase* x) {
        return x->Visible() && !ancestors.FindBox(x->DataInfo().GetCode()) &&
               x->DataInfo().GetCode() != parentCode;
    };

    // Survey the boxes that stand in the row's way. The extremes start beyond
    // any coordinate a box can have.
    bool pushRight = false;
    bool pushLeft = false;
    int leftmost = INT_MAX;
    int rightmost = INT_MIN;
    for (int i = 0; i < Boxes().MainCount(); ++i) {
        const TOrgBase* x = Boxes().MainItem(i);
        if (!moves(x)) {
            continue;
        }
        const int l = x->Left();
        const int r = l + x->Width();
        const int t = x->Top();
        const int b = t + x->Height();
        const bool corner = (Between(l, rLeft, rRight) || Between(r, rLeft, rRight)) &&
                            (Between(t, rTop, rBottom) || Between(b, rTop, rBottom));
        if (!corner) {
            continue;
        }
        if (l >= middle) {
            pushRight = true;
            leftmost = std::min(leftmost, l);
        } else {
            pushLeft = true;
            rightmost = std::max(rightmost, r);
        }
    }
    if (!pushRight && !pushLeft) {
        return;
    }

    std::vector<TOrgBase*> rightMovers;
    std::vector<TOrgBase*> leftMovers;
    for (int i = 0; i < Boxes().MainCount(); ++i) {
        TOrgBase* x = Boxes().MainItem(i);
        if (!moves(x)) {
            continue;
        }
        if (pushRight && x->Left() >= middle) {
            rightMovers.push_back(x);
            leftmost = std::min(leftmost, x->Left());
        } else if (pushLeft && x->Left() < middle) {
            leftMovers.push_back(x);
        }
    }
    if (pushRight) {
        const int d = std::abs(rRight + kRowGap - leftmost);
        for (TOrgBase* x : rightMovers) {
            x->SetLeft(x->Left() + d);
        }
    }
    if (pushLeft) {
        const int e = std::abs(rLeft - kRowGap - rightmost);
        for (TOrgBase* x : leftMovers) {
            x->SetLeft(x->Left() - e);
        }
    }
}

RowPlacement TOrgChart::PlaceChildrenRow(TOrgBase* parent, TOrgList& children) {
    RowPlacement row;
    row.top = parent->Top() + parent->Height() + kRowOffset;
    children.Sort();
    row.left = SpanOfRow(*parent, children).left;
    int x = row.left;
    for (int i = 0; i < children.MainCount(); ++i) {
        TOrgBase* c = children.MainItem(i);
        c->SetTop(row.top);
        c->SetLeft(x);
        row.right = x + c->Width();
        row.hasRight = true;
        x = x + c->Width() + kRowGap;
    }
    return row;
}
