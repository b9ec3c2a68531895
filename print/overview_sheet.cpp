#include <velorin/print/overview_sheet.h>

#include <velorin/chart/org_chart.h>

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace velorin {

OverviewSheet::OverviewSheet(TOrgChart& chart)
    : grid_(chart.RenderPageGrid(false)), sheets_(ChartSheets(chart)),
      sheetWidth_(chart.Metrics().printerPageWidth),
      sheetHeight_(chart.Metrics().printerPageHeight), dpi_(chart.Metrics().printerDpiX) {}

void OverviewSheet::Draw(QPainter& painter, const QRect& area) const {
    if (grid_.Size().isEmpty() || area.isEmpty()) {
        return;
    }
    const double scale =
        std::min(double(area.width()) / grid_.Width(), double(area.height()) / grid_.Height());
    painter.save();
    painter.setClipRect(area);
    painter.translate(area.left() + (area.width() - grid_.Width() * scale) / 2,
                      area.top() + (area.height() - grid_.Height() * scale) / 2);
    painter.scale(scale, scale);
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
    // Each sheet's own area at its column and row of the grid.
    for (const Sheet& sheet : sheets_) {
        const QRect own(sheet.column * sheetWidth_, sheet.row * sheetHeight_, sheetWidth_,
                        sheetHeight_);
        // Inside the sheet, so that the outer edges are not clipped.
        const double inset = penWidth / 2;
        painter.drawRect(QRectF(own).adjusted(inset, inset, -inset, -inset));
        painter.drawText(own, Qt::AlignCenter, sheet.label);
    }
    painter.restore();
}

} // namespace velorin
