#pragma once

#include "chart/line.h"

#include <QString>

class TOrgBase;
class TOrgChart;

// One straight segment of a chart connector, in panel coordinates. "M"
// segments join a parent to its children, "S" segments a box to its side
// boxes. A drop segment (the vertical one ending on a child) carries Tag 1000
// and its EndBox; a parent stub carries the EndLine it ends on. It records its
// unzoomed geometry (SaveBase) for zoom.
class TOrgLine : public TLine {
public:
    explicit TOrgLine(ElementLayer* owner = nullptr);

    QString LineKind;
    int BaseLeft = 0;
    int BaseTop = 0;
    int BaseWidth = 0;
    int BaseHeight = 0;
    TOrgBase* EndBox = nullptr;  // not owned
    TOrgLine* EndLine = nullptr; // not owned

    void SaveBase();

    // Draws on screen (on `screen`, in own coordinates) while the chart's
    // PaintToScreen is true, otherwise into the chart's PrintCanvas at printer
    // scale. A segment with a negative extent is drawn from its other end.
    void DrawSegment(Canvas* screen);
    void Paint(Canvas& canvas) override;

    TOrgChart* Chart() const;
};

constexpr int kDropTag = 1000;
