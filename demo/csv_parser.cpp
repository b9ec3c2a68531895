/*
 * Cuts decoded CSV text into records in two scans: the first looks at the opening record to pick
 * the separator, the second walks the whole text with a cursor and collects fields. The cursor
 * counts lines and columns as it moves, so fields and error messages carry the place where they
 * begin. The first record sets the field count, and a later record with another count ends the
 * parse. A caller can therefore use a header column as an index into every record. A fault throws,
 * so a partly filled document is never returned.
 */
#include "demo/csv_parser.h"

#include "demo/data_error.h"

#include <array>

namespace velorin {

namespace {

// A doubled quote flips `quoted` twice and so leaves it unchanged. For the header `a;b;"x,y,z"`
// the counts are two semicolons and no commas, since the commas lie between quotes.
QChar DetectSeparator(const QString& text) {
    const std::array<QChar, 3> candidates{u',', u';', u'\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\n') {
            break;
        } else if (!quoted) {
            for (size_t k = 0; k < candidates.size(); ++k) {
                counts[k] += c == candidates[k] ? 1 : 0;
            }
        }
    }
    size_t best = 0;
    for (size_t k = 1; k < candidates.size(); ++k) {
        // The comparison is strict, so a tie goes to the earlier candidate: comma before semicolon
        // before tab.
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    return candidates[best];
}

// Walks the text keeping the line and column of the current character.
class Cursor {
public:
    explicit Cursor(const QString& text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Past the end this gives a null character, so looking ahead needs no length check. A null
    // character may also stand in the text, which is why the loops ask AtEnd() as well.
    QChar Peek(qsizetype ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : QChar();
    }
    // Must not be called at the end of the text.
    void Advance() {
        const QChar c = text_[pos_++];
        if (c == u'\n') {
            ++line_;
            column_ = 1;
        } else if (!c.isLowSurrogate()) {
            ++column_;
        }
    }
    qsizetype Pos() const { return pos_; }
    int Line() const { return line_; }
    int Column() const { return column_; }
    // A line break here: LF, or CR LF.
    bool AtLineBreak() const { return Peek() == u'\n' || (Peek() == u'\r' && Peek(1) == u'\n'); }
    // Call only where AtLineBreak() holds. For CR LF both are passed, but the line number rises
    // once, at the LF.
    void SkipLineBreak() {
        if (Peek() == u'\r') {
            Advance();
        }
        Advance();
    }

private:
    // Held by reference, so the text must outlive the cursor.
    const QString& text_;
    qsizetype pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

[[noreturn]] void Fail(const QString& file, int line, int column, const QString& what) {
    throw DataError(
        QStringLiteral("%1 line %2, column %3: %4").arg(file).arg(line).arg(column).arg(what));
}

} // namespace

CsvDocument ParseCsv(const QString& text, const QString& file) {
    CsvDocument document;
    document.separator = DetectSeparator(text);
    const QChar separator = document.separator;
    Cursor at(text);
    size_t headerFields = 0;

    while (!at.AtEnd()) {
        // In a file with one column, an empty value therefore has to be written as two quotes; a
        // bare empty line gives no record.
        if (at.AtLineBreak()) {
            at.SkipLineBreak(); // an empty line holds no record
            continue;
        }
        CsvRecord record;
        record.line = at.Line();
        for (;;) {
            CsvField field;
            field.line = at.Line();
            field.column = at.Column();
            if (at.Peek() == u'"') {
                at.Advance();
                // The text between quotes, taken in runs up to the next quote.
                qsizetype runStart = at.Pos();
                for (;;) {
                    if (at.AtEnd()) {
                        Fail(file, field.line, field.column,
                             QStringLiteral("the quote that opens this field is never closed"));
                    }
                    if (at.Peek() == u'"') {
                        // Traced for `"a""b"`: the first run adds `a`, the next run starts on the
                        // second inner quote and adds `"b`, which gives `a"b`.
                        field.text += QStringView(text).mid(runStart, at.Pos() - runStart);
                        at.Advance();
                        if (at.Peek() != u'"') {
                            break;
                        }
                        runStart = at.Pos(); // a doubled quote: the second one is text
                    }
                    at.Advance();
                }
                if (!at.AtEnd() && at.Peek() != separator && !at.AtLineBreak()) {
                    Fail(file, at.Line(), at.Column(),
                         QStringLiteral("text after the closing quote of a field (a quote inside "
                                        "a quoted field is written twice)"));
                }
            } else {
                // Quotes inside a field that does not begin with one are plain text, and so is a
                // CR without an LF.
                const qsizetype start = at.Pos();
                while (!at.AtEnd() && at.Peek() != separator && !at.AtLineBreak()) {
                    at.Advance();
                }
                field.text = text.mid(start, at.Pos() - start);
            }
            record.fields.push_back(std::move(field));
            // After a separator another field always follows, even at the end of the text: `a,`
            // gives `a` and an empty field.
            if (!at.AtEnd() && at.Peek() == separator) {
                at.Advance();
                continue;
            }
            break;
        }
        // Taken before the line break is skipped, so that the message about a short record points
        // just behind its last field.
        record.endLine = at.Line();
        record.endColumn = at.Column();
        if (!at.AtEnd()) {
            at.SkipLineBreak();
        }

        if (document.records.empty()) {
            headerFields = record.fields.size();
        } else if (record.fields.size() > headerFields) {
            const CsvField& extra = record.fields[headerFields];
            Fail(file, extra.line, extra.column,
                 QStringLiteral("this record has %1 fields, the header %2")
                     .arg(record.fields.size())
                     .arg(headerFields));
        } else if (record.fields.size() < headerFields) {
            Fail(file, record.endLine, record.endColumn,
                 QStringLiteral("this record ends after %1 fields, the header has %2")
                     .arg(record.fields.size())
                     .arg(headerFields));
        }
        document.records.push_back(std::move(record));
    }
    return document;
}

} // namespace velorin
