/*
 * Turns a chart's page grid into a flat list of sheets and resolves a typed selection against that
 * list. ChartSheets builds the list and labels its rows through SheetRowLetters; SelectSheets then
 * answers with positions in the list it is given, so those indices only fit a list of the same
 * order. Nothing here changes the chart.
 */
#include <velorin/chart/sheets.h>

#include <velorin/chart/org_chart.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace velorin {

QString SheetRowLetters(int row) {
    QString letters;
    // Base 26 without a zero digit, hence the n - 1 in both places. Row 27 starts as n = 28, gives
    // B, then n = 1 gives A in front: "AB".
    for (int n = row + 1; n > 0; n = (n - 1) / 26) {
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    }
    return letters;
}

std::vector<Sheet> ChartSheets(const TOrgChart& chart) {
    // Kept sheets win over the grid and are returned with their own numbers, labels and areas.
    if (!chart.KeptSheets().empty()) {
        return chart.KeptSheets();
    }
    const int w = chart.Metrics().pageWidthPx;
    const int h = chart.Metrics().pageHeightPx;
    const int columns = chart.PageControl().ColPages();
    const int rows = chart.PageControl().RowPages();
    std::vector<Sheet> sheets;
    if (columns < 1 || rows < 1) {
        return sheets;
    }
    sheets.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Sheet sheet;
            sheet.row = r;
            sheet.column = c;
            // The sheet is not in the list yet, so the size plus one is its number: with 3
            // columns, row 1, column 2 gets page 6 and label "B3".
            sheet.page = static_cast<int>(sheets.size()) + 1;
            sheet.label = SheetRowLetters(r) + QString::number(c + 1);
            sheet.area = QRect(chart.PanelOffsetX() + c * w, chart.PanelOffsetY() + r * h, w, h);
            sheets.push_back(sheet);
        }
    }
    return sheets;
}

std::optional<std::vector<int>> SelectSheets(const std::vector<Sheet>& sheets, const QString& list,
                                             QString* error) {
    static const QRegularExpression range(QStringLiteral("^(\\d+)(?:-(\\d+))?$"));
    static const QRegularExpression label(QStringLiteral("^[A-Za-z]+\\d+$"));
    const auto fail = [&](const QString& text) -> std::optional<std::vector<int>> {
        if (error) {
            *error = text;
        }
        return std::nullopt;
    };
    std::vector<int> chosen;
    const auto take = [&](int index) {
        // Skipping an index already chosen lets ranges overlap: "4-6,5" gives 3, 4, 5.
        if (std::find(chosen.begin(), chosen.end(), index) == chosen.end()) {
            chosen.push_back(index);
        }
    };
    const int count = static_cast<int>(sheets.size());
    const QStringList items = list.split(QLatin1Char(','));
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        const QRegularExpressionMatch numbers = range.match(item);
        if (numbers.hasMatch()) {
            bool firstOk = false;
            // Starts true because a single number has no second part to convert.
            bool lastOk = true;
            const int first = numbers.captured(1).toInt(&firstOk);
            const int last =
                numbers.captured(2).isEmpty() ? first : numbers.captured(2).toInt(&lastOk);
            // A number too large for int fails its conversion and is refused here too. The bounds
            // keep each index taken below inside the list.
            if (!firstOk || !lastOk || first < 1 || last < first || last > count) {
                return fail(QStringLiteral("\"%1\" names no sheets of the %2 there are")
                                .arg(item)
                                .arg(count));
            }
            for (int page = first; page <= last; ++page) {
                take(page - 1);
            }
        } else if (label.match(item).hasMatch()) {
            const auto found = std::find_if(sheets.begin(), sheets.end(), [&](const Sheet& s) {
                return s.label.compare(item, Qt::CaseInsensitive) == 0;
            });
            if (found == sheets.end()) {
                return fail(QStringLiteral("there is no sheet \"%1\"").arg(item));
            }
            take(static_cast<int>(found - sheets.begin()));
        } else {
            // An empty item ends up here as well, so an empty list or a trailing comma is an
            // error.
            return fail(QStringLiteral("\"%1\" is neither a sheet label (such as B3) nor page "
                                       "numbers (such as 4 or 4-6)")
                            .arg(item));
        }
    }
    return chosen;
}

} // namespace velorin
