#pragma once

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

namespace velorin {

class TOrgChart;

// One printed sheet of a chart: its place on the wall of sheets and the
// part of the chart it shows.
struct Sheet {
    int row = 0;    // counted from 0, top to bottom
    int column = 0; // counted from 0, left to right
    int page = 0;   // the sheet's number, counted from 1 in print order
    QString label;  // row letter and column number: "A1", "B3", ...
    QRect area;     // panel pixels
};

// The letters of a sheet row: "A" to "Z", then "AA", "AB", ...
QString SheetRowLetters(int row);

// The sheets the chart prints, in print order (rows first): one per page of
// the page grid, numbered as the page tags on screen number them; or, when
// the chart keeps its boxes whole, the sheets of the wall it made for that.
std::vector<Sheet> ChartSheets(const TOrgChart& chart);

// The sheets a list names, as indices into `sheets`, in the order named
// (a sheet named twice is printed once, where first named). The list is
// comma separated; each item is a label ("B3", letter case ignored), a
// page number ("4") or a range of page numbers ("4-6"). Empty, with `error`
// naming the item, when an item is malformed or names no sheet.
std::optional<std::vector<int>> SelectSheets(const std::vector<Sheet>& sheets, const QString& list,
                                             QString* error);

} // namespace velorin
