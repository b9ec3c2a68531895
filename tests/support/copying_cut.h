#pragma once

#include <velorin/platform/display_list.h>

#include <QPainter>
#include <QPen>
#include <QRect>

#include <vector>

namespace velorin {

// The plain way of keeping a page of a recorded grid, the reference for the
// pages that share the grid's store: a copy of every command that reaches the
// page, moved to the page's origin, each drawn from its own copy of the
// command's values.
namespace copying_cut {

struct Page {
    QSize size;
    std::vector<DisplayList::Command> commands;
};

inline Page Cut(const DisplayList& grid, const QRect& area) {
    Page page{area.size(), {}};
    for (const DisplayList::Command& c : grid.Commands()) {
        if (!area.intersects(c.bounds)) {
            continue;
        }
        DisplayList::Command moved = c;
        moved.bounds.translate(-area.topLeft());
        moved.rect.translate(-area.topLeft());
        moved.points.translate(-area.topLeft());
        page.commands.push_back(moved);
    }
    return page;
}

// Draws the commands with the same painter calls as DisplayList::Replay.
inline void Replay(const Page& page, QPainter& p) {
    using Kind = DisplayList::Command::Kind;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const DisplayList::Command& c : page.commands) {
        switch (c.kind) {
        case Kind::Fill:
            p.fillRect(c.rect, c.color);
            break;
        case Kind::Polygon:
            p.setPen(QPen(c.color, 0));
            p.setBrush(c.brush);
            p.drawPolygon(c.points);
            break;
        case Kind::Text:
            p.save();
            p.setClipRect(c.rect, Qt::IntersectClip);
            p.setFont(c.font);
            if (c.opaque) {
                p.fillRect(p.boundingRect(c.rect, c.flags, c.text), c.brush);
            }
            p.setPen(c.color);
            p.drawText(c.rect, c.flags, c.text);
            p.restore();
            break;
        }
    }
    p.restore();
}

} // namespace copying_cut

} // namespace velorin
