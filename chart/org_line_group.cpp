// Placeholder: connector groups and routing.
#include "chart/org_line_group.h"

#include "chart/org_base.h"
#include "chart/org_chart.h"
#include "chart/org_line.h"

void TOrgLineGroup::FindKeyBoxes() {}
void TOrgLineGroup::CopyTo(TOrgLineGroup& target) const {
    for (const auto& e : members_.MainList()) {
        target.members_.Add(e.second);
    }
    for (const auto& l : lines_) {
        target.lines_.push_back(l);
    }
    target.LeftmostBox = LeftmostBox;
    target.RightmostBox = RightmostBox;
    target.TopBox = TopBox;
    target.NearestChildBox = NearestChildBox;
}
void TOrgLineGroup::ClearLines() {
    for (auto& l : lines_) {
        delete l.second;
    }
    lines_.clear();
}
void TOrgLineGroup::MakeMainConnector(bool visible) {
    FindKeyBoxes();
    LayMainConnector(visible);
}
void TOrgLineGroup::LayMainConnector(bool) {}
void TOrgLineGroup::LaySideConnectors() {}

TOrgLineGroupList::~TOrgLineGroupList() = default;
TOrgLineGroup* TOrgLineGroupList::AddCopy(const TOrgLineGroup& group) {
    auto copy = std::make_unique<TOrgLineGroup>();
    group.CopyTo(*copy);
    groups_.push_back(std::move(copy));
    return groups_.back().get();
}
void TOrgLineGroupList::Clear() {
    for (auto& g : groups_) {
        g->ClearLines();
    }
    groups_.clear();
}

void TOrgChart::RouteConnectors(bool visible) {
    for (int i = 0; i < LineGroups().GroupCount(); ++i) {
        LineGroups().GroupAt(i)->MakeMainConnector(visible);
    }
}
void TOrgChart::RouteSideConnectors() {
    for (int i = 0; i < LineGroups().GroupCount(); ++i) {
        LineGroups().GroupAt(i)->LaySideConnectors();
    }
}
