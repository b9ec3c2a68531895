/*
 * Writes tables into a SQLite file over a connection that lives only for the call.
 * WriteSqliteTables() opens the file, sets how carefully it is synced and runs WriteTable() for
 * each table inside one transaction. A DataError on the way is kept as text until the connection
 * is removed, and is then thrown again with the path.
 */
#include "demo/table_copy.h"

#include "demo/data_error.h"
#include "demo/sql_names.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace velorin {

namespace {

// Rows bound to one INSERT at most, and the bound values of one statement
// at most (the smallest limit any SQLite build has).
constexpr qsizetype kRowsPerInsert = 64;
constexpr qsizetype kValuesPerStatement = 999;

// Creates one table, fills it and adds its index, all through the caller's query and inside the
// caller's transaction. A failed statement throws and leaves the rollback to the caller.
void WriteTable(QSqlQuery& query, const TableCopy& table) {
    QStringList defs, marks;
    for (const QString& column : table.columns) {
        QString def = QuotedIdentifier(column);
        if (column.compare(table.numberColumn, Qt::CaseInsensitive) == 0) {
            def += QStringLiteral(" INTEGER");
        }
        if (column == table.primaryKey) {
            def += QStringLiteral(" PRIMARY KEY");
        }
        defs << def;
        marks << QStringLiteral("?");
    }
    const QString name = QuotedIdentifier(table.name);
    if (!query.exec(
            QStringLiteral("CREATE TABLE %1 (%2)").arg(name, defs.join(QStringLiteral(", "))))) {
        throw DataError(query.lastError().text());
    }
    // Many rows to a statement: each execution through the driver costs far
    // more than binding one more row's values.
    const QString rowMarks = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Prepares an INSERT with `rowCount` groups of marks; two rows of three columns give "(?, ?,
    // ?), (?, ?, ?)".
    const auto prepareFor = [&](qsizetype rowCount) {
        QStringList groups(rowCount, rowMarks);
        if (!query.prepare(QStringLiteral("INSERT INTO %1 VALUES %2")
                               .arg(name, groups.join(QStringLiteral(", "))))) {
            throw DataError(query.lastError().text());
        }
    };
    const qsizetype columns = table.columns.size();
    // As many rows as both limits allow: 10 columns give 99, cut to 64; 20 columns give 49, or 980
    // values. The lower bound of 1 keeps the loop below moving forward.
    const qsizetype rowsPerInsert = std::clamp(
        kValuesPerStatement / std::max<qsizetype>(columns, 1), qsizetype(1), kRowsPerInsert);
    const qsizetype total = static_cast<qsizetype>(table.rows.size());
    qsizetype prepared = 0;
    for (qsizetype first = 0; first < total; first += rowsPerInsert) {
        const qsizetype count = std::min(rowsPerInsert, total - first);
        // Prepares again only when the number of rows changes: 130 rows at 49 to a statement go as
        // 49, 49 and 32, with two prepares.
        if (count != prepared) {
            prepareFor(count);
            prepared = count;
        }
        // The marks are numbered through the whole statement, so `at` runs on from one row to the
        // next.
        int at = 0;
        for (qsizetype r = first; r < first + count; ++r) {
            const QVariantList& row = table.rows[static_cast<size_t>(r)];
            for (qsizetype k = 0; k < columns; ++k) {
                // A row shorter than the column list is filled up with NULL; values past the last
                // column are not written.
                query.bindValue(at++, k < row.size() ? row[k] : QVariant());
            }
        }
        if (!query.exec()) {
            throw DataError(query.lastError().text());
        }
    }
    // Made after the rows: sorting them once is much quicker than keeping
    // the index in order through every insert.
    if (!table.indexKeys.isEmpty()) {
        QStringList keys;
        for (const QString& key : table.indexKeys) {
            keys << QuotedIdentifier(key);
        }
        if (!query.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                            .arg(QuotedIdentifier(table.name + QStringLiteral("_KEY")), name,
                                 keys.join(QStringLiteral(", "))))) {
            throw DataError(query.lastError().text());
        }
    }
}

} // namespace

void WriteSqliteTables(const QString& path, const std::vector<TableCopy>& tables,
                       Durability durability) {
    QString failure;
    const QString connection = UniqueConnectionName("copy");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            {
                // The query lives in a block of its own so that it is gone before the database is
                // closed.
                QSqlQuery query(db);
                try {
                    // A scratch copy needs neither a journal nor waits for
                    // the disk: nobody reads it after a crash.
                    if (durability == Durability::Scratch &&
                        (!query.exec(QStringLiteral("PRAGMA journal_mode = OFF")) ||
                         !query.exec(QStringLiteral("PRAGMA synchronous = OFF")))) {
                        throw DataError(query.lastError().text());
                    }
                    if (!db.transaction()) {
                        throw DataError(db.lastError().text());
                    }
                    for (const TableCopy& table : tables) {
                        WriteTable(query, table);
                    }
                    if (!db.commit()) {
                        throw DataError(db.lastError().text());
                    }
                } catch (const DataError& e) {
                    failure = e.Message();
                    db.rollback();
                }
            }
            db.close();
        }
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection left when it is removed. The blocks
    // above have ended both, which is also why a failure is carried here as text instead of being
    // thrown from inside.
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty()) {
        throw DataError(QStringLiteral("cannot write \"%1\": %2").arg(path, failure));
    }
}

} // namespace velorin
