/*
 * Turns pen, brush and text calls into pixel fills, polygons and text on one of two targets. A
 * canvas is built over a painter or over a display list; where list_ is set, shapes and text are
 * recorded with the colours and font of that moment, otherwise they are drawn at once. Pen
 * position, colours and font live in the borrowed CanvasState, so they carry over to the next
 * canvas built on the same state. Lines and rectangles both end in FillPixels, so they cover the
 * same pixels on either target.
 */
#include <velorin/platform/canvas.h>

#include <velorin/platform/display_list.h>

#include <QFontMetrics>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cstdlib>

namespace velorin {

namespace {

int QtAlign(int format) {
    int flags = Qt::AlignTop;
    if (!(format & tfNoPrefix)) {
        flags |= Qt::TextShowMnemonic;
    }
    // The prefix bit is masked out first, so that tfCenter | tfNoPrefix (5) still matches
    // tfCenter; any other value aligns left.
    switch (format & ~tfNoPrefix) {
    case tfRight:
        flags |= Qt::AlignRight;
        break;
    case tfCenter:
        flags |= Qt::AlignHCenter;
        break;
    default:
        flags |= Qt::AlignLeft;
        break;
    }
    return flags;
}

} // namespace

int FontTextWidth(const FontValue& font, const QString& text) {
    return QFontMetrics(font.ToQFont()).horizontalAdvance(text);
}

// The height of one line without leading, whatever the text: line breaks in it do not count.
int FontTextHeight(const FontValue& font, const QString&) {
    const QFontMetrics fm(font.ToQFont());
    return fm.ascent() + fm.descent();
}

Canvas::Canvas(QPainter& painter, CanvasState& state) : painter_(&painter), state_(state) {}

Canvas::Canvas(DisplayList& list, CanvasState& state) : list_(&list), state_(state) {}

void Canvas::FillPixels(const QRect& rect, TColor color) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    if (list_) {
        list_->FillRect(rect, ToQColor(color));
    } else {
        painter_->fillRect(rect, ToQColor(color));
    }
}

void Canvas::MoveTo(int x, int y) {
    state_.penPos = QPoint(x, y);
}

