#pragma once

#include <velorin/platform/font_value.h>

#include <QString>

#include <functional>

namespace velorin {

// A line's font as it is measured at a zoom: its size in points scaled, so
// its pixel height changes in whole points.
FontValue ScaledMeasureFont(const FontValue& lineFont, int scaledPoints);

// Text widths and heights of canvas fonts, remembered per font and text, so
// that sizing thousands of boxes measures each distinct text once. The values
// are exactly those of FontTextWidth and FontTextHeight (screen pixels for a
// font whose pixels are screen pixels). User-interface thread only.
class TextMeasureCache {
public:
    static int Width(const FontValue& font, const QString& text);
    static int Height(const FontValue& font);
    // A text's width as measured elsewhere (by FontTextWidth, in any thread),
    // or -1 for a text it does not know.
    using WidthLookup = std::function<int(const QString&)>;
    // Width asks `lookup` first for `font`'s texts, until DropAhead. What it
    // finds there is not remembered again.
    static void HoldAhead(const FontValue& font, WidthLookup lookup);
    static void DropAhead();
    // Whether `count` more texts of `font` fit without the font's widths
    // starting afresh; Remember adds one.
    static bool HasRoom(const FontValue& font, qsizetype count);
    static void Remember(const FontValue& font, const QString& text, int width);
    // Whether `text` in `font` is among the widths Width remembered itself
    // (or was given through Remember); widths held ahead do not count.
    static bool Knows(const FontValue& font, const QString& text);
    // Whether widths measured for one build are kept for the next (true
    // unless set otherwise). A program that builds its chart once sets it
    // off before the build, and keeps only what sizing the boxes needs.
    static void KeepWidthsForNextBuild(bool keep);
    static bool KeepsWidthsForNextBuild();
    // Forgets everything (for example after the font set of the system changed).
    static void Clear();
};

} // namespace velorin
