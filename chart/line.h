#pragma once

#include <velorin/platform/element.h>

#include <QPolygon>

#include <cstdint>

namespace velorin {

// Which line of its rectangle a line primitive draws.
enum TLineDirection : std::uint8_t {
    drLeftRight = 0,          // horizontal, start left, end right
    drUpDown = 1,             // vertical, start top, end bottom
    drTopLeftBottomRight = 2, // diagonal, start top-left
    drTopRightBottomLeft = 3, // diagonal, start top-right
};

// A windowless straight line across its own rectangle with optional filled
// arrow heads at either end. LineColor, ArrowColor and LineWidth live in the
// element's own persistent pen and brush. While an arrow is on, the width is 1.
// Every write that changes nothing requests no repaint.
class TLine : public Element {
public:
    explicit TLine(ElementLayer* owner = nullptr);

    TLineDirection Direction() const { return direction_; }
    void SetDirection(TLineDirection d);
    bool Arrow1() const { return arrow1_; }
    void SetArrow1(bool on);
    bool Arrow2() const { return arrow2_; }
    void SetArrow2(bool on);
    int ArrowFactor() const { return arrowFactor_; }
    void SetArrowFactor(int a);
    TColor LineColor() const { return CanvasData().penColor; }
    void SetLineColor(TColor c);
    TColor ArrowColor() const { return CanvasData().brushColor; }
    void SetArrowColor(TColor c);
    int LineWidth() const { return CanvasData().penWidth; }
    void SetLineWidth(int w);

    // Counts repaint requests made by property writes (observable in tests).
    int RepaintRequests() const { return repaintRequests_; }

    void Paint(Canvas& canvas) override;

    // The primitive's drawing in a W x H rectangle, shared with connector segments.
    static void PaintPrimitive(Canvas& canvas, TLineDirection dir, int w, int h, int a, int p,
                               bool arrow1, bool arrow2);
    // Arrow-head polygons of a diagonal (tip first), as the primitive draws them.
    static QPolygon DiagonalHead(TLineDirection dir, bool endHead, int w, int h, int a);

protected:
    void PropertyChanged();

private:
    TLineDirection direction_ = drLeftRight;
    bool arrow1_ = false;
    bool arrow2_ = false;
    int arrowFactor_ = 3;
    int repaintRequests_ = 0;
};

} // namespace velorin
