/*
 * Records fills, polygons and text as compact records and replays them on a painter, whole or cut
 * into pages. Records, palettes, texts and points sit in a Store that copies and cuts share;
 * beside it a list has its own shift_ and, if it is a cut, picks_, the numbers of the records it
 * shows. Reading goes through RecordAt, which hides whether the list is a cut. Appending goes
 * through Writable, which first rebuilds a store that is shared, cut or shifted, so that a new
 * command does not appear in another list.
 */
#include <velorin/platform/display_list.h>

#include <velorin/platform/area_index.h>

#include <QHashFunctions>
#include <QPainter>
#include <QPen>

#include <cmath>

#include <algorithm>

#include <unordered_map>

namespace velorin {

namespace {

// Values kept once each, found again by a key that equal values share; a
// key shared by different values is only slower, never wrong.
template <typename T> class Palette {
public:
    // Returns the number of an equal value, or adds the value. The cheapest test comes first: the
    // value found last, then the first one stored under the key, then all of them.
    template <typename Same>
    std::uint32_t Index(const T& value, std::size_t key, const Same& same) {
        // Runs of commands in one colour or font end here without a lookup; the bound check covers
        // the empty palette, where last_ is 0 but there is no value.
        if (last_ < values_.size() && same(values_[last_], value)) {
            return last_;
        }
        // Size() is the number the value gets if the key is new. A known key stays with its first
        // value: if a second value shares the key, it is appended without an entry of its own and
        // later found by the scan.
        const auto [it, inserted] = firstByKey_.try_emplace(key, Size());
        if (!inserted) {
            if (same(values_[it->second], value)) {
                return last_ = it->second;
            }
            for (std::uint32_t i = 0; i < Size(); ++i) {
                if (same(values_[i], value)) {
                    return last_ = i;
                }
            }
        }
        values_.push_back(value);
        return last_ = Size() - 1;
    }
    const T& operator[](std::uint32_t index) const { return values_[index]; }

private:
    std::uint32_t Size() const { return static_cast<std::uint32_t>(values_.size()); }

    std::vector<T> values_;
    std::unordered_map<std::size_t, std::uint32_t> firstByKey_;
    std::uint32_t last_ = 0;
};

// An append-only sequence kept in blocks of up to 4,096 values. A page
// grid records hundreds of thousands of commands; one growing array would,
// while it grows, hold its old and its new copy at once and then up to twice
// the room it needs. Only the last block grows, as an array does, so that
// the many small lists (each sheet's margin marks) stay small.
template <typename T> class BlockList {
public:
    void push_back(const T& value) {
        if (blocks_.empty() || blocks_.back().size() == kBlockSize) {
            blocks_.emplace_back();
        }
        blocks_.back().push_back(value);
        ++size_;
    }
    std::size_t size() const { return size_; }
    // Every block but the last is full, so a value's block is found by division.
    const T& operator[](std::size_t index) const {
        // Index 5000 is in block 1 at place 904.
        return blocks_[index / kBlockSize][index % kBlockSize];
    }

private:
    static constexpr std::size_t kBlockSize = 4096;
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};

bool SameColor(const QColor& a, const QColor& b) {
    return a == b;
}

// Equal components in different colour specs do not make equal colours, so the spec is mixed into
// the top bits to keep such keys apart.
std::size_t ColorKey(const QColor& c) {
    return static_cast<std::size_t>(c.rgba64()) ^ (static_cast<std::size_t>(c.spec()) << 60);
}

// Fonts that compare equal may still differ in which attributes they set
// explicitly, which decides what a painter's font leaves to the device's;
// only fonts alike in both are one.
bool SameFont(const QFont& a, const QFont& b) {
    return a == b && a.resolveMask() == b.resolveMask();
}

} // namespace

// Colours, fonts, texts and points are numbers into the Store that holds the record, so a record
// means nothing in another store and cannot be copied across as it is.
struct DisplayList::Record {
    QRect rect;                // fill or text rectangle; a polygon's bounds
    std::uint32_t color = 0;   // fill colour, polygon pen, text colour
    std::uint32_t brush = 0;   // polygon brush, text background
    std::uint32_t font = 0;    // text font
    std::uint32_t payload = 0; // text: index into texts; polygon: first point
    std::int32_t extra = 0;    // text: flags; polygon: number of points
    Command::Kind kind = Command::Kind::Fill;
    bool opaque = false;
};

// Grows only at the end: cuts refer to records by number, and records refer to the other members
// by number, so removing or reordering anything would break them.
struct DisplayList::Store {
    BlockList<Record> records;
    Palette<QColor> colors;
    Palette<QFont> fonts;
    BlockList<QString> texts;
    std::vector<QPoint> points;

