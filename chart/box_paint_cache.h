#pragma once

#include <velorin/platform/color.h>

#include <QImage>

#include <cstddef>
#include <list>
#include <unordered_map>

class QPainter;

namespace velorin {

class TOrgBase;
class TOrgItemList;

// Everything a box's screen picture depends on: its size, its unzoomed size
// (the text is drawn at that size and stretched), the outline, band and body
// colours and the band height it was painted with, the top of its text and
// its lines (texts, fonts, alignment). Screen pixels.
struct BoxLook {
    int width = 0;
    int height = 0;
    int baseWidth = 0;
    int baseHeight = 0;
    TColor outline = 0;
    TColor header = 0;
    TColor body = 0;
    int band = 0;        // scaled band height
    int textTop = 0;     // unscaled, in the unzoomed picture
    int renderHints = 0; // of the painter it is drawn with
};

// The pictures of boxes as they were last painted on screen, so that a box
// whose look has not changed is copied instead of drawn again (drawing its
// stretched text is by far the dearest part of a repaint). A picture holds
// every pixel of its box, drawn exactly as a direct paint would draw it, and
// is used only where the painter puts it pixel for pixel (see
// PixelExactFormat). Pictures beyond the memory budget are dropped, the least
// recently used first. User-interface thread only; boxes refer to it by
// address and forget themselves when freed.
class BoxPaintCache {
public:
    static BoxPaintCache& Instance();

    bool Enabled() const { return enabled_; }
    // Off: every paint draws directly (and the cache is emptied).
    void SetEnabled(bool on);
    std::size_t Budget() const { return budget_; }
    void SetBudget(std::size_t bytes);
    std::size_t Bytes() const { return bytes_; }
    int Count() const { return static_cast<int>(entries_.size()); }

    // The box's picture if it was made from this look and these lines in
    // this format, else null. Marks it as just used.
    const QImage* Find(const TOrgBase* box, const BoxLook& look, const TOrgItemList& lines,
                       QImage::Format format);
    // Keeps `picture` as the box's picture for this look and these lines.
    void Store(const TOrgBase* box, const BoxLook& look, const TOrgItemList& lines, QImage picture);
    void Forget(const TOrgBase* box);
    void Clear();

    // The format of the raster image that `painter` draws into when it puts
    // an image there pixel for pixel (raster engine on a 32-bit image at
    // device pixel ratio 1, an integer translation only, full opacity, source
    // over); QImage::Format_Invalid when it does not.
    static QImage::Format PixelExactFormat(const QPainter& painter);

private:
    BoxPaintCache() = default;
    struct Line;
    struct Entry;
    void Evict();

    bool enabled_ = true;
    std::size_t budget_ = 64u * 1024u * 1024u;
    std::size_t bytes_ = 0;
    std::list<const TOrgBase*> recency_; // most recently used first
    std::unordered_map<const TOrgBase*, Entry*> entries_;
};

} // namespace velorin
