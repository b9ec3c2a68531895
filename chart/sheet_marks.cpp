#include <velorin/chart/sheet_marks.h>

#include <velorin/chart/page_metrics.h>

#include <QFont>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

namespace velorin {

namespace {

const QColor kMarkColor(0, 0, 0);
const QColor kStripColor(190, 190, 190);
const QColor kLabelColor(60, 60, 60);

int Mm(double mm, int dpi) {
    return static_cast<int>(std::lround(mm / 25.4 * dpi));
}

// The sheets of a wall by row, so that a sheet's neighbours are found
// without going through the whole wall for each sheet.
class WallRows {
public:
    explicit WallRows(const std::vector<Sheet>& wall) : wall_(wall) {
        for (std::size_t i = 0; i < wall.size(); ++i) {
            rows_[wall[i].row].push_back(i);
        }
        for (auto& [row, sheets] : rows_) {
            std::sort(sheets.begin(), sheets.end(), [&wall](std::size_t a, std::size_t b) {
                return wall[a].area.left() < wall[b].area.left();
            });
            // The furthest right any sheet up to each one reaches, which
            // bounds the walk back from the end of a search.
            std::vector<int>& reach = furthestRight_[row];
            reach.reserve(sheets.size());
            for (const std::size_t i : sheets) {
                reach.push_back(reach.empty() ? wall[i].area.right()
                                              : std::max(reach.back(), wall[i].area.right()));
            }
        }
    }

    // The labels of the sheets of row `row` that share some of `sheet`'s
    // width, in the wall's order; empty when there are none.
    QString LabelsAcross(const Sheet& sheet, int row) const {
        const auto found = rows_.find(row);
        if (found == rows_.end()) {
            return QString();
        }
        const std::vector<std::size_t>& sheets = found->second;
        const std::vector<int>& reach = furthestRight_.at(row);
        // Those that begin before the sheet ends...
        const auto end = std::partition_point(sheets.begin(), sheets.end(), [&](std::size_t i) {
            return wall_[i].area.left() < sheet.area.right() + 1;
        });
        // ...and end after it begins.
        std::vector<std::size_t> across;
        for (auto k = end - sheets.begin();
             k > 0 && reach[static_cast<std::size_t>(k - 1)] + 1 > sheet.area.left(); --k) {
            const std::size_t i = sheets[static_cast<std::size_t>(k - 1)];
            if (sheet.area.left() < wall_[i].area.right() + 1) {
                across.push_back(i);
            }
        }
        std::sort(across.begin(), across.end());
        QStringList labels;
        for (const std::size_t i : across) {
            labels << wall_[i].label;
        }
        return labels.join(QLatin1Char(' '));
    }

    // The label of the first sheet at `column` of `sheet`'s row; empty off
    // the wall.
    QString LabelBeside(const Sheet& sheet, int column) const {
        const auto found = rows_.find(sheet.row);
        if (found == rows_.end()) {
            return QString();
        }
        std::size_t first = wall_.size();
        for (const std::size_t i : found->second) {
            if (wall_[i].column == column) {
                first = std::min(first, i);
            }
        }
        return first < wall_.size() ? wall_[first].label : QString();
    }

private:
    const std::vector<Sheet>& wall_;
    std::map<int, std::vector<std::size_t>> rows_; // indexes, by left edge
    std::map<int, std::vector<int>> furthestRight_;
};

QFont LabelFont(int pixelHeight, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, pixelHeight));
    font.setBold(bold);
    return font;
}

} // namespace

bool WantsSheetMarks(const PageMetrics& m) {
    return m.paperWidth > 0 && m.paperHeight > 0 &&
           (m.sheetLabels || m.cutMarks || m.overlapX > 0 || m.overlapY > 0);
}

