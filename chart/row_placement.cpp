// Placeholder: children rows.
#include "chart/org_base.h"
#include "chart/org_chart.h"

void TOrgChart::MakeRoomForRow(TOrgBase*, TOrgList&) {}
RowPlacement TOrgChart::PlaceChildrenRow(TOrgBase*, TOrgList&) { return {}; }
