#include "platform/display_list.h"

#include <QFontMetrics>
#include <QPainter>

void DisplayList::FillRect(const QRect& rect, const QColor& color) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    Command c;
    c.kind = Command::Kind::Fill;
    c.bounds = rect;
    c.rect = rect;
    c.color = color;
    commands_.push_back(std::move(c));
}

void DisplayList::Polygon(const QPolygon& points, const QColor& pen, const QColor& brush) {
    if (points.isEmpty()) {
        return;
    }
    Command c;
    c.kind = Command::Kind::Polygon;
    c.bounds = points.boundingRect().adjusted(-1, -1, 1, 1);
    c.points = points;
    c.color = pen;
    c.brush = brush;
    commands_.push_back(std::move(c));
}

void DisplayList::Text(const QRect& rect, int flags, const QString& text, const QFont& font,
                       const QColor& color, bool opaque, const QColor& background) {
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty()) {
        return;
    }
    Command c;
    c.kind = Command::Kind::Text;
    c.bounds = rect;
    c.rect = rect;
    c.flags = flags;
    c.text = text;
    c.font = font;
    c.color = color;
    c.opaque = opaque;
    c.brush = background;
    commands_.push_back(std::move(c));
}

namespace {

void DrawCommand(QPainter& p, const DisplayList::Command& c, QPoint offset) {
    switch (c.kind) {
    case DisplayList::Command::Kind::Fill:
        p.fillRect(c.rect.translated(offset), c.color);
        break;
    case DisplayList::Command::Kind::Polygon:
        p.setPen(QPen(c.color, 0));
        p.setBrush(c.brush);
        p.drawPolygon(c.points.translated(offset));
        break;
    case DisplayList::Command::Kind::Text: {
        const QRect r = c.rect.translated(offset);
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        p.setFont(c.font);
        if (c.opaque) {
            const QRect extent = p.boundingRect(r, c.flags, c.text);
            p.fillRect(extent, c.brush);
        }
        p.setPen(c.color);
        p.drawText(r, c.flags, c.text);
        p.restore();
        break;
    }
    }
}

} // namespace

void DisplayList::Replay(QPainter& painter, QPoint offset, const QRect& visible) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Command& c : commands_) {
        if (!visible.isEmpty() && !visible.intersects(c.bounds.translated(offset))) {
            continue;
        }
        DrawCommand(painter, c, offset);
    }
    painter.restore();
}

DisplayList DisplayList::Cut(const QRect& area) const {
    DisplayList page(area.size());
    const QPoint shift = -area.topLeft();
    for (const Command& c : commands_) {
        if (!area.intersects(c.bounds)) {
            continue;
        }
        Command moved = c;
        moved.bounds.translate(shift);
        moved.rect.translate(shift);
        moved.points.translate(shift);
        page.commands_.push_back(std::move(moved));
    }
    return page;
}