    std::uint32_t Color(const QColor& c) { return colors.Index(c, ColorKey(c), SameColor); }

    void AddFill(const QRect& rect, const QColor& color) {
        Record r;
        r.kind = Command::Kind::Fill;
        r.rect = rect;
        r.color = Color(color);
        records.push_back(r);
    }

    void AddPolygon(const QPolygon& poly, const QColor& pen, const QColor& brush) {
        Record r;
        r.kind = Command::Kind::Polygon;
        // One pixel more on each side leaves room for the outline, so that a polygon whose outline
        // just touches a page or the visible area is not skipped. Points from 0 to 10 give bounds
        // from -1 to 11.
        r.rect = poly.boundingRect().adjusted(-1, -1, 1, 1);
        r.color = Color(pen);
        r.brush = Color(brush);
        // Taken before the points are appended, so that it is the place of this polygon's first
        // point.
        r.payload = static_cast<std::uint32_t>(points.size());
        r.extra = static_cast<std::int32_t>(poly.size());
        points.insert(points.end(), poly.begin(), poly.end());
        records.push_back(r);
    }

    void AddText(const QRect& rect, int flags, const QString& text, const QFont& font,
                 const QColor& color, bool opaque, const QColor& background) {
        Record r;
        r.kind = Command::Kind::Text;
        r.rect = rect;
        r.extra = flags;
        r.payload = static_cast<std::uint32_t>(texts.size());
        texts.push_back(text);
        r.font = fonts.Index(font, qHash(font), SameFont);
        r.color = Color(color);
        r.opaque = opaque;
        r.brush = Color(background);
        records.push_back(r);
    }

