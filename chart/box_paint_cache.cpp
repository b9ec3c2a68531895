/*
 * Keeps the last painted picture of each box together with a copy of everything it was made from.
 * Find returns a picture only when look, lines and format all still match; after a miss the caller
 * can paint anew and hand the result to Store. The map owns the entries, recency_ orders the same
 * boxes by use, and bytes_ totals their pictures, so these three must change together. Evict drops
 * boxes from the old end of the list until the budget is met.
 */
#include <velorin/chart/box_paint_cache.h>

#include <velorin/chart/org_data_info.h>

#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace velorin {

// Holds copies, so that a later change to the box's own lines shows up as a difference in Find.
struct BoxPaintCache::Line {
    QString text;
    FontValue font;
    std::uint8_t alignment = 0;
};

struct BoxPaintCache::Entry {
    BoxLook look;
    std::vector<Line> lines;
    QImage picture;
    // Points at the box's node in recency_. List iterators survive splicing, so moving or erasing
    // the node needs no search.
    std::list<const TOrgBase*>::iterator place;
};

namespace {

// Has to compare every field of BoxLook; a field left out would let an outdated picture pass as
// current.
bool SameLook(const BoxLook& a, const BoxLook& b) {
    return a.width == b.width && a.height == b.height && a.baseWidth == b.baseWidth &&
           a.baseHeight == b.baseHeight && a.outline == b.outline && a.header == b.header &&
           a.body == b.body && a.band == b.band && a.textTop == b.textTop &&
           a.renderHints == b.renderHints;
}

std::size_t BytesOf(const QImage& image) {
    return static_cast<std::size_t>(image.sizeInBytes());
}

} // namespace

// Never freed: boxes of charts that outlive main() still forget themselves here.
BoxPaintCache& BoxPaintCache::Instance() {
    static BoxPaintCache* const cache = new BoxPaintCache;
    return *cache;
}

// Find and Store do not consult this flag, so callers have to ask Enabled() themselves.
void BoxPaintCache::SetEnabled(bool on) {
    enabled_ = on;
    if (!on) {
        Clear();
    }
}

void BoxPaintCache::SetBudget(std::size_t bytes) {
    budget_ = bytes;
    Evict();
}

const QImage* BoxPaintCache::Find(const TOrgBase* box, const BoxLook& look,
                                  const TOrgItemList& lines, QImage::Format format) {
    const auto it = entries_.find(box);
    if (it == entries_.end()) {
        return nullptr;
    }
    Entry& e = *it->second;
    // The cheap comparisons come before the texts and fonts. A mismatch leaves the old entry in
    // place until Store replaces it.
    if (e.picture.format() != format || !SameLook(e.look, look) ||
        static_cast<int>(e.lines.size()) != lines.LineCount()) {
        return nullptr;
    }
    for (int i = 0; i < lines.LineCount(); ++i) {
        const TItemStyle& line = *lines.Line(i);
        const Line& kept = e.lines[static_cast<std::size_t>(i)];
        if (kept.alignment != line.Alignment || kept.text != line.Text ||
            !kept.font.SameAs(line.Font)) {
            return nullptr;
        }
    }
    recency_.splice(recency_.begin(), recency_, e.place);
    // Valid only until the entry is replaced, forgotten or evicted.
    return &e.picture;
}

void BoxPaintCache::Store(const TOrgBase* box, const BoxLook& look, const TOrgItemList& lines,
                          QImage picture) {
    // emplace would keep an existing entry, so the old one is removed first, along with its share
    // of bytes_.
    Forget(box);
    auto entry = std::make_unique<Entry>();
    entry->look = look;
    entry->lines.reserve(static_cast<std::size_t>(lines.LineCount()));
    for (int i = 0; i < lines.LineCount(); ++i) {
        const TItemStyle& line = *lines.Line(i);
        entry->lines.push_back(Line{line.Text, line.Font, line.Alignment});
    }
    entry->picture = std::move(picture);
    bytes_ += BytesOf(entry->picture);
    recency_.push_front(box);
    entry->place = recency_.begin();
    // From here the map holds the raw pointer; Forget and Clear delete it.
    entries_.emplace(box, entry.release());
    // The new entry is at the front, so older ones go first. A 200 x 100 picture at 4 bytes a
    // pixel takes 80000 bytes, so the default budget holds 838 of them.
    Evict();
}

// A box without an entry is ignored, so it can be called for any box.
void BoxPaintCache::Forget(const TOrgBase* box) {
    const auto it = entries_.find(box);
    if (it == entries_.end()) {
        return;
    }
    std::unique_ptr<Entry> entry(it->second);
    bytes_ -= BytesOf(entry->picture);
    recency_.erase(entry->place);
    entries_.erase(it);
}

void BoxPaintCache::Clear() {
    for (const auto& kept : entries_) {
        delete kept.second;
    }
    entries_.clear();
    recency_.clear();
    bytes_ = 0;
}

// The most recently stored picture stays even when it alone exceeds the budget.
void BoxPaintCache::Evict() {
    while (bytes_ > budget_ && recency_.size() > 1) {
        Forget(recency_.back());
    }
}

QImage::Format BoxPaintCache::PixelExactFormat(const QPainter& painter) {
    if (!painter.isActive() || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return QImage::Format_Invalid;
    }
    const QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) {
        return QImage::Format_Invalid;
    }
    const QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image) {
        return QImage::Format_Invalid;
    }
    // The cast is valid only because devType() was checked above.
    const auto* image = static_cast<const QImage*>(device);
    if (image->devicePixelRatio() != 1.0) {
        return QImage::Format_Invalid;
    }
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) {
        return QImage::Format_Invalid;
    }
    const QTransform t = painter.deviceTransform();
    // A translation of 12.5 fails because floor gives 12; a picture placed between pixels would
    // differ from a direct paint.
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy())) {
        return QImage::Format_Invalid;
    }
    return format;
}

} // namespace velorin
