#include <velorin/chart/side_column_layout.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <vector>

namespace velorin {

namespace {

// Elements in the order of their tops, where a move shifts every element at
// or below a given top by one non-negative distance. Such a move keeps the
// order, so the tops are the starting tops plus a running sum of moves over
// that order (a Fenwick tree).
class SortedTops {
public:
    template <typename E> void Assign(const std::vector<E*>& elements) {
        order_.resize(elements.size());
        std::iota(order_.begin(), order_.end(), 0);
        std::stable_sort(order_.begin(), order_.end(),
                         [&](int a, int b) { return elements[a]->Top() < elements[b]->Top(); });
        base_.resize(elements.size());
        position_.resize(elements.size());
        for (size_t p = 0; p < order_.size(); ++p) {
            base_[p] = elements[static_cast<size_t>(order_[p])]->Top();
            position_[static_cast<size_t>(order_[p])] = static_cast<int>(p);
        }
        sums_.assign(elements.size() + 1, 0);
    }

    int Count() const { return static_cast<int>(base_.size()); }
    // The current top of the element at position p of the order.
    int TopAt(int p) const {
        std::int64_t sum = 0;
        for (int i = p + 1; i > 0; i -= i & -i) {
            sum += sums_[static_cast<size_t>(i)];
        }
        return static_cast<int>(base_[static_cast<size_t>(p)] + sum);
    }
    // The current top of element `index` (its index in the list given to Assign).
    int TopOf(int index) const { return TopAt(position_[static_cast<size_t>(index)]); }
    // The first position whose top is at or below y; Count() when none is.
    int FirstFrom(int y) const {
        int low = 0;
        int high = Count();
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (TopAt(mid) >= y) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        return low;
    }
    int IndexAt(int p) const { return order_[static_cast<size_t>(p)]; }
    // Moves every element whose top is at or below y down by d (d >= 0).
    void MoveFrom(int y, int d) {
        for (int i = FirstFrom(y) + 1; i <= Count(); i += i & -i) {
            sums_[static_cast<size_t>(i)] += d;
        }
    }

private:
    std::vector<int> order_;    // element indexes by top
    std::vector<int> base_;     // starting tops, by position
    std::vector<int> position_; // position of each element index
    std::vector<std::int64_t> sums_;
};

// One move of the whole chart below a column's top.
struct Move {
    int from;
    int by;
};

// A side box as its column placed it, and how many moves had been made then.
struct Placed {
    TOrgBase* box;
    int top;
    size_t moves;
};

bool WithinSpan(int v, int low, int high) {
    return v >= low && v <= high;
}

} // namespace

bool SideColumnLayout::Run() {
    TOrgList& registry = chart_.Boxes();
    TOrgLineGroupList& groups = chart_.LineGroups();

    std::vector<TOrgBase*> boxes;
    std::vector<TOrgLine*> lines;
    std::vector<TOrgLine*> bars; // horizontal main lines
    // Every element once: an element met twice means the chart is not one
    // this layout can move. Sorted and compared rather than put in a set,
    // which would take a node a box and a segment.
    std::vector<const Element*> elements;
    for (const auto& entry : registry.MainList()) {
        TOrgBase* box = entry.second;
        if (box->Height() < 0) {
            return false;
        }
        elements.push_back(box);
        boxes.push_back(box);
        for (const auto& side : box->Children().SideList()) {
            // Columns are as high as their boxes plus gaps: never negative.
            if (side.second->Height() < -10) {
                return false;
            }
            elements.push_back(side.second);
        }
    }
    for (int g = 0; g < groups.GroupCount(); ++g) {
        const TOrgLineGroup* group = groups.GroupAt(g);
        for (int i = 0; i < group->LineCount(); ++i) {
            TOrgLine* line = group->LineAt(i);
            elements.push_back(line);
            lines.push_back(line);
            if (line->LineKind == QLatin1String("M") && line->Direction() == drLeftRight) {
                bars.push_back(line);
            }
        }
    }
    std::sort(elements.begin(), elements.end(), std::less<const Element*>());
    if (std::adjacent_find(elements.begin(), elements.end()) != elements.end()) {
        return false;
    }
    std::vector<const Element*>().swap(elements);

    SortedTops boxTops;
    SortedTops lineTops;
    SortedTops barTops;
    boxTops.Assign(boxes);
    lineTops.Assign(lines);
    barTops.Assign(bars);
    std::vector<Move> moves;
    std::vector<Placed> placed;

    for (size_t b = 0; b < boxes.size(); ++b) {
        TOrgBase* parent = boxes[b];
        TOrgList& children = parent->Children();
        if (children.SideCount() == 0) {
            continue;
        }
        // The parent stands where the earlier columns moved it.
        parent->SetTop(boxTops.TopOf(static_cast<int>(b)));

        // The column's area, as MakeRoomForColumn measures it.
        children.Sort();
        const int top = parent->Top() + parent->Height() + 10;
        const int left = parent->Left() + parent->Width() + 16;
        int bottom = top;
        int widest = 0;
        for (const auto& entry : children.SideList()) {
            bottom += entry.second->Height() + 10;
            widest = std::max(widest, entry.second->Width());
        }
        const int right = left + widest;

        // Any segment starting within the column's height is in the way.
        const int firstLine = lineTops.FirstFrom(top);
        const bool lineHit = firstLine < lineTops.Count() && lineTops.TopAt(firstLine) <= bottom;
        // Otherwise a box starting within it that reaches across into it.
        bool boxHit = false;
        const int firstBox = boxTops.FirstFrom(top);
        if (!lineHit) {
            for (int p = firstBox; p < boxTops.Count() && boxTops.TopAt(p) <= bottom; ++p) {
                const TOrgBase* x = boxes[static_cast<size_t>(boxTops.IndexAt(p))];
                const int r = x->Left() + x->Width();
                if (WithinSpan(x->Left(), left, right) || WithinSpan(r, left, right)) {
                    boxHit = true;
                    break;
                }
            }
        }
        if (lineHit || boxHit) {
            bool found = false;
            int firstTop = 0;
            if (boxHit) {
                firstTop = boxTops.TopAt(firstBox);
                found = true;
            }
            if (lineHit) {
                const int firstBar = barTops.FirstFrom(top);
                if (firstBar < barTops.Count()) {
                    const int t = barTops.TopAt(firstBar);
                    firstTop = found ? std::min(firstTop, t) : t;
                    found = true;
                }
            }
            const int d = found ? std::abs(bottom - firstTop) : bottom - top;
            boxTops.MoveFrom(top, d);
            lineTops.MoveFrom(top, d);
            barTops.MoveFrom(top, d);
            moves.push_back({top, d});
        }

        chart_.PlaceSideColumn(parent, children);
        for (const auto& entry : children.SideList()) {
            placed.push_back({entry.second, entry.second->Top(), moves.size()});
        }
    }

    // Everything takes its final top; side boxes follow the moves made after
    // their column was placed.
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i]->SetTop(boxTops.TopOf(static_cast<int>(i)));
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i]->SetTop(lineTops.TopOf(static_cast<int>(i)));
    }
    for (const Placed& p : placed) {
        int y = p.top;
        for (size_t m = p.moves; m < moves.size(); ++m) {
            if (y >= moves[m].from) {
                y += moves[m].by;
            }
        }
        p.box->SetTop(y);
    }

    // Vertical segments reach again what they end on.
    if (!moves.empty()) {
        groups.StretchToEnds();
    }
    return true;
}

void TOrgChart::PlaceSideColumns() {
    if (SideColumnLayout(*this).Run()) {
        return;
    }
    for (int i = 0; i < Boxes().MainCount(); ++i) {
        TOrgBase* box = Boxes().MainItem(i);
        if (box->Children().SideCount() > 0) {
            MakeRoomForColumn(box, box->Children());
            PlaceSideColumn(box, box->Children());
        }
    }
}

} // namespace velorin
