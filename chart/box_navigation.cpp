/*
 * Finds the box to move to from a given box, and converts points between the chart as shown and
 * its unzoomed Base geometry. Moves up and down follow the parent and child links, while sideways
 * moves compare the positions of all boxes on the layer. The two conversions are inverses apart
 * from rounding and share PlacementOf, which works out scale, origin and page offset afresh on
 * each call, so they follow the chart's current zoom.
 */
#include <velorin/chart/box_navigation.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/rounding.h>

#include <cmath>
#include <limits>

namespace velorin {

namespace {

TOrgBase* FirstVisible(const std::vector<TOrgList::Entry>& list) {
    for (const auto& entry : list) {
        if (entry.second && entry.second->Visible()) {
            return entry.second;
        }
    }
    return nullptr;
}

// Twice the centre, so that halves stay whole numbers.
long long CentreX2(const TOrgBase& box) {
    return 2LL * box.Left() + box.Width();
}
long long CentreY2(const TOrgBase& box) {
    return 2LL * box.Top() + box.Height();
}

// Where arrangement put the chart relative to its rescaled Base geometry.
struct Placement {
    double scale = 1.0;
    QPoint origin;
    QPoint offset;
};

std::optional<Placement> PlacementOf(const TOrgChart& chart) {
    // Written as a negation so that a NaN zoom is refused too; BasePointAt divides by this scale.
    if (chart.Boxes().MainCount() == 0 || !(chart.ZoomScale > 0.0)) {
        return std::nullopt;
    }
    const TOrgBase* box = chart.Boxes().MainItem(0);
    Placement p;
    p.scale = chart.ZoomScale;
    p.origin = QPoint(chart.ChartOriginX(), chart.ChartOriginY());
    // Rescales the box about the origin without the page offset; what remains to its real position
    // is the offset. With origin 10, BaseLeft 110 and scale 0.5 this gives 50 + 10 = 60, so a box
    // at 75 means an offset of 15.
    const int rescaledLeft =
        RoundUpAbove04((box->BaseLeft - p.origin.x()) * p.scale) + p.origin.x();
    const int rescaledTop = RoundUpAbove04((box->BaseTop - p.origin.y()) * p.scale) + p.origin.y();
    p.offset = QPoint(box->Left() - rescaledLeft, box->Top() - rescaledTop);
    return p;
}

} // namespace

std::vector<TOrgBase*> ChartBoxes(const TOrgChart& chart) {
    std::vector<TOrgBase*> boxes;
    for (Element* element : chart.Elements()) {
        // The layer also holds elements that are not boxes; the cast yields null for those.
        if (auto* box = dynamic_cast<TOrgBase*>(element)) {
            boxes.push_back(box);
        }
    }
    return boxes;
}

TOrgBase* FirstRoot(const TOrgChart& chart) {
    const TOrgList& registry = chart.Boxes();
    for (int i = 0; i < registry.MainCount(); ++i) {
        TOrgBase* box = registry.MainItem(i);
        if (!box->ParentBox() && box->Visible()) {
            return box;
        }
    }
    return nullptr;
}

TOrgBase* BoxAbove(const TOrgBase& box) {
    TOrgBase* parent = box.ParentBox();
    return parent && parent->Visible() ? parent : nullptr;
}

TOrgBase* BoxBelow(const TOrgBase& box) {
    if (TOrgBase* child = FirstVisible(box.Children().MainList())) {
        return child;
    }
    return FirstVisible(box.Children().SideList());
}

TOrgBase* BoxBeside(const TOrgChart& chart, const TOrgBase& box, int direction) {
    const long long cx = CentreX2(box);
    const long long cy = CentreY2(box);
    const int top = box.Top();
    const int bottom = box.Top() + box.Height();
    TOrgBase* best = nullptr;
    long long bestAcross = std::numeric_limits<long long>::max();
    long long bestUpDown = std::numeric_limits<long long>::max();
    for (TOrgBase* other : ChartBoxes(chart)) {
        if (other == &box || !other->Visible()) {
            continue;
        }
        // Boxes that merely touch do not overlap: for a box spanning 100 to 140, one starting at
        // 140 is skipped.
        if (other->Top() >= bottom || other->Top() + other->Height() <= top) {
            continue;
        }
        // The sign makes distances positive in the wanted direction. Boxes on the other side or
        // with the same centre across drop out below.
        const long long across = (CentreX2(*other) - cx) * (direction < 0 ? -1 : 1);
        if (across <= 0) {
            continue;
        }
        const long long upDown = std::llabs(CentreY2(*other) - cy);
        // The strict comparisons let the box that comes first in ChartBoxes win a complete tie.
        if (across < bestAcross || (across == bestAcross && upDown < bestUpDown)) {
            best = other;
            bestAcross = across;
            bestUpDown = upDown;
        }
    }
    return best;
}

std::optional<QPointF> BasePointAt(const TOrgChart& chart, QPoint panelPoint) {
    const std::optional<Placement> p = PlacementOf(chart);
    if (!p) {
        return std::nullopt;
    }
    // Undoes the placement in reverse. With origin 10, offset 15 and scale 0.5, panel 75 becomes
    // 50, then 100, then 110.
    const QPointF shown = QPointF(panelPoint - p->offset - p->origin);
    return shown / p->scale + QPointF(p->origin);
}

std::optional<QPoint> PanelPointOf(const TOrgChart& chart, QPointF basePoint) {
    const std::optional<Placement> p = PlacementOf(chart);
    if (!p) {
        return std::nullopt;
    }
    // Scales about the origin, then rounds to whole pixels, so a round trip can be off by a
    // fraction.
    const QPointF scaled = (basePoint - QPointF(p->origin)) * p->scale;
    return QPoint(static_cast<int>(std::lround(scaled.x())),
                  static_cast<int>(std::lround(scaled.y()))) +
           p->origin + p->offset;
}

} // namespace velorin
