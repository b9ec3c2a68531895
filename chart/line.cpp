// Placeholder: the line primitive.
#include "chart/line.h"

TLine::TLine(ElementLayer* owner) : Element(owner) {}
void TLine::SetDirection(TLineDirection d) { direction_ = d; }
void TLine::SetArrow1(bool on) { arrow1_ = on; }
void TLine::SetArrow2(bool on) { arrow2_ = on; }
void TLine::SetArrowFactor(int a) { arrowFactor_ = a; }
void TLine::SetLineColor(TColor c) { CanvasData().penColor = c; }
void TLine::SetArrowColor(TColor c) { CanvasData().brushColor = c; }
void TLine::SetLineWidth(int w) { CanvasData().penWidth = w; }
void TLine::Paint(Canvas&) {}
void TLine::PaintPrimitive(Canvas&, TLineDirection, int, int, int, int, bool, bool) {}
QPolygon TLine::DiagonalHead(TLineDirection, bool, int, int, int) { return {}; }
void TLine::PropertyChanged() { ++repaintRequests_; }
