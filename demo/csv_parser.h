#pragma once

#include <QChar>
#include <QString>

#include <vector>

namespace velorin {

// One field of a CSV record and where it begins in the file (line and
// column from 1; the column counts characters, the opening quote of a
// quoted field included).
struct CsvField {
    QString text;
    int line = 0;
    int column = 0;
};

// One record; `line` is the line it begins on, `endColumn` the column just
// after its last field on the line it ends on.
struct CsvRecord {
    std::vector<CsvField> fields;
    int line = 0;
    int endLine = 0;
    int endColumn = 0;
};

// A CSV text split into records as RFC 4180 describes: fields split by one
// separator, records by line breaks (CR LF or LF); a field in double quotes
// may hold separators, line breaks and quotes (written twice). The first
// record is the header.
struct CsvDocument {
    QChar separator;
    std::vector<CsvRecord> records;
};

// Splits `text`. The separator is the one of comma, semicolon and tab that
// occurs most often in the header outside quotes (comma when none does).
// Empty lines are passed over. Every record must have as many fields as the
// header. Throws DataError naming `file`, the line and the column for an
// unterminated quote, text after a closing quote, or a record with too many
// or too few fields.
CsvDocument ParseCsv(const QString& text, const QString& file);

} // namespace velorin
