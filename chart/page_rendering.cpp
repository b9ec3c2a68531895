// Placeholder: page rendering and printing.
#include "chart/org_chart.h"

void TOrgChart::RenderPages() {}
void TOrgChart::FillPageStore() {}
bool TOrgChart::PrintChart() { return false; }
