#pragma once

#include <velorin/platform/font_value.h>

#include <QString>

namespace velorin {

// Text widths and heights of canvas fonts, remembered per font and text, so
// that sizing thousands of boxes measures each distinct text once. The values
// are exactly those of FontTextWidth and FontTextHeight (screen pixels for a
// font whose pixels are screen pixels). User-interface thread only.
class TextMeasureCache {
public:
    static int Width(const FontValue& font, const QString& text);
    static int Height(const FontValue& font);
    // Forgets everything (for example after the font set of the system changed).
    static void Clear();
};

} // namespace velorin
