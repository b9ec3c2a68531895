/*
 * Turns a laid-out chart into JSON text and sends it to a QIODevice. WriteLayoutJson puts a
 * JsonWriter over the device, and WriteDump walks the chart through it: zoom and page values
 * first, then boxes, line groups, labels and sheets, with WriteBox and WriteGroup making the
 * nested records. The appending calls return the writer, so a record is a chain of calls in the
 * order of its text. Commas and brackets are placed by the walking code; the writer checks no
 * nesting. LayoutDumpJson runs the same path into memory.
 */
#include <velorin/chart/layout_dump.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/sheets.h>

#include <QBuffer>
#include <QIODevice>
#include <QLocale>
#include <QString>

#include <charconv>
#include <iterator>
#include <string>
#include <utility>

namespace velorin {

namespace {

// Writes the JSON text, in UTF-8, with a fixed key order and fixed number
// formatting. The text goes out to the device in pieces as it grows, so a
// large chart's dump is never held whole; a failed write is remembered and
// stops further writes. A piece is a plain string: a dump is many short
// appends, and each costs a few instructions there.
class JsonWriter {
public:
    // The writer keeps only a reference, so the device must outlive it and already be open for
    // writing.
    explicit JsonWriter(QIODevice& device) : device_(device) { out_.reserve(kPieceBytes); }

    // Sends what is left to the device; false when any write failed.
    bool Finish() {
        // The last piece is usually shorter than kPieceBytes, so no MaybeFlush call has sent it;
        // without this flush the text would end early.
        Flush();
        return ok_;
    }
    // Called between records. The buffer goes out only once it has reached kPieceBytes, so it can
    // grow past that by whatever was appended since the last call.
    void MaybeFlush() {
        if (out_.size() >= kPieceBytes) {
            Flush();
        }
    }

    // Appends the text as it stands, without quotes or escapes, so it must already be valid JSON.
    // Key does not escape its argument either.
    JsonWriter& Raw(const char* text) {
        out_.append(text);
        return *this;
    }
    JsonWriter& Key(const char* key) {
        out_.append(1, '"').append(key).append("\": ");
        return *this;
    }
    JsonWriter& Int(int value) {
        // Room for the longest 32-bit int: -2147483648 has 11 characters, so to_chars cannot run
        // out of space and its error code needs no check.
        char digits[16];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
        out_.append(digits, static_cast<size_t>(written.ptr - digits));
        return *this;
    }
    JsonWriter& Bool(bool value) { return Raw(value ? "true" : "false"); }
    // Shortest text that reads back to the same double, always with a
    // fraction or an exponent so that it reads as a real number.
    JsonWriter& Real(double value) {
        QByteArray text = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
        // The general format drops a zero fraction: 1.0 arrives as "1" and leaves as "1.0", while
        // 0.75 and 1e+20 pass unchanged.
        if (!text.contains('.') && !text.contains('e')) {
            text.append(".0");
        }
        out_.append(text.constData(), static_cast<size_t>(text.size()));
        return *this;
    }
    JsonWriter& String(const QString& text) {
        const qsizetype n = text.size();
        // Most texts are short and need no escapes: their UTF-8 goes into a
        // buffer on the stack and out in one append, where appending byte
        // by byte checked the string's room for every byte.
        if (n <= kShortText) {
            // Surrogates leave the short way, so one unit takes at most three bytes; the extra two
            // are for the quotes: 3 * 128 + 2 = 386.
            char buffer[3 * kShortText + 2];
            char* end = buffer;
            *end++ = '"';
            const QChar* units = text.constData();
            for (qsizetype i = 0; i < n; ++i) {
                const char16_t u = units[i].unicode();
                // Nothing has gone to out_ yet, so giving up halfway leaves no trace: the loop
                // further down starts again from the first unit.
                if (u < 0x20 || u == '"' || u == '\\' || QChar::isSurrogate(u)) {
                    end = nullptr; // escapes and surrogates: the general way
                    break;
                }
                end = EncodeUtf8(u, end);
            }
            if (end) {
                *end++ = '"';
                out_.append(buffer, static_cast<size_t>(end - buffer));
                return *this;
            }
        }
        out_.push_back('"');
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            // The bounds test comes before text.at(i + 1), as a high half can be the last unit. A
            // pair becomes one code point and ++i steps over its low half: d83d de00 gives
            // U+1F600, four bytes.
            if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                AppendUtf8(QChar::surrogateToUcs4(c, text.at(++i)));
            } else if (u == '"' || u == '\\') {
                out_.push_back('\\');
                out_.push_back(static_cast<char>(u));
            } else if (u == '\n') {
                out_.append("\\n");
            } else if (u == '\r') {
                out_.append("\\r");
            } else if (u == '\t') {
                out_.append("\\t");
            } else if (u < 0x20 || c.isSurrogate()) {
                // Other control characters, and halves of surrogate pairs
                // that stand alone, which UTF-8 cannot carry.
                static const char kHex[] = "0123456789abcdef";
                out_.append("\\u");
                for (int shift = 12; shift >= 0; shift -= 4) {
                    out_.push_back(kHex[(u >> shift) & 0xf]);
                }
            } else {
                AppendUtf8(u);
            }
        }
        out_.push_back('"');
        return *this;
    }
    // Adds four members to an object the caller has opened; the caller also places the commas
    // around them and the closing brace.
    JsonWriter& Geometry(int left, int top, int width, int height) {
        Key("left").Int(left).Raw(", ").Key("top").Int(top).Raw(", ");
        return Key("width").Int(width).Raw(", ").Key("height").Int(height);
    }

private:
    static constexpr size_t kPieceBytes = 256 * 1024;
    // Texts of up to this many UTF-16 units take the short way in String.
    static constexpr qsizetype kShortText = 128;

