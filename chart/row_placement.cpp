#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/registry_geometry.h>

#include <algorithm>
#include <memory>

namespace velorin {

namespace {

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

} // namespace

void TOrgChart::MakeRoomForRow(TOrgBase* parent, TOrgList& children) {
    // During a build the registry's mirror is kept from row to row; at any
    // other time a mirror is made for this one row.
    std::unique_ptr<RegistryGeometry> local;
    RegistryGeometry* geometry = buildGeometry_.get();
    if (geometry && !geometry->Mirrors(Boxes())) {
        geometry->Flush();
        buildGeometry_ = std::make_unique<RegistryGeometry>(Boxes());
        geometry = buildGeometry_.get();
    }
    if (!geometry) {
        local = std::make_unique<RegistryGeometry>(Boxes());
        geometry = local.get();
    }
    geometry->FlushBox(parent);

    children.Sort();
    const RowSpan span = SpanOfRow(*parent, children);
    RowArea area;
    area.left = span.left;
    area.right = span.right;
    area.top = parent->Top();
    // The area reaches down past every box of the chart, so that what is
    // pushed does not depend on how tall the page grid happens to be.
    area.bottom = std::max(PageArea().pagePanel.height(), geometry->LowestBottom());
    for (int i = 0; i < children.MainCount(); ++i) {
        const TOrgBase* c = children.MainItem(i);
        area.bottom = std::max(area.bottom, c->Top() + c->Height());
    }
    area.middle = area.left + (area.right - area.left) / 2;

    // The parent's ancestors never move; they are looked up only when a box
    // near the row might be one of them.
    geometry->Push(
        area, [&](TOrgList& ancestors) { ParentAncestors(parent, ancestors); },
        parent->DataInfo().GetCode());
    if (local) {
        local->Flush();
    }
}

RowPlacement TOrgChart::PlaceChildrenRow(TOrgBase* parent, TOrgList& children) {
    if (buildGeometry_) {
        buildGeometry_->FlushBox(parent);
    }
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

} // namespace velorin
