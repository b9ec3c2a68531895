/*
 * Keeps a layer's elements, which it does not own, in attach order and finds those touching a
 * rectangle through a grid of cells; painting and hit testing both rest on that search. Elements
 * are filed in one of three places: map cells when added or moved singly, sorted arrays when a
 * DeferredIndex ends, and a plain list when very large. Query merges the three and returns
 * elements by attach serial, so later ones paint over earlier ones and win the mouse. A changed
 * PaintRect must be followed by Reindex, or queries look in the old cells.
 */
#include <velorin/platform/element_layer.h>

#include <velorin/platform/element.h>

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velorin {

namespace {

// Cells are 256 x 256 layer pixels.
constexpr int kCellShift = 8;
// An element spanning more cells than this is kept in a list of its own.
constexpr long long kMaxCells = 4096;

// Both corners are inclusive cell numbers, and the rectangle must not be empty. For x from -10 to
// 299 the cells are -1 to 1, so the width is 3; division would put -10 in cell 0.
QRect CellRange(const QRect& r) {
    // Arithmetic shifts round toward minus infinity, also for negative coordinates.
    return QRect(QPoint(r.left() >> kCellShift, r.top() >> kCellShift),
                 QPoint(r.right() >> kCellShift, r.bottom() >> kCellShift));
}

} // namespace

// Elements may outlive the layer. Clearing parent_ keeps their destructors from calling Detach on
// a layer that is gone.
ElementLayer::~ElementLayer() {
    for (Element* e : elements_) {
        if (e) {
            e->parent_ = nullptr;
            e->slot_ = -1;
            e->cells_ = QRect();
            e->oversize_ = false;
            e->inBulk_ = false;
        }
    }
}

void ElementLayer::Attach(Element* element) {
    element->parent_ = this;
    element->slot_ = static_cast<int>(elements_.size());
    // The serial is separate from the slot because Compact renumbers slots, while paint order must
    // survive it.
    element->serial_ = nextSerial_++;
    elements_.push_back(element);
    ++liveCount_;
    IndexInsert(element);
}

// The slot is blanked rather than erased, so the slot_ of every other element stays right. The
// index entry goes first, while the element still records where it is filed.
void ElementLayer::Detach(Element* element) {
    IndexRemove(element);
    if (element->slot_ >= 0 && element->slot_ < static_cast<int>(elements_.size()) &&
        elements_[static_cast<size_t>(element->slot_)] == element) {
        elements_[static_cast<size_t>(element->slot_)] = nullptr;
        --liveCount_;
    }
    if (captured_ == element) {
        captured_ = nullptr;
    }
    element->parent_ = nullptr;
    element->slot_ = -1;
    // Keep removal cheap when a whole chart is freed: compact only once most
    // slots are empty.
    if (elements_.size() > 64 && static_cast<size_t>(liveCount_) * 2 < elements_.size()) {
        // With 100 slots, the detach that leaves 49 live elements gets here, since 98 is less than
        // 100.
        Compact();
    }
}

// Scopes may nest: the first one empties the index and the last one to end rebuilds it. In
// between, inserts and removals skip the index, and because it is empty no pointer to a detached
// element can linger in it.
ElementLayer::DeferredIndex::DeferredIndex(ElementLayer& layer) : layer_(layer) {
    if (layer_.indexDeferrals_++ == 0) {
        layer_.ClearIndex();
    }
}

ElementLayer::DeferredIndex::~DeferredIndex() {
    if (--layer_.indexDeferrals_ == 0) {
        layer_.BuildBulk();
    }
}

void ElementLayer::ClearIndex() {
    cells_.clear();
    oversize_.clear();
    bulkKeys_.clear();
    bulkStart_.clear();
    bulkElements_.clear();
    for (Element* e : elements_) {
        if (e) {
            e->cells_ = QRect();
            e->oversize_ = false;
            e->inBulk_ = false;
        }
    }
}

// Files every element in three parallel arrays: sorted cell keys, the start of each cell's run,
// and the runs themselves. If cell A holds e1 and e2 and cell B holds e2, the starts are 0, 2, 3
// and the elements e1, e2, e2.
void ElementLayer::BuildBulk() {
    ClearIndex();
    // The cells of every element are counted first, so that the one array of
    // cell entries is made at its size. Sorted by cell and then by the
    // element's place in the list, the entries keep each cell's elements in
    // list order, as a stable sort by cell would, and sorting in place needs
    // no second array as large: on a large chart these arrays are the
    // largest thing the build makes at once.
    std::size_t count = 0;
    for (Element* e : elements_) {
        if (!e) {
            continue;
        }
        const QRect r = e->PaintRect();
        if (r.isEmpty()) {
            continue;
        }
        const QRect cells = CellRange(r);
        // Widened before multiplying, as the product of two cell counts can exceed an int.
        const long long spanned = static_cast<long long>(cells.width()) * cells.height();
        if (spanned > kMaxCells) {
            e->oversize_ = true;
            oversize_.push_back(e);
            continue;
        }
        e->cells_ = cells;
        e->inBulk_ = true;
        count += static_cast<std::size_t>(spanned);
    }
    struct Entry {
        std::uint64_t key;
        std::uint32_t slot;
    };
    std::vector<Entry> entries;
    entries.reserve(count);
    for (std::size_t slot = 0; slot < elements_.size(); ++slot) {
        const Element* e = elements_[slot];
        if (!e || !e->inBulk_) {
            continue;
        }
        const QRect cells = e->cells_;
        for (int cy = cells.top(); cy <= cells.bottom(); ++cy) {
            for (int cx = cells.left(); cx <= cells.right(); ++cx) {
                entries.push_back({CellKey(cx, cy), static_cast<std::uint32_t>(slot)});
            }
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.slot < b.slot;
    });
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        distinct += i == 0 || entries[i].key != entries[i - 1].key ? 1 : 0;
    }
    bulkKeys_.reserve(distinct);
    bulkStart_.reserve(distinct + 1);
    bulkElements_.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries[i].key != entries[i - 1].key) {
            bulkKeys_.push_back(entries[i].key);
            bulkStart_.push_back(static_cast<std::uint32_t>(i));
        }
        bulkElements_.push_back(elements_[entries[i].slot]);
    }
    // One extra start closes the last run, so the end of run k can be read at k + 1 for every key.
    bulkStart_.push_back(static_cast<std::uint32_t>(bulkElements_.size()));
}

