/*
 * Draws a straight line across an element's own rectangle, with optional filled heads at its ends.
 * The setters compare first, store the value and go through PropertyChanged, which counts the
 * request and invalidates the element. Paint hands the stored state to the static PaintPrimitive,
 * which works from its arguments alone and asks DiagonalHead for the heads of slanted lines. Pen
 * and brush values live in CanvasData, while direction, arrow flags and arrow factor are fields of
 * the line.
 */
#include <velorin/chart/line.h>

#include <velorin/chart/rounding.h>

#include <algorithm>
#include <cmath>

namespace velorin {

TLine::TLine(ElementLayer* owner) : Element(owner) {
    // The construction defaults are no property writes: they request no repaint.
    SetBounds(Left(), Top(), 65, 4);
    CanvasData().brushColor = clBlack;
    arrowFactor_ = 3;
}

void TLine::SetDirection(TLineDirection d) {
    if (d == direction_) {
        return;
    }
    direction_ = d;
    PropertyChanged();
}

void TLine::SetArrow1(bool on) {
    if (on == arrow1_) {
        return;
    }
    arrow1_ = on;
    if (on) {
        // Forces the pen to one pixel; the former width is not kept, so turning the arrow off
        // later leaves it at 1.
        CanvasData().penWidth = 1;
    }
    PropertyChanged();
}

void TLine::SetArrow2(bool on) {
    if (on == arrow2_) {
        return;
    }
    arrow2_ = on;
    if (on) {
        CanvasData().penWidth = 1;
    }
    PropertyChanged();
}

void TLine::SetArrowFactor(int a) {
    if (a == arrowFactor_) {
        return;
    }
    arrowFactor_ = a;
    PropertyChanged();
}

void TLine::SetLineColor(TColor c) {
    if (c == CanvasData().penColor) {
        return;
    }
    CanvasData().penColor = c;
    PropertyChanged();
}

void TLine::SetArrowColor(TColor c) {
    if (c == CanvasData().brushColor) {
        return;
    }
    CanvasData().brushColor = c;
    PropertyChanged();
}

void TLine::SetLineWidth(int w) {
    if (w == CanvasData().penWidth) {
        return;
    }
    // A line with an arrow head stays one pixel wide, so the head's outline
    // and the line meet; the refused write still repaints.
    CanvasData().penWidth = (arrow1_ || arrow2_) ? 1 : w;
    PropertyChanged();
}

void TLine::Paint(Canvas& canvas) {
    PaintPrimitive(canvas, direction_, Width(), Height(), arrowFactor_, LineWidth(), arrow1_,
                   arrow2_);
}

void TLine::PaintPrimitive(Canvas& canvas, TLineDirection dir, int w, int h, int a, int p,
                           bool arrow1, bool arrow2) {
    switch (dir) {
    case drLeftRight: {
        // Centres the pen's thickness in the height: h = 4 and p = 1 give y0 = 1.
        const int y0 = (h - p) / 2;
        canvas.MoveTo(0, y0);
        canvas.LineTo(w, y0);
        if (arrow1) {
            canvas.Polygon(QPolygon({QPoint(0, y0), QPoint(a, y0 - a), QPoint(a, y0 + a)}));
        }
        if (arrow2) {
            // The tip sits in the last column, w - 1: with w = 65 and a = 3 it is at 64 and the
            // base at 61.
            canvas.Polygon(QPolygon(
                {QPoint(w - 1, y0), QPoint(w - 1 - a, y0 - a), QPoint(w - 1 - a, y0 + a)}));
        }
        break;
    }
    case drUpDown: {
        const int x0 = (w - p) / 2;
        canvas.MoveTo(x0, 0);
        canvas.LineTo(x0, h);
        if (arrow1) {
            canvas.Polygon(QPolygon({QPoint(x0, 0), QPoint(x0 - a, a), QPoint(x0 + a, a)}));
        }
        if (arrow2) {
            canvas.Polygon(QPolygon(
                {QPoint(x0, h - 1), QPoint(x0 - a, h - 1 - a), QPoint(x0 + a, h - 1 - a)}));
        }
        break;
    }
    case drTopLeftBottomRight:
    case drTopRightBottomLeft:
        if (dir == drTopLeftBottomRight) {
            canvas.MoveTo(0, 0);
            canvas.LineTo(w, h);
        } else {
            canvas.MoveTo(w, 0);
            canvas.LineTo(0, h);
        }
        // The head's angle needs a width to divide by.
        if (arrow1 && w > 0) {
            canvas.Polygon(DiagonalHead(dir, false, w, h, a));
        }
        if (arrow2 && w > 0) {
            canvas.Polygon(DiagonalHead(dir, true, w, h, a));
        }
        break;
    default:
        break;
    }
}

QPolygon TLine::DiagonalHead(TLineDirection dir, bool endHead, int w, int h, int a) {
    // The head measured from its tip along the line: the centre of its base
    // lies a + 1 pixels from the tip, the two base corners a pixels either side.
    const double theta = std::atan(static_cast<double>(h) / static_cast<double>(w));
    const double sinT = std::sin(theta);
    const double cosT = std::cos(theta);
    const int s = RoundHalfEven(sinT * (a + 1));
    const int c = RoundHalfEven(cosT * (a + 1));
    // u and v are the two base corners as offsets from the tip. On a 45 degree line with a = 3, s
    // and c are both 3, so u is (5, 1) and v is (1, 5).
    const int uX = RoundHalfEven(c + a * sinT);
    const int uY = RoundHalfEven(s - a * cosT);
    const int vX = RoundHalfEven(c - a * sinT);
    const int vY = RoundHalfEven(s + a * cosT);
    const int r = w - 1; // the rightmost column
    const int b = h - 1; // the bottom row
    if (dir == drTopLeftBottomRight) {
        // The corners are clamped only against the two edges that meet at the tip, so the head of
        // a steep or flat line does not stick out past them.
        if (!endHead) {
            return QPolygon({QPoint(0, 0), QPoint(std::max(uX, 0), std::max(uY, 0)),
                             QPoint(std::max(vX, 0), std::max(vY, 0))});
        }
        // The same offsets, taken backwards from the bottom-right corner.
        return QPolygon({QPoint(r, b), QPoint(std::min(r - vX, r), std::min(b - vY, b)),
                         QPoint(std::min(r - uX, r), std::min(b - uY, b))});
    }
    // The other diagonal is the mirror image: x offsets run left from the last column at the top
    // and right from column 0 at the bottom.
    if (dir == drTopRightBottomLeft) {
        if (!endHead) {
            return QPolygon({QPoint(r, 0), QPoint(std::min(r - uX, r), std::max(uY, 0)),
                             QPoint(std::min(r - vX, r), std::max(vY, 0))});
        }
        return QPolygon({QPoint(0, b), QPoint(std::max(vX, 0), std::min(b - vY, b)),
                         QPoint(std::max(uX, 0), std::min(b - uY, b))});
    }
    return {};
}

void TLine::PropertyChanged() {
    ++repaintRequests_;
    Invalidate();
}

} // namespace velorin
