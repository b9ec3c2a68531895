#include <velorin/print/overview_sheet.h>

#include <velorin/chart/kept_sheets.h>
#include <velorin/chart/org_chart.h>

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace velorin {

OverviewSheet::OverviewSheet(TOrgChart& chart)
    : grid_(chart.RenderPageGrid(false)), sheets_(ChartSheets(chart)),
      sheetWidth_(chart.Metrics().printerPageWidth),
      sheetHeight_(chart.Metrics().printerPageHeight), dpi_(chart.Metrics().printerDpiX) {
    shown_ = QRect(QPoint(), grid_.Size());
    for (const Sheet& sheet : sheets_) {
        sheetAreas_.push_back(SheetPrinterRect(chart, sheet));
    }
    // A wall of kept boxes need not fill the page grid: the overview shows
    // the wall itself.
    if (!chart.KeptSheets().empty()) {
        shown_ = QRect();
        for (const QRect& own : sheetAreas_) {
            shown_ |= own;
        }
    }
}

void OverviewSheet::Draw(QPainter& painter, const QRect& area) const {
    if (grid_.Size().isEmpty() || shown_.isEmpty() || area.isEmpty()) {
        return;
    }
    const double scale =
        std::min(double(area.width()) / shown_.width(), double(area.height()) / shown_.height());
    painter.save();
    painter.setClipRect(area);
    painter.translate(area.left() + (area.width() - shown_.width() * scale) / 2,
                      area.top() + (area.height() - shown_.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.translate(-shown_.topLeft());
    grid_.Replay(painter);
    // Translucent, so that the chart stays legible under the labels.
    QPen pen(QColor(200, 40, 40, 170));
    const double penWidth = std::max(1.0, 0.4 / 25.4 * dpi_ / scale);
    pen.setWidthF(penWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, std::min(sheetWidth_, sheetHeight_) / 5));
    font.setBold(true);
    painter.setFont(font);
    // Each sheet's own area where the chart's drawing has it.
    for (size_t i = 0; i < sheets_.size(); ++i) {
        const QRect& own = sheetAreas_[i];
        // Inside the sheet, so that the outer edges are not clipped.
        const double inset = penWidth / 2;
        painter.drawRect(QRectF(own).adjusted(inset, inset, -inset, -inset));
        painter.drawText(own, Qt::AlignCenter, sheets_[i].label);
    }
    painter.restore();
}

} // namespace velorin
