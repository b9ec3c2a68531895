#pragma once

#include <velorin/platform/color.h>

#include <QFont>
#include <QString>

#include <functional>
#include <memory>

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

    // A chart holds several fonts a box, nearly all alike: each value is kept
    // once, shared by the fonts that have it, and never changed in place.
    const Data* data_;
    // Few fonts have a handler, and charts hold many fonts: an empty handler
    // costs a pointer, not a whole function object.
    std::unique_ptr<std::function<void()>> onChange_;
};

// Multiplies and divides with rounding half away from zero, as the platform's
// font arithmetic does.
int MulDiv(int number, int numerator, int denominator);

// The screen's logical pixels per inch (96 on the test machines).
int ScreenPixelsPerInch();

} // namespace velorin
