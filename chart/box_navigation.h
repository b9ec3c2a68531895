#pragma once

#include <QPoint>
#include <QPointF>

#include <optional>
#include <vector>

namespace velorin {

class TOrgBase;
class TOrgChart;

// Moving from box to box the way the chart is drawn, and keeping a point of
// the chart in place across a zoom. Panel pixels throughout; "visible" is
// the box's Visible flag.

// Every box on the chart's layer (main boxes, side boxes, and side boxes of
// side boxes), in the order the build made them.
std::vector<TOrgBase*> ChartBoxes(const TOrgChart& chart);

// The first visible box of the registry that hangs under no other box.
TOrgBase* FirstRoot(const TOrgChart& chart);

// The box `box` hangs under, when it is visible.
TOrgBase* BoxAbove(const TOrgBase& box);

// The first visible ordinary child, or the first visible side box when the
// box has no visible ordinary child.
TOrgBase* BoxBelow(const TOrgBase& box);

// The nearest visible box to the left (`direction` < 0) or right (> 0)
// whose vertical extent overlaps the box's, side boxes included. "Nearest"
// is by the distance between the centres across, then up and down.
TOrgBase* BoxBeside(const TOrgChart& chart, const TOrgBase& box, int direction);

// A point of the chart as it lies unzoomed and before page arrangement (the
// boxes' Base geometry), from a point of the chart as it is shown now, and
// back. Page arrangement moves the chart by a common offset that no zoom
// keeps, so the offset is read from the first registered box. None for a
// chart without boxes.
std::optional<QPointF> BasePointAt(const TOrgChart& chart, QPoint panelPoint);
std::optional<QPoint> PanelPointOf(const TOrgChart& chart, QPointF basePoint);

} // namespace velorin
