#pragma once

#include "demo/csv_organisation.h"
#include "demo/private_copy.h"

#include <QByteArray>
#include <QStringList>

namespace velorin {

// An organisation read from CSV files into a private copy; loads report the
// files' warnings, which name their lines and columns.
class CsvDatabase : public PrivateCopy {
public:
    // Reads and checks the files, then writes the copy. Throws DataError.
    explicit CsvDatabase(const CsvFiles& files);
};

// Writes the organisation of `files` into the new SQLite file `target`,
// which the program can open with --database. The file is built under a
// temporary name in the same folder and takes its name only when complete;
// an existing `target` is replaced only with `force`, and never when it is
// not a regular file. Returns the warnings of the files. Throws DataError
// (nothing is left behind).
QStringList ImportCsv(const CsvFiles& files, const QByteArray& target, bool force);

} // namespace velorin
