#include "demo/table_copy.h"

#include "demo/data_error.h"
#include "demo/sql_names.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace velorin {

namespace {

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
    if (!query.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                           .arg(name, marks.join(QStringLiteral(", "))))) {
        throw DataError(query.lastError().text());
    }
    for (const QVariantList& row : table.rows) {
        for (qsizetype k = 0; k < row.size(); ++k) {
            query.bindValue(static_cast<int>(k), row[k]);
        }
        if (!query.exec()) {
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
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty()) {
        throw DataError(QStringLiteral("cannot write \"%1\": %2").arg(path, failure));
    }
}

} // namespace velorin