    // Writes `code` as UTF-8 at `out` (one to four bytes); returns the end.
    static char* EncodeUtf8(char32_t code, char* out) {
        // The lead byte tells the length and each later byte carries six bits: U+00E9 takes the
        // second branch and gives c3 a9.
        if (code < 0x80) {
            *out++ = static_cast<char>(code);
        } else if (code < 0x800) {
            *out++ = static_cast<char>(0xc0 | (code >> 6));
            *out++ = static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            *out++ = static_cast<char>(0xe0 | (code >> 12));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            *out++ = static_cast<char>(0x80 | (code & 0x3f));
        } else {
            *out++ = static_cast<char>(0xf0 | (code >> 18));
            *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            *out++ = static_cast<char>(0x80 | (code & 0x3f));
        }
        return out;
    }
    void AppendUtf8(char32_t code) {
        char bytes[4];
        out_.append(bytes, static_cast<size_t>(EncodeUtf8(code, bytes) - bytes));
    }
    void Flush() {
        if (!out_.empty()) {
            const auto size = static_cast<qint64>(out_.size());
            // A short write counts as a failure. ok_ is tested first, so after one failure the
            // device is not called again; the buffer is still emptied, which keeps memory bounded.
            ok_ = ok_ && device_.write(out_.data(), size) == size;
            out_.clear(); // keeps the room for the next piece
        }
    }

    QIODevice& device_;
    std::string out_;
    bool ok_ = true;
};

const char* DirectionName(TLineDirection direction) {
    switch (direction) {
    case drLeftRight:
        return "drLeftRight";
    case drUpDown:
        return "drUpDown";
    case drTopLeftBottomRight:
        return "drTopLeftBottomRight";
    case drTopRightBottomLeft:
        return "drTopRightBottomLeft";
    }
    // Reached only by a value outside the four enumerators; it is written as horizontal.
    return "drLeftRight";
}

// Writes one box as an object, without the comma before it, which WriteDump adds. The parent is
// named by its code, and a box without a parent gets null.
void WriteBox(JsonWriter& w, const TOrgBase& box) {
    const TOrgBaseDataInfo& info = box.DataInfo();
    w.Raw("  {").Key("code").String(info.GetCode()).Raw(", ").Key("parent");
    if (box.ParentBox()) {
        w.String(box.ParentBox()->DataInfo().GetCode());
    } else {
        w.Raw("null");
    }
    w.Raw(", ").Key("side").Bool(info.SideBox()).Raw(", ").Key("visible").Bool(box.Visible());
    w.Raw(", ").Geometry(box.Left(), box.Top(), box.Width(), box.Height());
    w.Raw(", ").Key("lines").Raw("[");
    const TOrgItemList& items = info.ContentInfo().Items;
    for (int i = 0; i < items.LineCount(); ++i) {
        w.Raw(i ? ", " : "").String(items.LineText(i));
    }
    w.Raw("]}");
}

void WriteGroup(JsonWriter& w, const TOrgLineGroup& group) {
    w.Raw("  {").Key("members").Raw("[");
    const TOrgList& members = group.Members();
    bool first = true;
    // Main members come first, then side members. The pointers let one loop walk both lists in
    // place, and `first` spans the two, so a group with side members only still starts without a
    // comma.
    for (const auto& list : {&members.MainList(), &members.SideList()}) {
        for (const auto& entry : *list) {
            w.Raw(first ? "" : ", ").String(entry.second->DataInfo().GetCode());
            first = false;
        }
    }
    w.Raw("], ").Key("lines").Raw("[");
    for (int i = 0; i < group.LineCount(); ++i) {
        const TOrgLine& line = *group.LineAt(i);
        w.Raw(i ? ",\n    {" : "\n    {").Key("role").String(group.LineName(i));
        w.Raw(", ").Key("kind").String(line.LineKind);
        w.Raw(", ").Key("direction").Raw("\"").Raw(DirectionName(line.Direction())).Raw("\"");
        w.Raw(", ").Geometry(line.Left(), line.Top(), line.Width(), line.Height());
        w.Raw(", ").Key("tag").Int(line.Tag()).Raw(", ").Key("visible").Bool(line.Visible());
        w.Raw("}");
    }
    w.Raw("]}");
}

