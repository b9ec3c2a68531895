#pragma once

#include <QColor>
#include <QFont>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

// A recorded drawing: a list of drawing commands in device pixels, each with
// its bounding box. It is the page picture of printing: the whole page grid is
// recorded once at printer resolution, each page keeps only the commands that
// reach it (moved to the page's own origin), and replay draws them on any
// painter whose pixels are printer pixels, a printer, a PDF page or an image.
class DisplayList {
public:
    DisplayList() = default;
    explicit DisplayList(QSize size) : size_(size) {}

    QSize Size() const { return size_; }
    void SetSize(QSize size) { size_ = size; }
    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }

    // Recording. Rectangles are in device pixels; a fill covers rect exactly.
    void FillRect(const QRect& rect, const QColor& color);
    void Polygon(const QPolygon& points, const QColor& pen, const QColor& brush);
    // Text drawn from the top of `rect` with Qt alignment flags, clipped to
    // `rect`; with `opaque` the text's own extent is first filled with
    // `background`.
    void Text(const QRect& rect, int flags, const QString& text, const QFont& font,
              const QColor& color, bool opaque, const QColor& background);

    // Draws every command moved by `offset` onto `painter`, skipping those
    // that lie wholly outside `visible` (in the painter's coordinates); an
    // empty `visible` draws everything.
    void Replay(QPainter& painter, QPoint offset = {}, const QRect& visible = {}) const;

    // A new list of `area`'s size holding the commands that reach `area`,
    // moved so that area's top-left corner becomes (0, 0).
    DisplayList Cut(const QRect& area) const;

    int CommandCount() const { return static_cast<int>(commands_.size()); }
    bool IsEmpty() const { return commands_.empty(); }
    void Clear() { commands_.clear(); }

    struct Command {
        enum class Kind { Fill, Polygon, Text };
        Kind kind = Kind::Fill;
        QRect bounds; // what the command can touch
        QRect rect;   // fill rectangle or text rectangle
        QPolygon points;
        QColor color; // fill colour, polygon pen, text colour
        QColor brush; // polygon brush, opaque text background
        bool opaque = false;
        int flags = 0;
        QString text;
        QFont font;
    };
    const std::vector<Command>& Commands() const { return commands_; }

private:
    QSize size_;
    std::vector<Command> commands_;
};
