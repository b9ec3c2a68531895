#include <velorin/print/pdf_join.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace velorin {

namespace {

// Why a part cannot be joined, or the joined document not written; thrown
// within this file only.
struct JoinFailure {
    QString why;
};

// A place in the table is written in ten digits.
constexpr qint64 kLargestOffset = 10'000'000'000;

[[noreturn]] void Fail(const char* why) {
    throw JoinFailure{QString::fromLatin1(why)};
}

bool IsWhite(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool IsDelimiter(char c) {
    return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr;
}

enum class TokenKind {
    Integer,
    Name,
    String,
    DictOpen,
    DictClose,
    ArrayOpen,
    ArrayClose,
    Keyword, // anything else that is regular: keywords and real numbers
};

struct Token {
    TokenKind kind;
    qsizetype begin;
    qsizetype end;
};

QByteArrayView TextOf(QByteArrayView text, const Token& token) {
    return text.sliced(token.begin, token.end - token.begin);
}

bool IsInteger(QByteArrayView word) {
    qsizetype at = (word.startsWith('+') || word.startsWith('-')) ? 1 : 0;
    if (at == word.size()) {
        return false;
    }
    for (; at < word.size(); ++at) {
        if (word[at] < '0' || word[at] > '9') {
            return false;
        }
    }
    return true;
}

qint64 IntegerOf(QByteArrayView word) {
    if (word.startsWith('+')) {
        word = word.sliced(1);
    }
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) {
        Fail("a number out of range");
    }
    return value;
}

// The tokens of `text` from `at` on, up to and with the first `stream` or
// `endobj` keyword (what follows `stream` is the stream's data, which is
// never read as tokens). Comments are passed over.
std::vector<Token> Tokenize(QByteArrayView text, qsizetype at = 0) {
    std::vector<Token> tokens;
    const qsizetype n = text.size();
    while (at < n) {
        const char c = text[at];
        if (IsWhite(c)) {
            ++at;
            continue;
        }
        if (c == '%') {
            while (at < n && text[at] != '\n' && text[at] != '\r') {
                ++at;
            }
            continue;
        }
        const qsizetype begin = at;
        TokenKind kind = TokenKind::Keyword;
        if (c == '(') {
            int depth = 0;
            for (; at < n; ++at) {
                if (text[at] == '\\') {
                    ++at;
                } else if (text[at] == '(') {
                    ++depth;
                } else if (text[at] == ')' && --depth == 0) {
                    break;
                }
            }
            if (at >= n) {
                Fail("a string without its end");
            }
            ++at;
            kind = TokenKind::String;
        } else if (c == '<' && at + 1 < n && text[at + 1] == '<') {
            at += 2;
            kind = TokenKind::DictOpen;
        } else if (c == '>' && at + 1 < n && text[at + 1] == '>') {
            at += 2;
            kind = TokenKind::DictClose;
        } else if (c == '<') {
            while (at < n && text[at] != '>') {
                ++at;
            }
            if (at >= n) {
                Fail("a string without its end");
            }
            ++at;
            kind = TokenKind::String;
        } else if (c == '[' || c == ']') {
            ++at;
            kind = c == '[' ? TokenKind::ArrayOpen : TokenKind::ArrayClose;
        } else if (c == '/') {
            ++at;
            while (at < n && !IsWhite(text[at]) && !IsDelimiter(text[at])) {
                ++at;
            }
            kind = TokenKind::Name;
        } else if (IsDelimiter(c)) {
            Fail("a stray delimiter");
        } else {
            while (at < n && !IsWhite(text[at]) && !IsDelimiter(text[at])) {
                ++at;
            }
            kind =
                IsInteger(text.sliced(begin, at - begin)) ? TokenKind::Integer : TokenKind::Keyword;
        }
        tokens.push_back({kind, begin, at});
        if (kind == TokenKind::Keyword) {
            const QByteArrayView word = text.sliced(begin, at - begin);
            if (word == "stream" || word == "endobj") {
                break;
            }
        }
    }
    return tokens;
}

// Whether tokens `i` to `i + 2` are an indirect reference: "N G R".
bool IsReference(QByteArrayView text, const std::vector<Token>& tokens, std::size_t i) {
    return i + 2 < tokens.size() && tokens[i].kind == TokenKind::Integer &&
           tokens[i + 1].kind == TokenKind::Integer && tokens[i + 2].kind == TokenKind::Keyword &&
           TextOf(text, tokens[i + 2]) == "R";
}

// The token after the value that starts at token `i`.
std::size_t ValueEnd(QByteArrayView text, const std::vector<Token>& tokens, std::size_t i) {
    if (i >= tokens.size()) {
        Fail("a value missing");
    }
    if (IsReference(text, tokens, i)) {
        return i + 3;
    }
    const TokenKind kind = tokens[i].kind;
    if (kind != TokenKind::ArrayOpen && kind != TokenKind::DictOpen) {
        return i + 1;
    }
    int depth = 0;
    for (; i < tokens.size(); ++i) {
        const TokenKind k = tokens[i].kind;
        if (k == TokenKind::ArrayOpen || k == TokenKind::DictOpen) {
            ++depth;
        } else if ((k == TokenKind::ArrayClose || k == TokenKind::DictClose) && --depth == 0) {
            return i + 1;
        }
    }
    Fail("an array or dictionary without its end");
}

// Where the value of `key` lies in the dictionary opened at token `open`:
// its first token and the token after it; none when the key is absent.
std::optional<std::pair<std::size_t, std::size_t>> DictValue(QByteArrayView text,
                                                             const std::vector<Token>& tokens,
                                                             std::size_t open, QByteArrayView key) {
    if (open >= tokens.size() || tokens[open].kind != TokenKind::DictOpen) {
        Fail("a dictionary missing");
    }
    std::size_t i = open + 1;
    while (i < tokens.size() && tokens[i].kind != TokenKind::DictClose) {
        if (tokens[i].kind != TokenKind::Name) {
            Fail("a dictionary key that is not a name");
        }
        const std::size_t end = ValueEnd(text, tokens, i + 1);
        if (TextOf(text, tokens[i]).sliced(1) == key) {
            return std::make_pair(i + 1, end);
        }
        i = end;
    }
    if (i >= tokens.size()) {
        Fail("a dictionary without its end");
    }
    return std::nullopt;
}

// The object number a reference value names.
int ReferenceAt(QByteArrayView text, const std::vector<Token>& tokens,
                std::optional<std::pair<std::size_t, std::size_t>> value) {
    if (!value || !IsReference(text, tokens, value->first)) {
        Fail("a reference missing");
    }
    const qint64 number = IntegerOf(TextOf(text, tokens[value->first]));
    if (number <= 0 || number > std::numeric_limits<int>::max()) {
        Fail("an object number out of range");
    }
    return static_cast<int>(number);
}

// Bytes `begin` to `end` of a device.
QByteArray ReadRange(QIODevice& device, qint64 begin, qint64 end) {
    if (device.pos() != begin && !device.seek(begin)) {
        Fail("a part that cannot be read");
    }
    QByteArray bytes = device.read(end - begin);
    if (bytes.size() != end - begin) {
        Fail("a part that cannot be read");
    }
    return bytes;
}

// One document to join: its cross-reference table, trailer, catalogue and
// page tree, read when it is made; its objects are read as they are asked.
class Part {
public:
    explicit Part(QIODevice& device);