// Gives the half-open range of the cell's entries in bulkElements_. An unknown key gives an empty
// range, so callers loop zero times without a special case.
std::pair<std::uint32_t, std::uint32_t> ElementLayer::BulkCell(std::uint64_t key) const {
    const auto it = std::lower_bound(bulkKeys_.begin(), bulkKeys_.end(), key);
    if (it == bulkKeys_.end() || *it != key) {
        return {0, 0};
    }
    const size_t k = static_cast<size_t>(it - bulkKeys_.begin());
    return {bulkStart_[k], bulkStart_[k + 1]};
}

// Expects an element that is not filed yet. One with an empty rectangle is left out of the index,
// so no query meets it until Reindex files it with a real size. New entries go to the map cells,
// as the bulk arrays are not extended.
void ElementLayer::IndexInsert(Element* e) {
    if (indexDeferrals_ > 0) {
        return;
    }
    const QRect r = e->PaintRect();
    if (r.isEmpty()) {
        e->cells_ = QRect();
        return;
    }
    const QRect cells = CellRange(r);
    const long long count = static_cast<long long>(cells.width()) * cells.height();
    if (count > kMaxCells) {
        e->oversize_ = true;
        e->cells_ = QRect();
        oversize_.push_back(e);
        return;
    }
    e->cells_ = cells;
    for (int cy = cells.top(); cy <= cells.bottom(); ++cy) {
        for (int cx = cells.left(); cx <= cells.right(); ++cx) {
            cells_[CellKey(cx, cy)].push_back(e);
        }
    }
}

