#include <velorin/platform/font_value.h>

#include <velorin/platform/font_config_paths.h>

#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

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

struct FontValue::Data {
    QString name;
    int height = 0;
    int pixelsPerInch = 0;
    TColor color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    mutable std::atomic<int> holders{0};

    Data() = default;
    Data(const Data& o)
        : name(o.name), height(o.height), pixelsPerInch(o.pixelsPerInch), color(o.color),
          bold(o.bold), italic(o.italic), underline(o.underline), strikeOut(o.strikeOut) {}

    bool operator==(const Data& o) const {
        return height == o.height && pixelsPerInch == o.pixelsPerInch && color == o.color &&
               bold == o.bold && italic == o.italic && underline == o.underline &&
               strikeOut == o.strikeOut && name == o.name;
    }
};

namespace {

struct FontDataHash {
    template <typename D> std::size_t operator()(const D* d) const {
        std::size_t h = qHash(d->name);
        for (const std::size_t v :
             {std::size_t(std::uint32_t(d->height)), std::size_t(std::uint32_t(d->pixelsPerInch)),
              std::size_t(d->color),
              std::size_t(d->bold | d->italic << 1 | d->underline << 2 | d->strikeOut << 3)}) {
            h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        }
        return h;
    }
};

struct FontDataSame {
    template <typename D> bool operator()(const D* a, const D* b) const { return *a == *b; }
};

} // namespace

// The values in use, each once. Fonts may live in any thread, and in static
// objects destroyed after this file's statics: the table is guarded and never
// destroyed.
struct FontValueTable {
    std::mutex lock;
    std::unordered_set<const FontValue::Data*, FontDataHash, FontDataSame> values;

    // `data` with `field` set to `value`.
    template <typename T>
    static FontValue::Data With(const FontValue::Data& data, T FontValue::Data::*field, T value) {
        FontValue::Data changed(data);
        changed.*field = std::move(value);
        return changed;
    }

    static FontValueTable& Instance() {
        static FontValueTable* const table = new FontValueTable;
        return *table;
    }

    // The value a new font has at a screen resolution. Each thread holds the
    // one it used last for good: fonts are made by the hundred thousand (a
    // box's every line starts as one), and each would otherwise look the
    // value up in the table, and make it anew whenever the last font holding
    // it had gone.
    static const FontValue::Data* DefaultValue(int pixelsPerInch);
};

const FontValue::Data* FontValueTable::DefaultValue(int pixelsPerInch) {
    thread_local const FontValue::Data* held = nullptr;
    if (!held || held->pixelsPerInch != pixelsPerInch) {
        FontValue::Data d;
        d.name = QStringLiteral("Arial");
        d.pixelsPerInch = pixelsPerInch;
        d.color = clWindowText;
        d.height = -MulDiv(8, d.pixelsPerInch, 72);
        const FontValue::Data* const previous = held;
        held = FontValue::Acquire(d);
        if (previous) {
            FontValue::Release(previous);
        }
    }
    return held;
}

namespace {

// The change handlers of the fonts that have one. Like the value table it is
// guarded and never destroyed.
class FontHandlers {
public:
    static FontHandlers& Instance() {
        static FontHandlers* const handlers = new FontHandlers;
        return *handlers;
    }

    void Set(const FontValue* font, std::function<void()> handler) {
        const std::lock_guard<std::mutex> guard(lock_);
        handlers_[font] = std::move(handler);
    }
    void Remove(const FontValue* font) {
        const std::lock_guard<std::mutex> guard(lock_);
        handlers_.erase(font);
    }
    std::function<void()> Find(const FontValue* font) const {
        const std::lock_guard<std::mutex> guard(lock_);
        const auto found = handlers_.find(font);
        return found == handlers_.end() ? std::function<void()>() : found->second;
    }

private:
    mutable std::mutex lock_;
    std::unordered_map<const FontValue*, std::function<void()>> handlers_;
};

} // namespace

const FontValue::Data* FontValue::Acquire(const Data& data) {
    FontValueTable& table = FontValueTable::Instance();
    const std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.values.find(&data);
    if (found != table.values.end()) {
        (*found)->holders.fetch_add(1, std::memory_order_relaxed);
        return *found;
    }
    auto value = std::make_unique<Data>(data);
    value->holders.store(1, std::memory_order_relaxed);
    table.values.insert(value.get());
    return value.release();
}

const FontValue::Data* FontValue::Acquire(const Data* data) {
    data->holders.fetch_add(1, std::memory_order_relaxed);
    return data;
}

void FontValue::Release(const Data* data) {
    // While others hold the value, one less holder is all there is to do.
    int holders = data->holders.load(std::memory_order_relaxed);
    while (holders > 1) {
        if (data->holders.compare_exchange_weak(holders, holders - 1, std::memory_order_acq_rel)) {
            return;
        }
    }
    // Maybe the last holder: only under the lock, where nobody can take the
    // value up again from the table between the count and the removal.
    FontValueTable& table = FontValueTable::Instance();
    const std::lock_guard<std::mutex> guard(table.lock);
    if (data->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        table.values.erase(data);
        delete data;
    }
}

