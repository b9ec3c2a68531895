// Placeholder: page arrangement.
#include "chart/org_base.h"
#include "chart/org_chart.h"

ChartExtremes TOrgChart::FindExtremes() const { return {}; }
void TOrgChart::ArrangePages() {}
