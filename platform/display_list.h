#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

class QPainter;

namespace velorin {

// A recorded drawing: a list of drawing commands in device pixels, each with
// its bounding box. It is the page picture of printing: the whole page grid is
// recorded once at printer resolution, each page keeps only the commands that
// reach it (moved to the page's own origin), and replay draws them on any
// painter whose pixels are printer pixels, a printer, a PDF page or an image.
//
// Storage: the commands are kept compact in a store (colours and fonts once
// each, text and polygon points in their own tables). A list cut from another
// shares its store and keeps only the indices of its commands and the shift
// to its own origin, so the pages of a large grid cost a few bytes per
// command rather than a copy of it. Copies share the store as well; recording
// into a list whose store is shared first gives it a store of its own.
class DisplayList {
public:
    DisplayList();
    explicit DisplayList(QSize size);
    ~DisplayList();
    DisplayList(const DisplayList& other);
    DisplayList& operator=(const DisplayList& other);
    DisplayList(DisplayList&& other) noexcept;
    DisplayList& operator=(DisplayList&& other) noexcept;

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

    // Replay for a reduced view of the page (a preview): every filled area
    // covers at least one device pixel across and down, the way lines one
    // printer pixel thick stay visible when a page is shown shrunk. Areas
    // that cover a pixel already are drawn as Replay draws them.
    void ReplayShrunk(QPainter& painter, const QRect& visible = {}) const;

    // A new list of `area`'s size holding the commands that reach `area`,
    // moved so that area's top-left corner becomes (0, 0); none when the
    // area is empty.
    DisplayList Cut(const QRect& area) const;

    // The cuts of any areas, in their order (the pages of a grid, sheets of
    // different widths, pages with strips of their neighbours): the same
    // lists as Cut gives for each non-empty area, found without scanning
    // every command once per area. An empty area gets an empty list.
    std::vector<DisplayList> CutAreas(const std::vector<QRect>& areas) const;

    // The same commands in a store of the list's own, holding only them: a
    // page cut from a large drawing that must outlive it keeps just its own
    // share of the drawing alive, not the whole store.
    DisplayList Compacted() const;

    int CommandCount() const;
    // What command `index` can touch, in the list's own coordinates.
    QRect BoundsAt(int index) const;
    bool IsEmpty() const { return CommandCount() == 0; }
    void Clear();

    // One command as a value, in the list's own coordinates.
    struct Command {
        enum class Kind : std::uint8_t { Fill, Polygon, Text };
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

    // The commands in drawing order, each made as a value when it is read.
    class CommandRange {
    public:
        class Iterator {
        public:
            using iterator_category = std::input_iterator_tag;
            using value_type = Command;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = Command;

            Iterator(const DisplayList* list, int index) : list_(list), index_(index) {}
            Command operator*() const { return list_->CommandAt(index_); }
            Iterator& operator++() {
                ++index_;
                return *this;
            }
            bool operator==(const Iterator& other) const { return index_ == other.index_; }
            bool operator!=(const Iterator& other) const { return index_ != other.index_; }

        private:
            const DisplayList* list_;
            int index_;
        };

        explicit CommandRange(const DisplayList& list) : list_(list) {}
        Iterator begin() const { return Iterator(&list_, 0); }
        Iterator end() const { return Iterator(&list_, size()); }
        int size() const { return list_.CommandCount(); }
        bool empty() const { return size() == 0; }
        Command operator[](int index) const { return list_.CommandAt(index); }

    private:
        const DisplayList& list_;
    };
    CommandRange Commands() const { return CommandRange(*this); }

private:
    struct Store;
    struct Record;

    Command CommandAt(int index) const;
    const Record& RecordAt(int index) const;
    // The store to record into: a new one, or the list's own copy when the
    // store is shared or the list is a cut.
    Store& Writable();
    void ReplayRecords(QPainter& painter, QPoint shift, const QRect& visible,
                       bool keepThinFills) const;
    void DrawRecord(QPainter& painter, const Record& record, QPoint shift,
                    bool keepThinFills) const;

    QSize size_;
    std::shared_ptr<Store> store_;     // null until something is recorded
    std::vector<std::uint32_t> picks_; // a cut's commands: indices into the store, in order
    bool cut_ = false;                 // whether picks_ selects the commands (else all of them)
    QPoint shift_;                     // store coordinates + shift_ = the list's coordinates
};

} // namespace velorin