void ElementLayer::IndexRemove(Element* e) {
    if (indexDeferrals_ > 0) {
        return;
    }
    if (e->oversize_) {
        oversize_.erase(std::find(oversize_.begin(), oversize_.end(), e));
        e->oversize_ = false;
        return;
    }
    // The recorded cells are used, not PaintRect: when Reindex calls this the element has already
    // moved, and its new rectangle would lead to the wrong cells.
    const QRect cells = e->cells_;
    if (cells.isEmpty()) {
        return;
    }
    if (e->inBulk_) {
        // Bulk entries are only blanked: the arrays keep their shape.
        for (int cy = cells.top(); cy <= cells.bottom(); ++cy) {
            for (int cx = cells.left(); cx <= cells.right(); ++cx) {
                const auto [begin, end] = BulkCell(CellKey(cx, cy));
                for (std::uint32_t i = begin; i < end; ++i) {
                    if (bulkElements_[i] == e) {
                        bulkElements_[i] = nullptr;
                    }
                }
            }
        }
        e->inBulk_ = false;
        e->cells_ = QRect();
        return;
    }
    for (int cy = cells.top(); cy <= cells.bottom(); ++cy) {
        for (int cx = cells.left(); cx <= cells.right(); ++cx) {
            auto it = cells_.find(CellKey(cx, cy));
            if (it == cells_.end()) {
                continue;
            }
            std::vector<Element*>& bucket = it->second;
            // The last entry fills the gap, which disturbs the order within the cell. That does no
            // harm because Query sorts its result by serial.
            auto pos = std::find(bucket.begin(), bucket.end(), e);
            if (pos != bucket.end()) {
                *pos = bucket.back();
                bucket.pop_back();
            }
            if (bucket.empty()) {
                // Dropping empty cells keeps cells_.size() equal to the number of filled map
                // cells, which Query uses to choose its path.
                cells_.erase(it);
            }
        }
    }
    e->cells_ = QRect();
}

// Most small moves end at the comparison below: x from 20 to 69 moved by 10 stays in cell 0. Moved
// by 200 it reaches cell 1 and is filed again; a bulk element then passes to the map cells.
void ElementLayer::Reindex(Element* e) {
    if (indexDeferrals_ > 0) {
        return;
    }
    const QRect r = e->PaintRect();
    if (!e->oversize_ && !r.isEmpty() && !e->cells_.isEmpty() && CellRange(r) == e->cells_) {
        return; // still in the same cells
    }
    IndexRemove(e);
    IndexInsert(e);
}

// Closes the gaps in place and keeps the order. The write position never passes the read position,
// so no unread pointer is overwritten. The index holds pointers, not slots, and needs no change.
void ElementLayer::Compact() {
    size_t out = 0;
    for (Element* e : elements_) {
        if (e) {
            e->slot_ = static_cast<int>(out);
            elements_[out++] = e;
        }
    }
    elements_.resize(out);
}

std::vector<Element*> ElementLayer::Elements() const {
    std::vector<Element*> live;
    live.reserve(static_cast<size_t>(liveCount_));
    for (Element* e : elements_) {
        if (e) {
            live.push_back(e);
        }
    }
    return live;
}

