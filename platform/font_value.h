#pragma once

#include <velorin/platform/color.h>

#include <QFont>
#include <QString>

#include <cstdint>
#include <functional>

namespace velorin {

// A canvas font: face, height, colour and style, with a change notification.
//
// The height is stored in pixels of the font's device, the way the canvas
// fonts of the original platform store it: negative for the character height
// without internal leading (the em size), positive for the whole character
// cell. The size in points is derived from it through PixelsPerInch:
//   Size = -MulDiv(Height, 72, PixelsPerInch),  Height = -MulDiv(Size, PixelsPerInch, 72).
// Changing PixelsPerInch keeps the height; setting the size again afterwards
// gives the height for the new resolution.
class FontValue {
public:
    FontValue();
    FontValue(const FontValue& other);
    FontValue& operator=(const FontValue& other); // assigns and notifies
    ~FontValue();

    // Copies face, height, colour, style and resolution; notifies once.
    void Assign(const FontValue& other);

    QString Name() const;
    void SetName(const QString& name);
    int Size() const; // points
    void SetSize(int points);
    int Height() const; // device pixels, sign as described above
    void SetHeight(int pixels);
    int PixelsPerInch() const;
    void SetPixelsPerInch(int ppi); // does not notify and keeps the height
    TColor Color() const;
    void SetColor(TColor color);
    bool Bold() const;
    void SetBold(bool on);
    bool Italic() const;
    void SetItalic(bool on);
    bool Underline() const;
    void SetUnderline(bool on);
    bool StrikeOut() const;
    void SetStrikeOut(bool on);

    // Called after every change of face, height, size, colour, style or assignment.
    void SetOnChange(std::function<void()> handler);

    // The Qt font for drawing on a device whose pixels are the font's pixels.
    QFont ToQFont() const;

    bool SameAs(const FontValue& other) const;

private:
    struct Data;
    friend struct FontValueTable;
    // The shared copy of `data`, with one more holder counted.
    static const Data* Acquire(const Data& data);
    static const Data* Acquire(const Data* data);
    static void Release(const Data* data);

    // Makes `data` this font's value, shared with every font of that value.
    void Set(const Data& data);
    void Changed();

    // The value this font shares; see value_.
    const Data* Value() const { return reinterpret_cast<const Data*>(value_ & ~kHandled); }
    // Makes `data` the value, keeping the mark of a handler.
    void SetValue(const Data* data) {
        value_ = reinterpret_cast<std::uintptr_t>(data) | (value_ & kHandled);
    }
    bool Handled() const { return (value_ & kHandled) != 0; }

    // A chart holds several fonts a box and one for every element, nearly
    // all alike: each value is kept once, shared by the fonts that have it,
    // and never changed in place. Few fonts have a change handler; theirs
    // are kept in a table of their own, and the lowest bit of the value's
    // address (always clear: values are aligned to a pointer) marks them,
    // so that a font is the size of one pointer.
    static constexpr std::uintptr_t kHandled = 1;
    std::uintptr_t value_ = 0;
};

// Multiplies and divides with rounding half away from zero, as the platform's
// font arithmetic does.
int MulDiv(int number, int numerator, int denominator);

// The screen's logical pixels per inch (96 on the test machines).
int ScreenPixelsPerInch();

} // namespace velorin