void Canvas::LineTo(int x, int y) {
    const QPoint from = state_.penPos;
    // Moved before the early returns below, so that the next LineTo continues from here even when
    // this one draws nothing.
    state_.penPos = QPoint(x, y);
    const int w = state_.penWidth < 1 ? 1 : state_.penWidth;
    const int before = w / 2; // a wide pen is centred on the path
    if (from.y() == y) {
        if (from.x() == x) {
            return;
        }
        // the end point is excluded: [from, x) going right, (x, from] going left
        const int left = x > from.x() ? from.x() : x + 1;
        // From x = 2 to 6 this fills 2 to 5; back from 6 to 2 it fills 3 to 6. Either way the
        // starting pixel is drawn and the end pixel is left to the next segment.
        const int right = x > from.x() ? x : from.x() + 1;
        FillPixels(QRect(left, y - before, right - left, w), state_.penColor);
        return;
    }
    if (from.x() == x) {
        const int top = y > from.y() ? from.y() : y + 1;
        const int bottom = y > from.y() ? y : from.y() + 1;
        FillPixels(QRect(x - before, top, w, bottom - top), state_.penColor);
        return;
    }
    // Diagonal: Bresenham, the end point excluded.
    int x0 = from.x();
    int y0 = from.y();
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1;
    const int sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    // Each step stamps a square of the pen's width and then moves in x, in y or in both. From (0,
    // 0) to (2, 1) the stamps fall on (0, 0) and (1, 1).
    while (!(x0 == x && y0 == y)) {
        FillPixels(QRect(x0 - before, y0 - before, w, w), state_.penColor);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::FillRect(const QRect& r) {
    FillPixels(r, state_.brushColor);
}

void Canvas::FillRect(int left, int top, int right, int bottom) {
    FillPixels(QRect(left, top, right - left, bottom - top), state_.brushColor);
}

// The outline is one device pixel wide on a painter, since a Qt pen of width 0 ignores scaling;
// penWidth has no part in it.
void Canvas::Polygon(const QPolygon& points) {
    if (list_) {
        list_->Polygon(points, ToQColor(state_.penColor), ToQColor(state_.brushColor));
        return;
    }
    painter_->save();
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setPen(QPen(ToQColor(state_.penColor), 0));
    painter_->setBrush(ToQColor(state_.brushColor));
    painter_->drawPolygon(points);
    painter_->restore();
}

void Canvas::DrawText(int left, int top, int right, int bottom, const QString& text, int format) {
    const QRect rect(left, top, right - left, bottom - top);
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty()) {
        return;
    }
    const QFont font = state_.font.ToQFont();
    const int flags = QtAlign(format);
    const QColor color = ToQColor(state_.font.Color());
    const bool opaque = !state_.transparentText;
    const QColor bg = ToQColor(state_.brushColor);
    if (list_) {
        list_->Text(rect, flags, text, font, color, opaque, bg);
        return;
    }
    painter_->save();
    // Intersecting keeps a clip the caller has set; replacing it would let text out of the
    // caller's area.
    painter_->setClipRect(rect, Qt::IntersectClip);
    painter_->setFont(font);
    // Only the extent of the text gets the background, not the whole rectangle. The font must be
    // set by now, because boundingRect measures with the painter's font.
    if (opaque) {
        painter_->fillRect(painter_->boundingRect(rect, flags, text), bg);
    }
    painter_->setPen(color);
    painter_->drawText(rect, flags, text);
    painter_->restore();
}

void Canvas::TextRect(int left, int top, int right, int bottom, int x, int y, const QString& text) {
    const QRect clip(left, top, right - left, bottom - top);
    if (clip.width() <= 0 || clip.height() <= 0) {
        return;
    }
    // Unlike DrawText, this fills the whole rectangle, and does so before the text is looked at,
    // so an empty text still clears it.
    if (!state_.transparentText) {
        FillPixels(clip, state_.brushColor);
    }
    const QFont font = state_.font.ToQFont();
    const QFontMetrics fm(font);
    const QRect textRect(x, y, fm.horizontalAdvance(text) + 1, fm.ascent() + fm.descent());
    const QRect r = textRect.intersected(clip);
    if (r.isEmpty() || text.isEmpty()) {
        return;
    }
    const int flags = Qt::AlignTop | Qt::AlignLeft;
    const QColor color = ToQColor(state_.font.Color());
    // The background is already filled, so the text is recorded as not opaque and its background
    // colour is not painted.
    if (list_) {
        // Clipping to the intersection keeps the text inside the rectangle.
        list_->Text(QRect(x, y, textRect.width(), textRect.height()).intersected(clip), flags, text,
                    font, color, false, QColor());
        return;
    }
    painter_->save();
    painter_->setClipRect(clip, Qt::IntersectClip);
    painter_->setFont(font);
    painter_->setPen(color);
    painter_->drawText(textRect, flags, text);
    painter_->restore();
}

int Canvas::TextWidth(const QString& text) const {
    return FontTextWidth(state_.font, text);
}

int Canvas::TextHeight(const QString& text) const {
    return FontTextHeight(state_.font, text);
}

QSize Canvas::TextExtent(const QString& text) const {
    return QSize(TextWidth(text), TextHeight(text));
}

// Does nothing on a recording canvas, where painter_ is null. The size check also keeps the
// divisions below from dividing by zero.
void Canvas::StretchDraw(const QRect& target, const QPicture& picture, QSize pictureSize) {
    if (!painter_ || pictureSize.width() <= 0 || pictureSize.height() <= 0) {
        return;
    }
    painter_->save();
    // Moving before scaling keeps the target's corner in unscaled coordinates. A 200x100 picture
    // on a 100x50 target is then drawn at half size from that corner.
    painter_->translate(target.topLeft());
    painter_->scale(static_cast<double>(target.width()) / pictureSize.width(),
                    static_cast<double>(target.height()) / pictureSize.height());
    painter_->drawPicture(0, 0, picture);
    painter_->restore();
}

} // namespace velorin