    int Size() const { return static_cast<int>(offsets_.size()); }
    // The objects in use, in the order they stand in the file.
    const std::vector<int>& FileOrder() const { return order_; }
    // Object `n`'s bytes, from "n g obj" to the next object or the table.
    QByteArray Object(int n);
    // The object's tokens, checked to begin "n g obj".
    std::vector<Token> ObjectTokens(int n, QByteArrayView bytes) const;

    QByteArray header;  // what stands before the first object
    QByteArray trailer; // the trailer's dictionary and what else it holds
    std::vector<Token> trailerTokens;
    int root = 0;  // the catalogue
    int info = 0;  // the document information, 0 when there is none
    int pages = 0; // the page tree's root
    std::vector<int> kids;

private:
    void ReadTable(QByteArrayView table);

    QIODevice& device_;
    qint64 table_ = 0;            // where the cross-reference table starts
    std::vector<qint64> offsets_; // each object's place, -1 when not in use
    std::vector<qint64> ends_;
    std::vector<int> order_;
};

Part::Part(QIODevice& device) : device_(device) {
    const qint64 size = device.size();
    const qint64 tailFrom = std::max<qint64>(0, size - 1024);
    const QByteArray tail = ReadRange(device, tailFrom, size);
    const qsizetype mark = tail.lastIndexOf("startxref");
    if (mark < 0) {
        Fail("no cross-reference table");
    }
    const std::vector<Token> where = Tokenize(QByteArrayView(tail).sliced(mark + 9));
    if (where.empty() || where[0].kind != TokenKind::Integer) {
        Fail("no cross-reference table");
    }
    table_ = IntegerOf(TextOf(QByteArrayView(tail).sliced(mark + 9), where[0]));
    if (table_ <= 0 || table_ >= size) {
        Fail("no cross-reference table");
    }
    const QByteArray table = ReadRange(device, table_, size);
    ReadTable(table);

    order_.reserve(offsets_.size());
    for (int n = 0; n < Size(); ++n) {
        if (offsets_[static_cast<std::size_t>(n)] >= 0) {
            order_.push_back(n);
        }
    }
    std::sort(order_.begin(), order_.end(), [this](int a, int b) {
        return offsets_[static_cast<std::size_t>(a)] < offsets_[static_cast<std::size_t>(b)];
    });
    if (order_.empty()) {
        Fail("no objects");
    }
    ends_.assign(offsets_.size(), -1);
    for (std::size_t k = 0; k < order_.size(); ++k) {
        ends_[static_cast<std::size_t>(order_[k])] =
            k + 1 < order_.size() ? offsets_[static_cast<std::size_t>(order_[k + 1])] : table_;
    }
    header = ReadRange(device, 0, offsets_[static_cast<std::size_t>(order_.front())]);
    if (!header.startsWith("%PDF-")) {
        Fail("not a PDF");
    }

    const QByteArray catalogue = Object(root);
    const std::vector<Token> ct = ObjectTokens(root, catalogue);
    pages = ReferenceAt(catalogue, ct, DictValue(catalogue, ct, 3, "Pages"));
    if (pages >= Size() || offsets_[static_cast<std::size_t>(pages)] < 0) {
        Fail("no page tree");
    }
    const QByteArray tree = Object(pages);
    const std::vector<Token> pt = ObjectTokens(pages, tree);
    const auto kidsValue = DictValue(tree, pt, 3, "Kids");
    const auto count = DictValue(tree, pt, 3, "Count");
    if (!kidsValue || pt[kidsValue->first].kind != TokenKind::ArrayOpen || !count ||
        pt[count->first].kind != TokenKind::Integer) {
        Fail("a page tree without its pages");
    }
    for (std::size_t i = kidsValue->first + 1; i + 1 < kidsValue->second; i += 3) {
        if (!IsReference(tree, pt, i)) {
            Fail("a page tree without its pages");
        }
        const int kid = ReferenceAt(tree, pt, std::make_pair(i, i + 3));
        if (kid >= Size() || offsets_[static_cast<std::size_t>(kid)] < 0 || kid == root ||
            kid == info || kid == pages) {
            Fail("a page that is not in the document");
        }
        kids.push_back(kid);
    }
    // A tree of page trees counts more pages than it has children.
    if (IntegerOf(TextOf(tree, pt[count->first])) != static_cast<qint64>(kids.size())) {
        Fail("a page tree of more than one level");
    }
}

void Part::ReadTable(QByteArrayView table) {
    qsizetype at = 0;
    const qsizetype n = table.size();
    const auto skipWhite = [&] {
        while (at < n && IsWhite(table[at])) {
            ++at;
        }
    };
    const auto number = [&]() -> qint64 {
        skipWhite();
        const qsizetype begin = at;
        while (at < n && table[at] >= '0' && table[at] <= '9') {
            ++at;
        }
        if (at == begin) {
            Fail("a damaged cross-reference table");
        }
        return IntegerOf(table.sliced(begin, at - begin));
    };
    if (!table.startsWith("xref")) {
        Fail("a cross-reference stream"); // only plain tables are read
    }
    at = 4;
    for (;;) {
        skipWhite();
        if (table.sliced(at).startsWith("trailer")) {
            at += 7;
            break;
        }
        const qint64 first = number();
        const qint64 count = number();
        if (first < 0 || count < 0 || first + count > 100'000'000) {
            Fail("a damaged cross-reference table");
        }
        if (offsets_.size() < static_cast<std::size_t>(first + count)) {
            offsets_.resize(static_cast<std::size_t>(first + count), -1);
        }
        for (qint64 k = 0; k < count; ++k) {
            const qint64 offset = number();
            number(); // the generation
            skipWhite();
            if (at >= n) {
                Fail("a damaged cross-reference table");
            }
            const char type = table[at++];
            if (type == 'n') {
                if (offset <= 0 || offset >= table_) {
                    Fail("an object outside the file");
                }
                offsets_[static_cast<std::size_t>(first + k)] = offset;
            } else if (type != 'f') {
                Fail("a damaged cross-reference table");
            }
        }
    }
    trailer = table.sliced(at).toByteArray();
    trailerTokens = Tokenize(trailer);
    const std::size_t open = 0;
    if (DictValue(trailer, trailerTokens, open, "Prev") ||
        DictValue(trailer, trailerTokens, open, "Encrypt")) {
        Fail("an updated or encrypted document");
    }
    root = ReferenceAt(trailer, trailerTokens, DictValue(trailer, trailerTokens, open, "Root"));
    if (DictValue(trailer, trailerTokens, open, "Info")) {
        info = ReferenceAt(trailer, trailerTokens, DictValue(trailer, trailerTokens, open, "Info"));
    }
    if (root >= Size() || offsets_[static_cast<std::size_t>(root)] < 0 || info >= Size()) {
        Fail("no catalogue");
    }
}

QByteArray Part::Object(int n) {
    const auto k = static_cast<std::size_t>(n);
    return ReadRange(device_, offsets_[k], ends_[k]);
}

std::vector<Token> Part::ObjectTokens(int n, QByteArrayView bytes) const {
    std::vector<Token> tokens = Tokenize(bytes);
    if (tokens.size() < 3 || tokens[0].kind != TokenKind::Integer ||
        IntegerOf(TextOf(bytes, tokens[0])) != n || tokens[1].kind != TokenKind::Integer ||
        TextOf(bytes, tokens[2]) != "obj") {
        Fail("an object that is not where the table has it");
    }
    return tokens;
}

// Writes to the joined document and counts what it wrote.
class Output {
public:
    explicit Output(QIODevice& device) : device_(device) {}
    void Write(QByteArrayView bytes) {
        if (bytes.isEmpty()) {
            return;
        }
        if (device_.write(bytes.data(), bytes.size()) != bytes.size()) {
            throw JoinFailure{
                QStringLiteral("the joined PDF cannot be written: %1").arg(device_.errorString())};
        }
        written_ += bytes.size();
    }
    void Write(qint64 number) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
        Write(QByteArrayView(digits, end - digits));
    }
    qint64 Written() const { return written_; }

private:
    QIODevice& device_;
    qint64 written_ = 0;
};

