#pragma once

#include <QString>
#include <QStringList>

namespace velorin {

class TOrgChart;

// The answer to "where is it?" for the command line: one line per visible
// box that the search finds, in reading order, with its code, unit name,
// person name and the sheet it prints on, separated by tabs:
//
//     A2100<TAB>Platform Engineering<TAB>한지우<TAB>page 7 (row 2, column 2)
//
// The names are the box's first and fifth lines, as the demo's loader fills
// them; tabs and line breaks inside them become blanks.
QStringList FindReport(const TOrgChart& chart, const QString& query);

} // namespace velorin
