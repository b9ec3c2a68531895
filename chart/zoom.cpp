// Placeholder: zoom.
#include "chart/org_chart.h"

void TOrgChart::SetZoom(int percent) { ZoomPercent = percent; }
