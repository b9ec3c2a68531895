// Placeholder: side columns.
#include "chart/org_base.h"
#include "chart/org_chart.h"

void TOrgChart::MakeRoomForColumn(TOrgBase*, TOrgList&) {}
int TOrgChart::PlaceSideColumn(TOrgBase*, TOrgList&) { return 0; }
