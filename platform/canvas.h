#pragma once

#include <velorin/platform/color.h>
#include <velorin/platform/font_value.h>

#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QPicture;

namespace velorin {

class DisplayList;

// The drawing state that persists on an element (or on a recording) between
// paints: pen, brush, font, text background mode and the current pen position.
struct CanvasState {
    TColor penColor = clBlack;
    int penWidth = 1;
    TColor brushColor = clWhite;
    bool transparentText = false;
    FontValue font;
    QPoint penPos;
};

// Formats of the draw-text-in-rectangle operation: one horizontal
// alignment, and tfNoPrefix to draw '&' as itself (text that comes from
// data, where an ampersand is part of a name, not a mnemonic prefix).
enum TextFormat : int { tfLeft = 0, tfCenter = 1, tfRight = 2, tfNoPrefix = 4 };

// Drawing with the semantics the chart's elements rely on, over a QPainter
// (screen, image, picture) or a DisplayList (page rendering):
// - line-to draws from the pen position up to, not including, the end point;
// - FillRect(l, t, r, b) covers x = l .. r-1 and y = t .. b-1 in the brush colour;
// - polygons are outlined with the pen and filled with the brush;
// - text in a rectangle starts at its top, is aligned horizontally, clipped,
//   not wrapped, honours line breaks and shows '&' as a mnemonic prefix
//   (unless told tfNoPrefix), over the brush colour unless the background
//   mode is transparent.
// Coordinates are device pixels of the target (after any translation the
// painter carries). The state object is borrowed and outlives the canvas.
class Canvas {
public:
    Canvas(QPainter& painter, CanvasState& state);
    Canvas(DisplayList& list, CanvasState& state);

    CanvasState& State() { return state_; }

    TColor PenColor() const { return state_.penColor; }
    void SetPenColor(TColor c) { state_.penColor = c; }
    int PenWidth() const { return state_.penWidth; }
    void SetPenWidth(int w) { state_.penWidth = w; }
    TColor BrushColor() const { return state_.brushColor; }
    void SetBrushColor(TColor c) { state_.brushColor = c; }
    FontValue& Font() { return state_.font; }
    bool TransparentText() const { return state_.transparentText; }
    void SetTransparentText(bool on) { state_.transparentText = on; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void FillRect(const QRect& ltrb_as_rect); // QRect(left, top, right-left, bottom-top)
    void FillRect(int left, int top, int right, int bottom);
    void Polygon(const QPolygon& points);
    void DrawText(int left, int top, int right, int bottom, const QString& text, int format);
    // Text at (x, y), clipped to the rectangle, whose background is filled in
    // the brush colour (unless transparent).
    void TextRect(int left, int top, int right, int bottom, int x, int y, const QString& text);

    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    QSize TextExtent(const QString& text) const;

    // Draws a recorded picture stretched over the rectangle (painter targets only).
    void StretchDraw(const QRect& target, const QPicture& picture, QSize pictureSize);

    bool IsRecording() const { return list_ != nullptr; }
    // The painter under a painter canvas (null for a recording canvas), for
    // drawing that the canvas does not offer.
    QPainter* Painter() const { return painter_; }

private:
    void FillPixels(const QRect& rect, TColor color);

    QPainter* painter_ = nullptr;
    DisplayList* list_ = nullptr;
    CanvasState& state_;
};

// Text metrics of a font value on a device whose pixels are the font's pixels.
int FontTextWidth(const FontValue& font, const QString& text);
int FontTextHeight(const FontValue& font, const QString& text);

} // namespace velorin
