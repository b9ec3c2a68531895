/*
 * Searches a chart and turns each box found into one line of four tab-separated fields. BoxFinder
 * settles which boxes are listed and in what order; the code here only formats them, so a search
 * without hits gives an empty list.
 */
#include "demo/find_report.h"

#include <velorin/chart/box_search.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/sheet_place.h>

namespace velorin {

namespace {

// The loader's lines: name, blank, duty, blank, person.
constexpr int kNameLine = 0;
constexpr int kPersonLine = 4;

QString Field(const TOrgBase& box, int line) {
    const TOrgItemList& lines = box.DataInfo().ContentInfo().Items;
    if (line >= lines.LineCount()) {
        return QString();
    }
    QString text = lines.LineText(line);
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

QString SheetText(const TOrgChart& chart, const TOrgBase& box) {
    const std::optional<SheetPlace> sheet = SheetOfBox(chart, box);
    // A box that is on no sheet is still listed, with these words in place of the page.
    if (!sheet) {
        return QStringLiteral("off the pages");
    }
    return QStringLiteral("page %1 (row %2, column %3)")
        .arg(sheet->page)
        .arg(sheet->row)
        .arg(sheet->column);
}

} // namespace

QStringList FindReport(const TOrgChart& chart, const QString& query) {
    QStringList report;
    BoxFinder finder(chart);
    for (const TOrgBase* box : finder.Find(query)) {
        QString code = box->DataInfo().GetCode();
        code.replace(QLatin1Char('\t'), QLatin1Char(' '));
        report << QStringList{code, Field(*box, kNameLine), Field(*box, kPersonLine),
                              SheetText(chart, *box)}
                      .join(QLatin1Char('\t'));
    }
    return report;
}

} // namespace velorin