namespace {

DisplayList DrawMarks(const Sheet& sheet, const WallRows& wall, QSize ownSize,
                      const PageMetrics& m) {
    DisplayList marks(QSize(m.paperWidth, m.paperHeight));
    if (!WantsSheetMarks(m)) {
        return marks;
    }
    const int dpi = m.printerDpiX;
    // The sheet's own area and the printed area around it (own area and the
    // strips repeated from its neighbours), on the paper.
    const QRect own(QPoint(m.paperLeft, m.paperTop), ownSize);
    const QString above = wall.LabelsAcross(sheet, sheet.row - 1);
    const QString below = wall.LabelsAcross(sheet, sheet.row + 1);
    const QString left = wall.LabelBeside(sheet, sheet.column - 1);
    const QString right = wall.LabelBeside(sheet, sheet.column + 1);
    const QRect printed = own.adjusted(-m.overlapX, -m.overlapY, m.overlapX, m.overlapY);
    const int leftMargin = printed.left();
    const int topMargin = printed.top();
    const int rightMargin = m.paperWidth - printed.right() - 1;
    const int bottomMargin = m.paperHeight - printed.bottom() - 1;
    const int gap = Mm(1.0, dpi);
    const int stroke = std::max(1, Mm(0.2, dpi));

    // Strips shared with a neighbour: a grey band in the margin beside each,
    // whose inner end is the edge the neighbour's sheet is laid to.
    if (m.overlapX > 0 || m.overlapY > 0) {
        const int band = Mm(1.5, dpi);
        const auto bandAbove = [&](int x0, int x1) {
            if (topMargin > gap + band) {
                marks.FillRect(QRect(x0, topMargin - gap - band, x1 - x0, band), kStripColor);
            }
            if (bottomMargin > gap + band) {
                marks.FillRect(QRect(x0, printed.bottom() + 1 + gap, x1 - x0, band), kStripColor);
            }
        };
        const auto bandBeside = [&](int y0, int y1) {
            if (leftMargin > gap + band) {
                marks.FillRect(QRect(leftMargin - gap - band, y0, band, y1 - y0), kStripColor);
            }
            if (rightMargin > gap + band) {
                marks.FillRect(QRect(printed.right() + 1 + gap, y0, band, y1 - y0), kStripColor);
            }
        };
        if (m.overlapX > 0) {
            if (!left.isEmpty()) {
                bandAbove(printed.left(), own.left());
            }
            if (!right.isEmpty()) {
                bandAbove(own.right() + 1, printed.right() + 1);
            }
        }
        if (m.overlapY > 0) {
            if (!above.isEmpty()) {
                bandBeside(printed.top(), own.top());
            }
            if (!below.isEmpty()) {
                bandBeside(own.bottom() + 1, printed.bottom() + 1);
            }
        }
    }

    // Cut marks: the lines of the own area's edges carried out into the
    // margins at its four corners, stopping short of the printed area.
    if (m.cutMarks) {
        const auto tickLength = [&](int margin) {
            return std::min(margin - 2 * gap, Mm(5.0, dpi));
        };
        for (const int x : {own.left(), own.right() + 1}) {
            if (const int len = tickLength(topMargin); len > 0) {
                marks.FillRect(QRect(x - stroke / 2, topMargin - gap - len, stroke, len),
                               kMarkColor);
            }
            if (const int len = tickLength(bottomMargin); len > 0) {
                marks.FillRect(QRect(x - stroke / 2, printed.bottom() + 1 + gap, stroke, len),
                               kMarkColor);
            }
        }
        for (const int y : {own.top(), own.bottom() + 1}) {
            if (const int len = tickLength(leftMargin); len > 0) {
                marks.FillRect(QRect(leftMargin - gap - len, y - stroke / 2, len, stroke),
                               kMarkColor);
            }
            if (const int len = tickLength(rightMargin); len > 0) {
                marks.FillRect(QRect(printed.right() + 1 + gap, y - stroke / 2, len, stroke),
                               kMarkColor);
            }
        }
    }

    // Labels: the sheet's own at the top left, bold, with its number; each
    // neighbour's in the middle of the margin on its side.
    if (m.sheetLabels) {
        const int textHeight = std::min(Mm(3.0, dpi), std::max(topMargin, 1) * 3 / 5);
        const int flags = Qt::AlignVCenter;
        const QRect topBand(printed.left(), 0, printed.width(), topMargin);
        // Clear of the cut mark and the strip band at the own area's corner.
        const QRect ownLabel(own.left() + 2 * gap, 0, own.width() / 3, topMargin);
        marks.Text(ownLabel, flags | Qt::AlignLeft,
                   QStringLiteral("%1  (%2)").arg(sheet.label).arg(sheet.page),
                   LabelFont(textHeight, true), kLabelColor, false, QColor());
        const QFont small = LabelFont(textHeight * 4 / 5, false);
        if (!above.isEmpty()) {
            marks.Text(topBand, flags | Qt::AlignHCenter, above, small, kLabelColor, false,
                       QColor());
        }
        if (!below.isEmpty()) {
            marks.Text(QRect(printed.left(), printed.bottom() + 1, printed.width(), bottomMargin),
                       flags | Qt::AlignHCenter, below, small, kLabelColor, false, QColor());
        }
        const int middle = printed.center().y() - textHeight;
        if (!left.isEmpty()) {
            marks.Text(QRect(0, middle, leftMargin, 2 * textHeight), flags | Qt::AlignHCenter, left,
                       small, kLabelColor, false, QColor());
        }
        if (!right.isEmpty()) {
            marks.Text(QRect(printed.right() + 1, middle, rightMargin, 2 * textHeight),
                       flags | Qt::AlignHCenter, right, small, kLabelColor, false, QColor());
        }
    }
    return marks;
}

} // namespace

DisplayList SheetMarks(const Sheet& sheet, const std::vector<Sheet>& wall, QSize own,
                       const PageMetrics& metrics) {
    return DrawMarks(sheet, WallRows(wall), own, metrics);
}

std::vector<DisplayList> WallSheetMarks(const std::vector<Sheet>& wall,
                                        const std::vector<QSize>& own, const PageMetrics& metrics) {
    std::vector<int> every(wall.size());
    for (std::size_t i = 0; i < wall.size(); ++i) {
        every[i] = static_cast<int>(i);
    }
    return WallSheetMarks(wall, own, metrics, every);
}

std::vector<DisplayList> WallSheetMarks(const std::vector<Sheet>& wall,
                                        const std::vector<QSize>& own, const PageMetrics& metrics,
                                        const std::vector<int>& which) {
    const WallRows rows(wall);
    std::vector<DisplayList> marks;
    marks.reserve(which.size());
    for (const int i : which) {
        const auto sheet = static_cast<std::size_t>(i);
        marks.push_back(DrawMarks(wall[sheet], rows, own[sheet], metrics));
    }
    return marks;
}

} // namespace velorin