// Writes `bytes` (an object or a dictionary, with its tokens) with every
// reference's object number replaced by `renumber`'s, and the object's own
// number by `own` when that is set; what follows `stream` goes as it is.
template <typename Renumber>
void WriteRenumbered(Output& out, QByteArrayView bytes, const std::vector<Token>& tokens,
                     std::optional<int> own, const Renumber& renumber) {
    qsizetype copied = 0;
    const auto replace = [&](const Token& token, qint64 number) {
        out.Write(bytes.sliced(copied, token.begin - copied));
        out.Write(number);
        copied = token.end;
    };
    std::size_t i = 0;
    if (own) {
        replace(tokens[0], *own);
        i = 1;
    }
    for (; i < tokens.size(); ++i) {
        if (IsReference(bytes, tokens, i)) {
            replace(tokens[i], renumber(static_cast<int>(IntegerOf(TextOf(bytes, tokens[i])))));
            i += 2;
        }
    }
    out.Write(bytes.sliced(copied));
}

void Join(std::vector<Part>& parts, const std::vector<JoinedPage>& order, QIODevice& device) {
    std::size_t pageTotal = 0;
    for (const Part& part : parts) {
        pageTotal += part.kids.size();
    }
    // Every page named once.
    std::vector<std::vector<bool>> named(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) {
        named[p].assign(parts[p].kids.size(), false);
    }
    for (const JoinedPage& page : order) {
        if (page.part < 0 || static_cast<std::size_t>(page.part) >= parts.size() || page.page < 0 ||
            static_cast<std::size_t>(page.page) >=
                parts[static_cast<std::size_t>(page.part)].kids.size() ||
            named[static_cast<std::size_t>(page.part)][static_cast<std::size_t>(page.page)]) {
            Fail("a page order that does not name each page once");
        }
        named[static_cast<std::size_t>(page.part)][static_cast<std::size_t>(page.page)] = true;
    }
    if (order.size() != pageTotal) {
        Fail("a page order that does not name each page once");
    }

    // The other parts' objects get numbers after the first part's; their
    // page trees become the first part's, their catalogues and document
    // information are left out.
    Part& first = parts.front();
    std::vector<std::vector<int>> numbers(parts.size());
    int next = first.Size();
    for (std::size_t p = 1; p < parts.size(); ++p) {
        Part& part = parts[p];
        numbers[p].assign(static_cast<std::size_t>(part.Size()), -1);
        for (int n : part.FileOrder()) {
            if (n == part.pages) {
                numbers[p][static_cast<std::size_t>(n)] = first.pages;
            } else if (n != part.root && n != part.info) {
                numbers[p][static_cast<std::size_t>(n)] = next++;
            }
        }
    }
    std::vector<qint64> placed(static_cast<std::size_t>(next), -1);

    Output out(device);
    out.Write(first.header);
    for (int n : first.FileOrder()) {
        if (n != first.pages) {
            placed[static_cast<std::size_t>(n)] = out.Written();
            out.Write(first.Object(n));
        }
    }
    for (std::size_t p = 1; p < parts.size(); ++p) {
        Part& part = parts[p];
        const std::vector<int>& renumbered = numbers[p];
        const auto renumber = [&renumbered](int n) {
            if (n < 0 || static_cast<std::size_t>(n) >= renumbered.size() ||
                renumbered[static_cast<std::size_t>(n)] < 0) {
                Fail("a reference to an object that is not joined");
            }
            return renumbered[static_cast<std::size_t>(n)];
        };
        for (int n : part.FileOrder()) {
            if (n == part.pages || n == part.root || n == part.info) {
                continue;
            }
            const QByteArray bytes = part.Object(n);
            const std::vector<Token> tokens = part.ObjectTokens(n, bytes);
            placed[static_cast<std::size_t>(renumber(n))] = out.Written();
            WriteRenumbered(out, bytes, tokens, renumber(n), renumber);
        }
    }

    // The page tree: the first part's, with every page in the order given.
    {
        const QByteArray tree = first.Object(first.pages);
        const std::vector<Token> tokens = first.ObjectTokens(first.pages, tree);
        const auto kids = DictValue(tree, tokens, 3, "Kids");
        const auto count = DictValue(tree, tokens, 3, "Count");
        placed[static_cast<std::size_t>(first.pages)] = out.Written();
        // Kids and Count are replaced in the order they stand.
        const Token& kidsBegin = tokens[kids->first];
        const Token& kidsEnd = tokens[kids->second - 1];
        const Token& countToken = tokens[count->first];
        const bool kidsFirst = kidsBegin.begin < countToken.begin;
        const auto writeKids = [&] {
            out.Write("[\n");
            for (const JoinedPage& page : order) {
                const auto p = static_cast<std::size_t>(page.part);
                const int kid = parts[p].kids[static_cast<std::size_t>(page.page)];
                out.Write(p == 0 ? kid : numbers[p][static_cast<std::size_t>(kid)]);
                out.Write(" 0 R\n");
            }
            out.Write("]");
        };
        const auto writeCount = [&] { out.Write(static_cast<qint64>(order.size())); };
        const QByteArrayView text(tree);
        if (kidsFirst) {
            out.Write(text.sliced(0, kidsBegin.begin));
            writeKids();
            out.Write(text.sliced(kidsEnd.end, countToken.begin - kidsEnd.end));
            writeCount();
            out.Write(text.sliced(countToken.end));
        } else {
            out.Write(text.sliced(0, countToken.begin));
            writeCount();
            out.Write(text.sliced(countToken.end, kidsBegin.begin - countToken.end));
            writeKids();
            out.Write(text.sliced(kidsEnd.end));
        }
    }

    const qint64 table = out.Written();
    out.Write("xref\n0 ");
    out.Write(static_cast<qint64>(placed.size()));
    out.Write("\n0000000000 65535 f \n");
    QByteArray entries;
    entries.reserve(20 * 4096);
    for (std::size_t n = 1; n < placed.size(); ++n) {
        char entry[32];
        if (placed[n] >= kLargestOffset) {
            Fail("a joined document too large for its table");
        }
        if (placed[n] >= 0) {
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                          static_cast<long long>(placed[n]));
        } else {
            std::memcpy(entry, "0000000000 65535 f \n", 21);
        }
        entries.append(entry, 20);
        if (entries.size() >= 20 * 4096) {
            out.Write(entries);
            entries.resize(0);
        }
    }
    out.Write(entries);

    // The first part's trailer with the new size.
    const auto size = DictValue(first.trailer, first.trailerTokens, 0, "Size");
    if (!size || first.trailerTokens[size->first].kind != TokenKind::Integer) {
        Fail("a trailer without the table's size");
    }
    const QByteArrayView trailer(first.trailer);
    const qsizetype dictEnd =
        first.trailerTokens[ValueEnd(trailer, first.trailerTokens, 0) - 1].end;
    const Token& sizeToken = first.trailerTokens[size->first];
    out.Write("trailer");
    out.Write(trailer.sliced(0, sizeToken.begin));
    out.Write(static_cast<qint64>(placed.size()));
    out.Write(trailer.sliced(sizeToken.end, dictEnd - sizeToken.end));
    out.Write("\nstartxref\n");
    out.Write(table);
    out.Write("\n%%EOF\n");
}

} // namespace

bool JoinPdfParts(const std::vector<QIODevice*>& parts, const std::vector<JoinedPage>& order,
                  QIODevice& out, QString* error) {
    try {
        if (parts.empty()) {
            Fail("no parts");
        }
        std::vector<Part> read;
        read.reserve(parts.size());
        for (QIODevice* part : parts) {
            read.emplace_back(*part);
        }
        Join(read, order, out);
        return true;
    } catch (const JoinFailure& failure) {
        if (error) {
            *error = failure.why;
        }
        return false;
    }
}

int PdfPartPageCount(QIODevice& part) {
    try {
        return static_cast<int>(Part(part).kids.size());
    } catch (const JoinFailure&) {
        return -1;
    }
}

} // namespace velorin