    QPolygon Points(const Record& r, QPoint shift) const {
        QPolygon poly(r.extra);
        for (int k = 0; k < r.extra; ++k) {
            poly[k] = points[r.payload + static_cast<std::uint32_t>(k)] + shift;
        }
        return poly;
    }
};

DisplayList::DisplayList() = default;
DisplayList::DisplayList(QSize size) : size_(size) {}
DisplayList::~DisplayList() = default;
// A copy shares the store and copies only the picks and the shift; the records are duplicated when
// one of the sharing lists is next drawn into.
DisplayList::DisplayList(const DisplayList& other) = default;
DisplayList& DisplayList::operator=(const DisplayList& other) = default;
DisplayList::DisplayList(DisplayList&& other) noexcept = default;
DisplayList& DisplayList::operator=(DisplayList&& other) noexcept = default;

// The cut_ flag decides, not whether picks_ is empty: a cut that no command reaches has no picks
// and must count 0, not all the records of the shared store.
int DisplayList::CommandCount() const {
    if (cut_) {
        return static_cast<int>(picks_.size());
    }
    return store_ ? static_cast<int>(store_->records.size()) : 0;
}

// Lets go of the store without emptying it, since other lists may still show its records. The size
// stays.
void DisplayList::Clear() {
    store_.reset();
    picks_.clear();
    cut_ = false;
    shift_ = QPoint();
}

// Expects an index from 0 up to CommandCount() - 1, which also means that there is a store.
const DisplayList::Record& DisplayList::RecordAt(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return store_->records[cut_ ? picks_[i] : i];
}

QRect DisplayList::BoundsAt(int index) const {
    return RecordAt(index).rect.translated(shift_);
}

// Unpacks a record into a command that stands on its own, in this list's coordinates. Only the
// members its kind uses are filled in: a polygon has points but no rect, a fill has no brush.
DisplayList::Command DisplayList::CommandAt(int index) const {
    const Record& r = RecordAt(index);
    Command c;
    c.kind = r.kind;
    c.bounds = r.rect.translated(shift_);
    c.color = store_->colors[r.color];
    switch (r.kind) {
    case Command::Kind::Fill:
        c.rect = c.bounds;
        break;
    case Command::Kind::Polygon:
        c.points = store_->Points(r, shift_);
        c.brush = store_->colors[r.brush];
        break;
    case Command::Kind::Text:
        c.rect = c.bounds;
        c.flags = r.extra;
        c.text = store_->texts[r.payload];
        c.font = store_->fonts[r.font];
        c.opaque = r.opaque;
        c.brush = store_->colors[r.brush];
        break;
    }
    return c;
}

// Returns a store that can be appended to. Each condition matters: an uncut list sharing the store
// would show the new record, a cut would not have it among its picks, and a shift would move it
// when drawn.
DisplayList::Store& DisplayList::Writable() {
    if (store_ && !cut_ && shift_.isNull() && store_.use_count() == 1) {
        return *store_;
    }
    // The new store is completed before it replaces the old one, because CommandAt still reads the
    // old store, picks and shift. Shifts are worked into the coordinates: with a shift of -100 a
    // fill recorded at x = 120 is stored at 20. Only values the list's own commands use come
    // along.
    auto own = std::make_shared<Store>();
    const int n = CommandCount();
    for (int i = 0; i < n; ++i) {
        const Command c = CommandAt(i);
        switch (c.kind) {
        case Command::Kind::Fill:
            own->AddFill(c.rect, c.color);
            break;
        case Command::Kind::Polygon:
            own->AddPolygon(c.points, c.color, c.brush);
            break;
        case Command::Kind::Text:
            own->AddText(c.rect, c.flags, c.text, c.font, c.color, c.opaque, c.brush);
            break;
        }
    }
    // Picks, cut and shift described the old store; left in place, they would be applied to the
    // new one a second time.
    store_ = std::move(own);
    picks_.clear();
    cut_ = false;
    shift_ = QPoint();
    return *store_;
}

// While the copy is made this list holds the store too, so Writable finds it shared and rebuilds
// it. A cut page thus ends up with its own commands alone and no longer keeps the whole recording
// in memory.
DisplayList DisplayList::Compacted() const {
    DisplayList own(*this);
    if (own.store_) {
        own.Writable();
    }
    return own;
}

// The check comes before Writable, so that a fill without area does not cost a shared list a copy
// of its store.
void DisplayList::FillRect(const QRect& rect, const QColor& color) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    Writable().AddFill(rect, color);
}

void DisplayList::Polygon(const QPolygon& points, const QColor& pen, const QColor& brush) {
    if (points.isEmpty()) {
        return;
    }
    Writable().AddPolygon(points, pen, brush);
}

void DisplayList::Text(const QRect& rect, int flags, const QString& text, const QFont& font,
                       const QColor& color, bool opaque, const QColor& background) {
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty()) {
        return;
    }
    Writable().AddText(rect, flags, text, font, color, opaque, background);
}

void DisplayList::DrawRecord(QPainter& p, const Record& r, QPoint shift, bool keepThinFills) const {
    const Store& s = *store_;
    switch (r.kind) {
    case Command::Kind::Fill: {
        const QRect rect = r.rect.translated(shift);
        if (keepThinFills) {
            // The size on the device decides, after the painter's scaling. At a scale of 0.25 a
            // fill at x = 10, 2 wide, maps to 2.5 up to 3: less than a pixel, so column 2 is
            // filled whole.
            const QRectF device = p.transform().mapRect(QRectF(rect));
            if (device.width() < 1 || device.height() < 1) {
                // At least the device pixel the area starts in, in each direction.
                const int left = int(std::floor(device.left()));
                const int top = int(std::floor(device.top()));
                const int right = std::max(left + 1, int(std::ceil(device.right())));
                const int bottom = std::max(top + 1, int(std::ceil(device.bottom())));
                p.save();
                // The rectangle is in device pixels now, so the painter must not scale it again;
                // restore brings the scaling back for the next record.
                p.resetTransform();
                // QRect takes its second corner as included, hence the minus one.
                p.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                           s.colors[r.color]);
                p.restore();
                break;
            }
        }
        p.fillRect(rect, s.colors[r.color]);
        break;
    }
    case Command::Kind::Polygon:
        // Pen and brush are not put back here; ReplayRecords saves and restores the painter around
        // the whole run.
        p.setPen(QPen(s.colors[r.color], 0));
        p.setBrush(s.colors[r.brush]);
        p.drawPolygon(s.Points(r, shift));
        break;
    case Command::Kind::Text: {
        const QRect rect = r.rect.translated(shift);
        const QString& text = s.texts[r.payload];
        // Saved for each text because clips only narrow: without the restore, the next record
        // would be clipped to this text's rectangle as well.
        p.save();
        p.setClipRect(rect, Qt::IntersectClip);
        p.setFont(s.fonts[r.font]);
        if (r.opaque) {
            const QRect extent = p.boundingRect(rect, r.extra, text);
            p.fillRect(extent, s.colors[r.brush]);
        }
        p.setPen(s.colors[r.color]);
        p.drawText(rect, r.extra, text);
        p.restore();
        break;
    }
    }
}

