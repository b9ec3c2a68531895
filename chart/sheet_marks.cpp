#include <velorin/chart/sheet_marks.h>

#include <velorin/chart/page_metrics.h>

#include <QFont>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace velorin {

namespace {

const QColor kMarkColor(0, 0, 0);
const QColor kStripColor(190, 190, 190);
const QColor kLabelColor(60, 60, 60);

int Mm(double mm, int dpi) {
    return static_cast<int>(std::lround(mm / 25.4 * dpi));
}

// The labels of the sheets of row `row` that share some of `sheet`'s width;
// empty when there are none.
QString LabelsAcross(const std::vector<Sheet>& wall, const Sheet& sheet, int row) {
    QStringList labels;
    for (const Sheet& other : wall) {
        if (other.row == row && other.area.left() < sheet.area.right() + 1 &&
            sheet.area.left() < other.area.right() + 1) {
            labels << other.label;
        }
    }
    return labels.join(QLatin1Char(' '));
}

// The label of the sheet at `column` of `sheet`'s row; empty off the wall.
QString LabelBeside(const std::vector<Sheet>& wall, const Sheet& sheet, int column) {
    for (const Sheet& other : wall) {
        if (other.row == sheet.row && other.column == column) {
            return other.label;
        }
    }
    return QString();
}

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

DisplayList SheetMarks(const Sheet& sheet, const std::vector<Sheet>& wall, QSize ownSize,
                       const PageMetrics& m) {
    DisplayList marks(QSize(m.paperWidth, m.paperHeight));
    if (!WantsSheetMarks(m)) {
        return marks;
    }
    const int dpi = m.printerDpiX;
    // The sheet's own area and the printed area around it (own area and the
    // strips repeated from its neighbours), on the paper.
    const QRect own(QPoint(m.paperLeft, m.paperTop), ownSize);
    const QString above = LabelsAcross(wall, sheet, sheet.row - 1);
    const QString below = LabelsAcross(wall, sheet, sheet.row + 1);
    const QString left = LabelBeside(wall, sheet, sheet.column - 1);
    const QString right = LabelBeside(wall, sheet, sheet.column + 1);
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

} // namespace velorin
