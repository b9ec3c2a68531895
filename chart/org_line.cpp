// Placeholder: connector segments.
#include "chart/org_line.h"

#include "chart/org_chart.h"

TOrgLine::TOrgLine(ElementLayer* owner) : TLine(owner) { SaveBase(); }
void TOrgLine::SaveBase() {
    BaseLeft = Left();
    BaseTop = Top();
    BaseWidth = Width();
    BaseHeight = Height();
}
void TOrgLine::DrawSegment(Canvas*) {}
void TOrgLine::Paint(Canvas&) {}
TOrgChart* TOrgLine::Chart() const { return static_cast<TOrgChart*>(Parent()); }
