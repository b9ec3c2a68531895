#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace velorin {

// One table to write into a private SQLite file: its columns, its rows
// (values in column order) and the key it is read by.
struct TableCopy {
    QString name;
    QStringList columns;
    std::vector<QVariantList> rows;
    QString primaryKey;    // a column whose values are unique; empty: none
    QStringList indexKeys; // columns of a further index, in order; empty: none
    QString numberColumn;  // a column stored with numeric affinity ("LEVEL")
};

// How a written file must survive a crash of the machine.
enum class Durability {
    Synced,  // on disk when the write returns (a file the user keeps)
    Scratch, // not synced (a private copy that goes with the run)
};

// Writes `tables` into the SQLite file `path` (new or empty) in one
// transaction. Values enter SQL as bound values; table and column names are
// quoted as identifiers. Throws DataError.
void WriteSqliteTables(const QString& path, const std::vector<TableCopy>& tables,
                       Durability durability);

} // namespace velorin
