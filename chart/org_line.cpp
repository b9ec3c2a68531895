#include <velorin/chart/org_line.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/rounding.h>

namespace velorin {

namespace {

constexpr TColor kConnectorGrey = PackRgb(118, 118, 118);

} // namespace

TOrgLine::TOrgLine(ElementLayer* owner) : TLine(owner) {
    CanvasData().penColor = kConnectorGrey;
    SaveBase();
}

// The base class repaints only its plain rectangle, which is empty for a
// segment that runs backwards.
TOrgLine::~TOrgLine() {
    Invalidate();
}

void TOrgLine::SaveBase() {
    BaseLeft = Left();
    BaseTop = Top();
    BaseWidth = Width();
    BaseHeight = Height();
}

QRect TOrgLine::PaintRect() const {
    int left = Left();
    int top = Top();
    int width = Width();
    int height = Height();
    if (width < 0) {
        left += width;
        width = -width;
    }
    if (height < 0) {
        top += height;
        height = -height;
    }
    return QRect(left, top, width, height);
}

TOrgChart* TOrgLine::Chart() const {
    return dynamic_cast<TOrgChart*>(Parent());
}

void TOrgLine::Paint(Canvas& canvas) {
    DrawSegment(&canvas);
}

void TOrgLine::DrawSegment(Canvas* screen) {
    if (screen) {
        DrawOnScreen(*screen);
    }
}

void TOrgLine::DrawOnScreen(Canvas& canvas) {
    const QRect r = PaintRect();
    const int w = r.width();
    const int h = r.height();
    const int a = ArrowFactor();
    const int p = LineWidth();
    if (Direction() != drUpDown) {
        PaintPrimitive(canvas, Direction(), w, h, a, p, Arrow1(), Arrow2());
        return;
    }
    // The bottom end carries the drop head, sized by the zoom, never Arrow2's.
    PaintPrimitive(canvas, drUpDown, w, h, a, p, Arrow1(), false);
    if (Tag() != kDropTag) {
        return;
    }
    const TOrgChart* chart = Chart();
    const int zoom = chart ? chart->ZoomPercent : 100;
    const int hw = EndBox ? EndBox->ScaleByZoom(a) : velorin::ScaleByZoom(zoom, a);
    const int e = EndBox ? EndBox->ScaleByZoom(1) : velorin::ScaleByZoom(zoom, 1);
    const int x0 = (w - p) / 2;
    canvas.Polygon(
        QPolygon({QPoint(x0, h - e), QPoint(x0 - hw, h - hw - e), QPoint(x0 + hw, h - hw - e)}));
}

// Page-canvas pixels are printer pixels from the page grid's top-left corner.
// Both position coordinates scale by the horizontal ratio; only a vertical
// segment's length and its head scale by the vertical one. The page canvas
// keeps whatever pen and brush page rendering left on it.
void TOrgLine::DrawOnPage(const PageDrawing& drawing) {
    Canvas& page = drawing.canvas;
    const double rx = drawing.scaleX;
    const double ry = drawing.scaleY;
    const int ox = drawing.panelOffsetX;
    const int oy = drawing.panelOffsetY;
    const QRect r = PaintRect();
    switch (Direction()) {
    // A segment goes to paper where its line shows on screen, both ends
    // scaled as points: segments that meet on screen (a branch and its side
    // box, a side connector's horizontal and its spine) meet on paper too.
    case drLeftRight: {
        const int x0 = RoundUpAbove04(rx * (r.left() - ox));
        const int y0 = RoundUpAbove04(rx * (r.top() - oy));
        const int x1 = RoundUpAbove04(rx * (r.left() + r.width() - ox));
        page.MoveTo(x0, y0);
        page.LineTo(x1, y0);
        break;
    }
    case drUpDown: {
        const bool drop = Tag() == kDropTag;
        const int column = r.left() + (r.width() - LineWidth()) / 2;
        const int x0 = RoundUpAbove04(rx * (column - ox));
        const int y0 = RoundUpAbove04(rx * (r.top() - oy));
        // With equal ratios the end is a point like the next segment's start.
        const int y1 = rx == ry ? RoundUpAbove04(rx * (r.top() + r.height() - oy))
                                : y0 + RoundUpAbove04(ry * r.height());
        page.MoveTo(x0, y0);
        page.LineTo(x0, y1);
        if (drop) {
            const int w = RoundUpAbove04(ry * ArrowFactor());
            const int e = RoundUpAbove04(ry * 1.0);
            page.Polygon(QPolygon(
                {QPoint(x0, y1 - e), QPoint(x0 - w, y1 - w - e), QPoint(x0 + w, y1 - w - e)}));
        }
        break;
    }
    case drTopLeftBottomRight:
    case drTopRightBottomLeft: {
        // Connectors never run diagonally; a diagonal segment goes to paper as
        // its plain line between its scaled corners, without heads.
        const int x0 = RoundUpAbove04(rx * (r.left() - ox));
        const int y0 = RoundUpAbove04(rx * (r.top() - oy));
        const int x1 = x0 + RoundUpAbove04(rx * r.width());
        const int y1 = y0 + RoundUpAbove04(ry * r.height());
        if (Direction() == drTopLeftBottomRight) {
            page.MoveTo(x0, y0);
            page.LineTo(x1, y1);
        } else {
            page.MoveTo(x1, y0);
            page.LineTo(x0, y1);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace velorin
