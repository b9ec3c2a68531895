#include "demo/tool_icons.h"

#include <QPainter>
#include <QPixmap>

namespace velorin {

namespace {

constexpr int kSize = 16;

QPixmap Blank() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon ToolIcons::Printer() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    // Paper going in at the top.
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    // The printer's body.
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(1, 6, 13, 6);
    p.setPen(QColor(60, 160, 60));
    p.drawPoint(12, 8);
    // The printed sheet coming out.
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 5);
    p.setPen(QColor(120, 120, 120));
    p.drawLine(6, 12, 9, 12);
    p.end();
    return QIcon(pixmap);
}

QIcon ToolIcons::PrintPreview() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    // A page with lines of text.
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(1, 0, 10, 14);
    p.setPen(QColor(150, 150, 150));
    for (int y = 3; y <= 9; y += 2) {
        p.drawLine(3, y, 8, y);
    }
    // A magnifier over its lower corner.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 150), 1.5));
    p.setBrush(QColor(200, 220, 255, 180));
    p.drawEllipse(QRectF(6.5, 6.5, 6, 6));
    p.setPen(QPen(QColor(40, 40, 40), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(15, 15));
    p.end();
    return QIcon(pixmap);
}

} // namespace velorin
