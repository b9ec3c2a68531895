#pragma once

#include <velorin/chart/sheets.h>

#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace velorin {

class TOrgChart;

// A wall of sheets on which no visible box is cut by a sheet's edge.
struct KeptWall {
    std::vector<Sheet> sheets; // in print order, rows first
    int columns = 0;           // the most sheets any row of the wall has
    int rows = 0;
    // Empty when the wall could be made; otherwise why not, naming the box
    // (the elements may then have moved part of the way: the caller puts
    // them back).
    QString problem;
};

// Lays the chart's wall out on sheets of `sheet` panel pixels, beginning at
// `origin` (the corner of the first sheet), so that every visible box lies
// whole on one sheet:
//  - the boxes and connectors move so that the chart's top left corner is
//    at `origin`;
//  - where a row of sheets would end inside a box, space is opened in the
//    gap above the box (everything below moves down, vertical connectors
//    crossing the gap stretch), so the box begins the next row of sheets;
//  - within each row of sheets, a sheet that would end inside a box ends in
//    the gap before it instead, so sheets may be narrower than the paper and
//    rows of sheets are offset like bricks.
// Free labels stay where they are, as page arrangement leaves them.
KeptWall KeepBoxesWhole(TOrgChart& chart, QSize sheet, QPoint origin);

// Where a sheet's own area lies in the chart's page grid drawing (printer
// pixels, origin at the grid's corner, as RenderPageGrid draws): the page
// grid's cell for a sheet of the plain grid, the sheet's area scaled as the
// elements are for one of a wall with kept boxes.
QRect SheetPrinterRect(const TOrgChart& chart, const Sheet& sheet);

// Where the sheets' pictures lie in the page grid drawing, and the sheets'
// own sizes, in the order of `sheets`: a picture is the sheet's printer
// rectangle widened by the strips it repeats of its neighbours; the margin
// marks are made for the sheet's own size.
struct SheetPictureAreas {
    std::vector<QRect> pictures;
    std::vector<QSize> own;
};
SheetPictureAreas PictureAreas(const TOrgChart& chart, const std::vector<Sheet>& sheets);

} // namespace velorin
