#pragma once

#include "demo/table_copy.h"
#include "demo/text_decoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace velorin {

// The CSV files of an organisation: units and, optionally, persons. Names
// are kept as the bytes the system takes.
struct CsvFiles {
    QByteArray units;
    QByteArray persons; // empty: no person file; every box shows "NA"
    TextEncoding encoding = TextEncoding::Detect;
};

// An organisation read from CSV exports, held in the shape of the demo's two
// tables so that it loads, checks and shows as a database does.
//
// The units file's header names its columns: the organisation table's field
// names without regard to case, or `ID` for CODE and `PARENT` or
// `PARENT_CODE` for HIGH_CODE. LEVEL may be missing, or empty in a row; the
// level then follows from the parent chain (1 for a unit without a parent in
// the file). The persons file has PERSON_ID (or ID), DUTY_NAME and NAME.
// Further columns are kept and show in the grids.
class CsvOrganisation {
public:
    // Reads and checks both files. Throws DataError naming the file, line
    // and column of the first problem: bytes that are not text in the
    // encoding, a quote left open, a record of the wrong length, a missing
    // or doubled column, a LEVEL that is not a number. Only regular files
    // are read: a device, pipe or socket is refused without being read.
    static CsvOrganisation Read(const CsvFiles& files);

    // Data that loads but looks wrong, and encodings that were guessed, one
    // line each naming file, line and column: the organisation table's
    // checks, persons named by a unit but not in the persons file, person
    // ids that appear twice (the first counts).
    const QStringList& Warnings() const { return warnings_; }
    int UnitCount() const { return static_cast<int>(units_.size()); }

    // Writes both tables into the SQLite file `path`, which must be new or
    // empty. Every value enters SQL as a bound value; column names are
    // quoted as identifiers. Throws DataError.
    void WriteDatabase(const QString& path, Durability durability) const;

private:
    QStringList unitColumns_;
    std::vector<QVariantList> units_;
    QStringList personColumns_;
    std::vector<QVariantList> persons_;
    QStringList warnings_;
};

} // namespace velorin
