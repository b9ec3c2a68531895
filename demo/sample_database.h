#pragma once

#include <QString>
#include <QStringList>

namespace velorin {

// The sample organisation that the demo shows when no database is named: a
// SQL script carried in the program, turned into a SQLite file on first use.
class SampleDatabase {
public:
    // The SQL text of the sample (a resource of the program).
    static QString Sql();

    // Splits a SQL script into statements at the semicolons that lie outside
    // quotes and comments; empty statements are dropped.
    static QStringList SplitStatements(const QString& sql);

    // Creates a new SQLite file at `path` from `sql`. The file is written
    // under a temporary name next to `path` and renamed at the end, so an
    // interrupted run leaves no half-built file; an existing file at `path`
    // is replaced only by a complete new one. Returns false with `error` set
    // when a statement fails or the file cannot be written.
    static bool Create(const QString& path, const QString& sql, QString* error = nullptr);

    // The sample's file: `velorin-sample.db` next to the program, or in the
    // user's data folder when the program's folder cannot be written. It is
    // built when missing and rebuilt when it was built from other SQL (the
    // file records a checksum of its script). Throws DataError when no
    // writable place is found.
    static QString EnsureDefault();

    static constexpr const char* kFileName = "velorin-sample.db";

    // The checksum a sample file built from `sql` records (its user_version).
    static int Checksum(const QString& sql);
};

} // namespace velorin
