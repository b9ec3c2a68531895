#pragma once

#include <QColor>

#include <cstdint>

namespace velorin {

// Colours are 24-bit RGB values packed as 0x00BBGGRR (red in the lowest byte),
// the form in which box descriptions and page settings store them.
using TColor = std::uint32_t;

constexpr TColor PackRgb(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

inline QColor ToQColor(TColor c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

inline TColor FromQColor(const QColor& c) {
    return PackRgb(c.red(), c.green(), c.blue());
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// The platform's default text colour.
constexpr TColor clWindowText = clBlack;

} // namespace velorin
