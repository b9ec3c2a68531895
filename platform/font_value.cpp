#include <velorin/platform/font_value.h>

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace velorin {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    const long long product = static_cast<long long>(number) * numerator;
    long long q = product / denominator;
    const long long r = product % denominator;
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(denominator))) {
        q += ((product < 0) != (denominator < 0)) ? -1 : 1;
    }
    return static_cast<int>(q);
}

int ScreenPixelsPerInch() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return qRound(screen->logicalDotsPerInch());
    }
    return 96;
}

FontValue::FontValue()
    : name_(QStringLiteral("Arial")), pixelsPerInch_(ScreenPixelsPerInch()), color_(clWindowText) {
    height_ = -MulDiv(8, pixelsPerInch_, 72);
}

FontValue::FontValue(const FontValue& other)
    : name_(other.name_), height_(other.height_), pixelsPerInch_(other.pixelsPerInch_),
      color_(other.color_), bold_(other.bold_), italic_(other.italic_),
      underline_(other.underline_), strikeOut_(other.strikeOut_) {}

FontValue& FontValue::operator=(const FontValue& other) {
    if (this != &other) {
        Assign(other);
    }
    return *this;
}

void FontValue::Assign(const FontValue& other) {
    name_ = other.name_;
    height_ = other.height_;
    pixelsPerInch_ = other.pixelsPerInch_;
    color_ = other.color_;
    bold_ = other.bold_;
    italic_ = other.italic_;
    underline_ = other.underline_;
    strikeOut_ = other.strikeOut_;
    Changed();
}

void FontValue::SetName(const QString& name) {
    name_ = name;
    Changed();
}

int FontValue::Size() const {
    return -MulDiv(height_, 72, pixelsPerInch_);
}

void FontValue::SetSize(int points) {
    height_ = -MulDiv(points, pixelsPerInch_, 72);
    Changed();
}

void FontValue::SetHeight(int pixels) {
    height_ = pixels;
    Changed();
}

void FontValue::SetPixelsPerInch(int ppi) {
    pixelsPerInch_ = ppi;
}

void FontValue::SetColor(TColor color) {
    color_ = color;
    Changed();
}

void FontValue::SetBold(bool on) {
    bold_ = on;
    Changed();
}

void FontValue::SetItalic(bool on) {
    italic_ = on;
    Changed();
}

void FontValue::SetUnderline(bool on) {
    underline_ = on;
    Changed();
}

void FontValue::SetStrikeOut(bool on) {
    strikeOut_ = on;
    Changed();
}

void FontValue::SetOnChange(std::function<void()> handler) {
    onChange_ = handler ? std::make_unique<std::function<void()>>(std::move(handler)) : nullptr;
}

void FontValue::Changed() {
    if (onChange_) {
        (*onChange_)();
    }
}

bool FontValue::SameAs(const FontValue& o) const {
    return name_ == o.name_ && height_ == o.height_ && pixelsPerInch_ == o.pixelsPerInch_ &&
           color_ == o.color_ && bold_ == o.bold_ && italic_ == o.italic_ &&
           underline_ == o.underline_ && strikeOut_ == o.strikeOut_;
}

namespace {

// Ratio of the em size to the whole character cell of a face, to turn a
// positive (cell) height into Qt's em-based pixel size.
double EmPerCell(const QFont& base) {
    static QHash<QString, double> cache;
    const QString key = base.family() + (base.bold() ? QStringLiteral("|b") : QString()) +
                        (base.italic() ? QStringLiteral("|i") : QString());
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        return *it;
    }
    QFont probe(base);
    probe.setPixelSize(1000);
    const QFontMetricsF fm(probe);
    const double cell = fm.ascent() + fm.descent();
    const double ratio = cell > 0 ? 1000.0 / cell : 1.0;
    cache.insert(key, ratio);
    return ratio;
}

} // namespace

QFont FontValue::ToQFont() const {
    QFont f(name_);
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setUnderline(underline_);
    f.setStrikeOut(strikeOut_);
    f.setStyleStrategy(QFont::PreferDefault);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    int pixels = 0;
    if (height_ < 0) {
        pixels = -height_;
    } else if (height_ > 0) {
        pixels = static_cast<int>(std::lround(height_ * EmPerCell(f)));
    } else {
        // Height 0 asks for the platform's default height.
        pixels = MulDiv(8, pixelsPerInch_, 72);
    }
    f.setPixelSize(pixels < 1 ? 1 : pixels);
    return f;
}

} // namespace velorin

namespace {

// The faces the chart names ("Arial", "굴림", "돋움") resolve through the
// project's font configuration to the same files on every machine, so text
// measures the same in every program that shows a chart. It is applied as
// the application starts, before any font is looked up, unless the program
// chose a configuration of its own.
void ApplyProjectFontConfiguration() {
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE")) {
        return;
    }
    for (const char* path : {VELORIN_FONTCONFIG_INSTALLED, VELORIN_FONTCONFIG_SOURCE}) {
        if (QFile::exists(QString::fromUtf8(path))) {
            qputenv("FONTCONFIG_FILE", QByteArray(path));
            return;
        }
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ApplyProjectFontConfiguration)