// Writes the top-level object with its keys in a fixed order. A null `printedSheets` means all
// sheets, while an empty vector means none.
void WriteDump(JsonWriter& w, const TOrgChart& chart, const std::vector<int>* printedSheets) {
    const TPageControl& page = chart.PageControl();
    const PageMetrics& metrics = chart.Metrics();
    w.Raw("{").Key("zoomPercent").Int(chart.ZoomPercent).Raw(", ");
    w.Key("zoomScale").Real(chart.ZoomScale).Raw(",\n ");
    w.Key("page").Raw("{").Key("widthPx").Int(metrics.pageWidthPx);
    w.Raw(", ").Key("heightPx").Int(metrics.pageHeightPx);
    w.Raw(", ").Key("colPages").Int(page.ColPages());
    w.Raw(", ").Key("rowPages").Int(page.RowPages());
    w.Raw(", ").Key("beginColPage").Int(page.BeginColPage());
    w.Raw(", ").Key("beginRowPage").Int(page.BeginRowPage());
    w.Raw(", ").Key("outline").Bool(page.PageOutLine()).Raw("},\n ");
    w.Key("panelOffset").Raw("[").Int(chart.PanelOffsetX()).Raw(", ").Int(chart.PanelOffsetY());
    w.Raw("], ").Key("chartOrigin").Raw("[").Int(chart.ChartOriginX()).Raw(", ");
    w.Int(chart.ChartOriginY()).Raw("],\n ");

    w.Key("boxes").Raw("[");
    bool first = true;
    const TOrgList& boxes = chart.Boxes();
    // Each main entry is followed directly by its side children. Those need no `first` test, since
    // their box already stands before them: box A with side box B gives A, comma, B.
    for (int i = 0; i < boxes.MainCount(); ++i) {
        const TOrgBase* box = boxes.MainItem(i);
        w.Raw(first ? "\n" : ",\n");
        first = false;
        WriteBox(w, *box);
        w.MaybeFlush();
        const TOrgList& children = box->Children();
        for (int s = 0; s < children.SideCount(); ++s) {
            w.Raw(",\n");
            WriteBox(w, *children.SideItem(s));
        }
    }
    w.Raw("],\n ").Key("groups").Raw("[");
    const TOrgLineGroupList& groups = chart.LineGroups();
    for (int g = 0; g < groups.GroupCount(); ++g) {
        w.Raw(g ? ",\n" : "\n");
        WriteGroup(w, *groups.GroupAt(g));
        w.MaybeFlush();
    }
    w.Raw("],\n ").Key("labels").Raw("[");
    const TOrgTextsInfo& labels = chart.TextsInfo();
    for (int t = 0; t < labels.TextCount(); ++t) {
        const TOrgLabel& label = *labels.TextAt(t);
        w.Raw(t ? ",\n  {" : "\n  {").Key("caption").String(label.Caption()).Raw(", ");
        w.Geometry(label.Left(), label.Top(), label.Width(), label.Height()).Raw("}");
        w.MaybeFlush();
    }
    w.Raw("],\n ").Key("sheets").Raw("[");
    const std::vector<Sheet> sheets = ChartSheets(chart);
    // Declared outside the `if` because printedSheets may point at it until the loop below ends.
    std::vector<int> all;
    if (!printedSheets) {
        for (size_t i = 0; i < sheets.size(); ++i) {
            all.push_back(static_cast<int>(i));
        }
        printedSheets = &all;
    }
    bool firstSheet = true;
    // Follows the caller's order and writes an index twice if it is given twice. Indices outside
    // the list are skipped: with three sheets, {2, 7, 0} gives the third sheet and then the first.
    for (int index : *printedSheets) {
        if (index < 0 || index >= static_cast<int>(sheets.size())) {
            continue;
        }
        const Sheet& sheet = sheets[static_cast<size_t>(index)];
        // The comma depends on firstSheet, not on the position in the list, because skipped
        // indices write nothing.
        w.Raw(firstSheet ? "\n  {" : ",\n  {").Key("label").String(sheet.label).Raw(", ");
        w.Key("page").Int(sheet.page).Raw(", ");
        w.Geometry(sheet.area.left(), sheet.area.top(), sheet.area.width(), sheet.area.height());
        w.Raw("}");
        firstSheet = false;
        w.MaybeFlush();
    }
    w.Raw("]}\n");
}

} // namespace

QByteArray LayoutDumpJson(const TOrgChart& chart, const std::vector<int>* printedSheets) {
    QByteArray json;
    QBuffer buffer(&json);
    buffer.open(QIODevice::WriteOnly);
    WriteLayoutJson(chart, buffer, printedSheets);
    return json;
}

bool WriteLayoutJson(const TOrgChart& chart, QIODevice& device,
                     const std::vector<int>* printedSheets) {
    JsonWriter w(device);
    WriteDump(w, chart, printedSheets);
    // A failed write anywhere in the walk shows up here; WriteDump itself runs to its end
    // regardless.
    return w.Finish();
}

} // namespace velorin
