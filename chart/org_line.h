#pragma once

#include <velorin/chart/line.h>
#include <velorin/chart/page_drawing.h>

#include <QRect>
#include <QString>

namespace velorin {

class TOrgBase;
class TOrgChart;

// One straight segment of a chart connector, in panel coordinates. "M"
// segments join a parent to its children, "S" segments a box to its side
// boxes. A drop segment (the vertical one ending on a child) carries Tag 1000
// and its EndBox; a parent stub carries the EndLine it ends on. It records its
// unzoomed geometry (SaveBase) for zoom.
//
// Width and Height keep the values the routing computes, which may be
// negative (a dog-leg whose parent lies left of its children); such a segment
// runs from Left + Width (or Top + Height) to Left (Top) and is drawn, hit
// and repainted over that normalised rectangle, on screen and on paper alike.
class TOrgLine : public TLine {
public:
    explicit TOrgLine(ElementLayer* owner = nullptr);
    ~TOrgLine() override;

    QString LineKind;
    int BaseLeft = 0;
    int BaseTop = 0;
    int BaseWidth = 0;
    int BaseHeight = 0;
    TOrgBase* EndBox = nullptr;  // not owned
    TOrgLine* EndLine = nullptr; // not owned

    void SaveBase();

    // Draws on screen, on `screen` in the coordinates of PaintRect(); nothing
    // without one.
    void DrawSegment(Canvas* screen);
    // The segment as it goes to paper, in page-grid printer pixels.
    void DrawOnPage(const PageDrawing& drawing);
    void Paint(Canvas& canvas) override;

    // The segment's rectangle with negative extents turned round (panel pixels).
    QRect PaintRect() const override;

    // The chart the segment lies on; null when its layer is not a chart.
    TOrgChart* Chart() const;

private:
    void DrawOnScreen(Canvas& canvas);
};

constexpr int kDropTag = 1000;

} // namespace velorin