FontValue::FontValue() {
    static_assert(alignof(Data) > kHandled, "the mark of a handler needs a free address bit");
    SetValue(Acquire(FontValueTable::DefaultValue(ScreenPixelsPerInch())));
}

// A copy has the value, not the handler.
FontValue::FontValue(const FontValue& other) {
    SetValue(Acquire(other.Value()));
}

FontValue::~FontValue() {
    if (Handled()) {
        FontHandlers::Instance().Remove(this);
    }
    Release(Value());
}

FontValue& FontValue::operator=(const FontValue& other) {
    if (this != &other) {
        Assign(other);
    }
    return *this;
}

void FontValue::Set(const Data& data) {
    const Data* previous = Value();
    if (data == *previous) {
        // The table would give back the value the font holds. Setting what a
        // font has already (a line's size at full scale, say) is common.
        return;
    }
    SetValue(Acquire(data));
    Release(previous);
}

void FontValue::Assign(const FontValue& other) {
    if (Value() != other.Value()) {
        const Data* previous = Value();
        SetValue(Acquire(other.Value()));
        Release(previous);
    }
    Changed();
}

QString FontValue::Name() const {
    return Value()->name;
}

int FontValue::Height() const {
    return Value()->height;
}

int FontValue::PixelsPerInch() const {
    return Value()->pixelsPerInch;
}

TColor FontValue::Color() const {
    return Value()->color;
}

bool FontValue::Bold() const {
    return Value()->bold;
}

bool FontValue::Italic() const {
    return Value()->italic;
}

bool FontValue::Underline() const {
    return Value()->underline;
}

bool FontValue::StrikeOut() const {
    return Value()->strikeOut;
}

void FontValue::SetName(const QString& name) {
    Set(FontValueTable::With(*Value(), &Data::name, name));
    Changed();
}

int FontValue::Size() const {
    return -MulDiv(Value()->height, 72, Value()->pixelsPerInch);
}

void FontValue::SetSize(int points) {
    Set(FontValueTable::With(*Value(), &Data::height, -MulDiv(points, Value()->pixelsPerInch, 72)));
    Changed();
}

void FontValue::SetHeight(int pixels) {
    Set(FontValueTable::With(*Value(), &Data::height, pixels));
    Changed();
}

void FontValue::SetPixelsPerInch(int ppi) {
    Set(FontValueTable::With(*Value(), &Data::pixelsPerInch, ppi));
}

void FontValue::SetColor(TColor color) {
    Set(FontValueTable::With(*Value(), &Data::color, color));
    Changed();
}

void FontValue::SetBold(bool on) {
    Set(FontValueTable::With(*Value(), &Data::bold, on));
    Changed();
}

void FontValue::SetItalic(bool on) {
    Set(FontValueTable::With(*Value(), &Data::italic, on));
    Changed();
}

void FontValue::SetUnderline(bool on) {
    Set(FontValueTable::With(*Value(), &Data::underline, on));
    Changed();
}

void FontValue::SetStrikeOut(bool on) {
    Set(FontValueTable::With(*Value(), &Data::strikeOut, on));
    Changed();
}

void FontValue::SetOnChange(std::function<void()> handler) {
    FontHandlers& handlers = FontHandlers::Instance();
    if (handler) {
        handlers.Set(this, std::move(handler));
        value_ |= kHandled;
    } else if (Handled()) {
        handlers.Remove(this);
        value_ &= ~kHandled;
    }
}

void FontValue::Changed() {
    if (!Handled()) {
        return;
    }
    // Called outside the table's lock: a handler may change fonts, its own
    // handler included.
    if (const std::function<void()> handler = FontHandlers::Instance().Find(this)) {
        handler();
    }
}

bool FontValue::SameAs(const FontValue& o) const {
    return Value() == o.Value() || *Value() == *o.Value();
}

namespace {

// Ratio of the em size to the whole character cell of a face, to turn a
// positive (cell) height into Qt's em-based pixel size. Fonts are made in any
// thread, so the ratios found are guarded.
double EmPerCell(const QFont& base) {
    static std::mutex lock;
    static QHash<QString, double> cache;
    const QString key = base.family() + (base.bold() ? QStringLiteral("|b") : QString()) +
                        (base.italic() ? QStringLiteral("|i") : QString());
    const std::lock_guard<std::mutex> guard(lock);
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
    const Data& d = *Value();
    QFont f(d.name);
    f.setBold(d.bold);
    f.setItalic(d.italic);
    f.setUnderline(d.underline);
    f.setStrikeOut(d.strikeOut);
    f.setStyleStrategy(QFont::PreferDefault);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    int pixels = 0;
    if (d.height < 0) {
        pixels = -d.height;
    } else if (d.height > 0) {
        pixels = static_cast<int>(std::lround(d.height * EmPerCell(f)));
    } else {
        // Height 0 asks for the platform's default height.
        pixels = MulDiv(8, d.pixelsPerInch, 72);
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
    for (const char* path :
         {velorin::ProjectFontConfigInstalled(), velorin::ProjectFontConfigInSourceTree()}) {
        if (QFile::exists(QString::fromUtf8(path))) {
            qputenv("FONTCONFIG_FILE", QByteArray(path));
            return;
        }
    }
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(ApplyProjectFontConfiguration)
