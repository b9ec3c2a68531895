#pragma once

#include <velorin/platform/display_list.h>

#include <QRect>

namespace velorin {

// What a page picture draws besides its background fill (a fill covering the
// whole page), in printer pixels of the page.
namespace page_ink {

inline bool IsBackground(const DisplayList& page, const DisplayList::Command& c) {
    return c.kind == DisplayList::Command::Kind::Fill &&
           c.rect.contains(QRect(QPoint(0, 0), page.Size()));
}

// The bounding box of the drawing; empty when there is none.
inline QRect Bounds(const DisplayList& page) {
    QRect ink;
    for (const DisplayList::Command& c : page.Commands()) {
        if (!IsBackground(page, c)) {
            ink |= c.bounds;
        }
    }
    return ink;
}

inline int Commands(const DisplayList& page) {
    int n = 0;
    for (const DisplayList::Command& c : page.Commands()) {
        n += IsBackground(page, c) ? 0 : 1;
    }
    return n;
}

} // namespace page_ink

} // namespace velorin
