#pragma once

#include <QPoint>

#include <optional>

namespace velorin {

class TOrgBase;
class TOrgChart;

// One sheet of the chart's paper: its number as printed (from 1, row by row
// from the top, left to right within a row, as the "PAGE : n" tags count)
// and its row and column on the wall, both counted from 1.
struct SheetPlace {
    int page = 0;
    int row = 0;
    int column = 0;

    bool operator==(const SheetPlace&) const = default;
};

// The sheet whose area holds `panelPoint` (panel pixels) in the chart's
// current page grid; none when the point lies outside every sheet.
std::optional<SheetPlace> SheetHolding(const TOrgChart& chart, QPoint panelPoint);

// The sheet a box prints on: the one that holds the box's centre.
std::optional<SheetPlace> SheetOfBox(const TOrgChart& chart, const TOrgBase& box);

} // namespace velorin