// Returns visible elements that intersect the area, in attach order. Hidden ones stay indexed and
// are filtered here, which is why SetVisible needs no Reindex.
std::vector<Element*> ElementLayer::Query(const QRect& area) const {
    std::vector<Element*> found;
    if (area.isEmpty()) {
        return found;
    }
    // With the index empty, the whole list is scanned; it is already in attach order, so no sort
    // is needed.
    if (indexDeferrals_ > 0) {
        for (Element* e : elements_) {
            if (e && e->Visible() && e->PaintRect().intersects(area)) {
                found.push_back(e);
            }
        }
        return found;
    }
    // An element spanning several cells is met once per cell. Stamping it with this query's number
    // lets later meetings be skipped without a set of those seen.
    const unsigned mark = ++visitMark_;
    auto consider = [&](Element* e) {
        if (e->visit_ == mark) {
            return;
        }
        e->visit_ = mark;
        if (e->Visible() && e->PaintRect().intersects(area)) {
            found.push_back(e);
        }
    };
    const QRect cells = CellRange(area);
    const long long count = static_cast<long long>(cells.width()) * cells.height();
    // The key holds cell x in its high half and y in its low half. Going through the unsigned
    // 32-bit type brings negative cells back: 0xFFFFFFFF becomes -1.
    auto cellX = [](std::uint64_t key) {
        return static_cast<int>(static_cast<std::uint32_t>(key >> 32));
    };
    auto cellY = [](std::uint64_t key) {
        return static_cast<int>(static_cast<std::uint32_t>(key & 0xFFFFFFFFu));
    };
    // This bounds the cost of huge areas: 100 by 100 cells over 300 filled ones takes 300 checks
    // instead of 10000 lookups.
    if (count > static_cast<long long>(cells_.size() + bulkKeys_.size())) {
        // A query wider than the filled cells walks the filled cells instead.
        for (const auto& [key, bucket] : cells_) {
            if (cells.contains(cellX(key), cellY(key))) {
                for (Element* e : bucket) {
                    consider(e);
                }
            }
        }
        for (size_t k = 0; k < bulkKeys_.size(); ++k) {
            if (cells.contains(cellX(bulkKeys_[k]), cellY(bulkKeys_[k]))) {
                for (std::uint32_t i = bulkStart_[k]; i < bulkStart_[k + 1]; ++i) {
                    if (Element* e = bulkElements_[i]) {
                        consider(e);
                    }
                }
            }
        }
    } else {
        for (int cy = cells.top(); cy <= cells.bottom(); ++cy) {
            for (int cx = cells.left(); cx <= cells.right(); ++cx) {
                const std::uint64_t key = CellKey(cx, cy);
                auto it = cells_.find(key);
                if (it != cells_.end()) {
                    for (Element* e : it->second) {
                        consider(e);
                    }
                }
                const auto [begin, end] = BulkCell(key);
                for (std::uint32_t i = begin; i < end; ++i) {
                    if (Element* e = bulkElements_[i]) {
                        consider(e);
                    }
                }
            }
        }
    }
    for (Element* e : oversize_) {
        consider(e);
    }
    // Cells are visited in no useful order, so the serial restores the order that painting and
    // ElementAt depend on.
    std::sort(found.begin(), found.end(),
              [](const Element* a, const Element* b) { return a->serial_ < b->serial_; });
    return found;
}

void ElementLayer::PaintElements(QPainter& painter, const QRect& exposed) const {
    if (paintingHeld_) {
        return;
    }
    for (Element* e : Query(exposed)) {
        const QRect r = e->PaintRect();
        painter.save();
        painter.translate(r.topLeft());
        // Set after the translation, so the clip is in the element's own coordinates. Intersecting
        // keeps any clip the caller has already put on the painter.
        painter.setClipRect(QRect(QPoint(0, 0), r.size()), Qt::IntersectClip);
        Canvas canvas(painter, e->CanvasData());
        e->Paint(canvas);
        painter.restore();
    }
}

// The last element found is the one painted on top. The one-pixel size matters, since an empty
// area finds nothing.
Element* ElementLayer::ElementAt(QPoint pos) const {
    const std::vector<Element*> here = Query(QRect(pos, QSize(1, 1)));
    return here.empty() ? nullptr : here.back();
}

// Requests made while updates are suspended are dropped here, not stored for later.
void ElementLayer::RequestUpdate(const QRect& rect) const {
    if (!updatesSuspended_ && onUpdate_ && !rect.isEmpty()) {
        onUpdate_(rect);
    }
}

} // namespace velorin
