// Placeholder: the chart build.
#include "chart/data_control.h"
#include "chart/org_base.h"
#include "chart/org_chart.h"

void TOrgChart::BuildChart(const TDataControl*, bool) {}
TOrgBase* TOrgChart::AddBox(int x, int y, const TOrgBaseDataInfo& description, bool registerBox) {
    auto* box = new TOrgBase(this);
    box->PlaceAt(x, y);
    box->AssignDataInfo(description);
    if (registerBox) {
        Boxes().Add(box);
    }
    return box;
}
QPoint TOrgChart::GridPoint(double, double) const { return {}; }
void TOrgChart::ClearChart() {
    Boxes().FreeAll();
    LineGroups().Clear();
}
void TOrgChart::AddMainBoxes(const TOrgList& list) {
    for (const auto& e : list.MainList()) {
        Boxes().Add(e.second);
    }
}
void TOrgChart::AddLineGroup(const TOrgLineGroup& group) { LineGroups().AddCopy(group); }
void TOrgChart::SaveBaseGeometry() {}
