#include <velorin/chart/text_measure_cache.h>

#include <QFontMetrics>
#include <QHash>

#include <deque>
#include <memory>
#include <vector>

namespace velorin {

namespace {

// What decides a font's metrics: its colour does not.
struct FontKey {
    QString name;
    int height = 0;
    int pixelsPerInch = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    explicit FontKey(const FontValue& f)
        : name(f.Name()), height(f.Height()), pixelsPerInch(f.PixelsPerInch()), bold(f.Bold()),
          italic(f.Italic()), underline(f.Underline()), strikeOut(f.StrikeOut()) {}

    bool Matches(const FontValue& f) const {
        return height == f.Height() && bold == f.Bold() && italic == f.Italic() &&
               underline == f.Underline() && strikeOut == f.StrikeOut() &&
               pixelsPerInch == f.PixelsPerInch() && name == f.Name();
    }
};

struct FontEntry {
    explicit FontEntry(const FontValue& made)
        : font(made), key(made), metrics(made.ToQFont()),
          height(metrics.ascent() + metrics.descent()) {}
    // Fonts of one value share it, so the font the entry was made for is
    // recognised by that alone; fonts that differ from it in colour only
    // are found through the key.
    bool Matches(const FontValue& f) const { return font.SameAs(f) || key.Matches(f); }
    FontValue font;
    FontKey key;
    QFontMetrics metrics;
    int height;
    QHash<QString, int> widths;
    std::vector<TextMeasureCache::WidthLookup> ahead; // see HoldAhead
};

// Few fonts are in use at a time; the last one found is tried first.
constexpr size_t kMaxFonts = 64;
constexpr qsizetype kMaxTextsPerFont = 100000;

struct Store {
    std::deque<std::unique_ptr<FontEntry>> fonts;
    FontEntry* last = nullptr;
    bool keepForNextBuild = true;

    FontEntry& Find(const FontValue& font) {
        if (last && last->Matches(font)) {
            return *last;
        }
        for (const auto& entry : fonts) {
            if (entry->Matches(font)) {
                last = entry.get();
                return *last;
            }
        }
        if (fonts.size() >= kMaxFonts) {
            fonts.pop_front();
        }
        fonts.push_back(std::make_unique<FontEntry>(font));
        last = fonts.back().get();
        return *last;
    }
};

// Never freed: font metrics must not be torn down after the application's fonts.
Store& TheStore() {
    static Store* const store = new Store;
    return *store;
}

} // namespace

FontValue ScaledMeasureFont(const FontValue& lineFont, int scaledPoints) {
    // Sizing asks this for every line of every box, and the chart's lines
    // share a handful of fonts. Where the scaled value is held by no other
    // font (a line whose height counts the whole cell, say), making it anew
    // each time would enter it into the shared value table and take it out
    // again. Each thread keeps the last few it made.
    struct Scaled {
        FontValue line;
        int points;
        FontValue measure;
    };
    constexpr size_t kKept = 16;
    thread_local std::vector<Scaled> kept;
    thread_local size_t next = 0;
    for (const Scaled& s : kept) {
        if (s.points == scaledPoints && s.line.SameAs(lineFont)) {
            return s.measure;
        }
    }
    FontValue font(lineFont);
    font.SetSize(scaledPoints);
    if (kept.size() < kKept) {
        kept.push_back({lineFont, scaledPoints, font});
    } else {
        kept[next] = {lineFont, scaledPoints, font};
        next = (next + 1) % kKept;
    }
    return font;
}

int TextMeasureCache::Width(const FontValue& font, const QString& text) {
    FontEntry& entry = TheStore().Find(font);
    for (const WidthLookup& lookup : entry.ahead) {
        if (const int width = lookup(text); width >= 0) {
            return width;
        }
    }
    const auto it = entry.widths.constFind(text);
    if (it != entry.widths.constEnd()) {
        return *it;
    }
    if (entry.widths.size() >= kMaxTextsPerFont) {
        entry.widths.clear();
    }
    const int width = entry.metrics.horizontalAdvance(text);
    entry.widths.insert(text, width);
    return width;
}

void TextMeasureCache::HoldAhead(const FontValue& font, WidthLookup lookup) {
    TheStore().Find(font).ahead.push_back(std::move(lookup));
}

void TextMeasureCache::DropAhead() {
    for (const auto& entry : TheStore().fonts) {
        entry->ahead.clear();
    }
}

bool TextMeasureCache::HasRoom(const FontValue& font, qsizetype count) {
    return TheStore().Find(font).widths.size() + count < kMaxTextsPerFont;
}

void TextMeasureCache::Remember(const FontValue& font, const QString& text, int width) {
    FontEntry& entry = TheStore().Find(font);
    if (entry.widths.size() < kMaxTextsPerFont) {
        entry.widths.insert(text, width);
    }
}

bool TextMeasureCache::Knows(const FontValue& font, const QString& text) {
    return TheStore().Find(font).widths.contains(text);
}

int TextMeasureCache::Height(const FontValue& font) {
    return TheStore().Find(font).height;
}

void TextMeasureCache::KeepWidthsForNextBuild(bool keep) {
    TheStore().keepForNextBuild = keep;
}

bool TextMeasureCache::KeepsWidthsForNextBuild() {
    return TheStore().keepForNextBuild;
}

void TextMeasureCache::Clear() {
    TheStore().fonts.clear();
    TheStore().last = nullptr;
}

} // namespace velorin