void DisplayList::ReplayShrunk(QPainter& painter, const QRect& visible) const {
    ReplayRecords(painter, shift_, visible, true);
}

void DisplayList::Replay(QPainter& painter, QPoint offset, const QRect& visible) const {
    ReplayRecords(painter, shift_ + offset, visible, false);
}

// The visible rectangle is in the coordinates after the shift but before the painter's own
// transform. An empty one means no limit, so everything is drawn. Records are drawn in recorded
// order, so later ones cover earlier ones.
void DisplayList::ReplayRecords(QPainter& painter, QPoint shift, const QRect& visible,
                                bool keepThinFills) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int n = CommandCount();
    for (int i = 0; i < n; ++i) {
        const Record& r = RecordAt(i);
        if (!visible.isEmpty() && !visible.intersects(r.rect.translated(shift))) {
            continue;
        }
        DrawRecord(painter, r, shift, keepThinFills);
    }
    painter.restore();
}

// Makes a page that shows the area with its top left corner at (0, 0), without copying a record.
// Commands that cross the edge are picked whole, not trimmed, so one command can be on several
// pages.
DisplayList DisplayList::Cut(const QRect& area) const {
    DisplayList page(area.size());
    page.cut_ = true;
    if (!store_) {
        return page;
    }
    page.store_ = store_;
    page.shift_ = shift_ - area.topLeft();
    // Nothing shows through an area without width or height, though Qt
    // counts a rectangle one pixel wide beside it as touching it.
    if (area.isEmpty()) {
        return page;
    }
    const int n = CommandCount();
    for (int i = 0; i < n; ++i) {
        // Tested with this list's shift, not the page's, because the area is given in this list's
        // coordinates.
        if (area.intersects(RecordAt(i).rect.translated(shift_))) {
            // Picks are record numbers in the store, so a cut of a cut looks them up: with picks 3
            // and 8, command 1 becomes pick 8, not 1.
            page.picks_.push_back(cut_ ? picks_[static_cast<std::size_t>(i)]
                                       : static_cast<std::uint32_t>(i));
        }
    }
    return page;
}

std::vector<DisplayList> DisplayList::CutAreas(const std::vector<QRect>& areas) const {
    std::vector<DisplayList> cuts;
    cuts.reserve(areas.size());
    for (const QRect& area : areas) {
        DisplayList& cut = cuts.emplace_back(area.size());
        cut.cut_ = true;
        if (store_) {
            cut.store_ = store_;
            cut.shift_ = shift_ - area.topLeft();
        }
    }

    if (!store_) {
        return cuts;
    }
    // The test of Cut decides, so that both agree.
    const AreaIndex index(areas);
    const int n = CommandCount();
    // The commands form the outer loop, so each page gets its picks in recorded order even though
    // the areas of one command are reported in no set order. An area without width or height is
    // never reported, which leaves its page empty, as in Cut.
    for (int i = 0; i < n; ++i) {
        const std::uint32_t pick =
            cut_ ? picks_[static_cast<std::size_t>(i)] : static_cast<std::uint32_t>(i);
        index.ForEachHit(RecordAt(i).rect.translated(shift_),
                         [&cuts, pick](std::uint32_t a) { cuts[a].picks_.push_back(pick); });
    }
    return cuts;
}

} // namespace velorin
