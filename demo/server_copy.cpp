/*
 * Turns a PostgreSQL URL into an address, reads two tables from that server and writes them to a
 * local SQLite file. ParseServerUrl fills a ServerAddress or refuses the text; the ServerCopy
 * constructor opens a connection from that address and gives it to a ServerReader. The reader's
 * Run carries the SELECTs, and its Fail turns an error into a DataError that starts with the
 * displayed address. Rows gather in memory as TableCopy values, and the SQLite file is written
 * only after the server connection has been closed and removed.
 */
#include "demo/server_copy.h"

#include "demo/data_error.h"
#include "demo/org_tables.h"
#include "demo/sql_names.h"
#include "demo/table_copy.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <vector>

namespace velorin {

using namespace orgtables;

namespace {

// Decides how the constructor sorts a column. A type outside the list, such as QString, counts as
// text: CODE then gets COLLATE "C", and LEVEL is left out of the sort.
bool IsNumberType(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// One read-only transaction on the server and the reads the copy needs.
class ServerReader {
public:
    ServerReader(QSqlDatabase db, QString display)
        : db_(std::move(db)), display_(std::move(display)) {}

    // Runs `sql` with `values` bound to its placeholders. A statement
    // without values runs as it is: the server cannot prepare every kind
    // (SET TRANSACTION, for one).
    QSqlQuery Run(const QString& sql, const QVariantList& values, const QString& doing) {
        QSqlQuery query(db_);
        // Rows can then only be walked forward once, which is what the callers do. With this
        // driver, running another statement can discard an unread forward-only result, so take
        // what is needed from one query before the next Run.
        query.setForwardOnly(true);
        // NUMERIC values arrive as doubles instead of strings, so digits beyond a double's
        // precision are rounded. Like the line above, this has to be set before the query runs.
        query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (values.isEmpty()) {
            if (!query.exec(sql)) {
                Fail(query.lastError(), doing);
            }
            return query;
        }
        if (!query.prepare(sql)) {
            Fail(query.lastError(), doing);
        }
        for (qsizetype k = 0; k < values.size(); ++k) {
            // Positions count from 0 and follow the order of the ? marks, so a value used twice in
            // the SQL must stand twice in the list.
            query.bindValue(static_cast<int>(k), values[k]);
        }
        if (!query.exec()) {
            Fail(query.lastError(), doing);
        }
        return query;
    }

    // Gives messages such as "ADDRESS: beginning a transaction failed: REASON". The parts go into
    // a single arg call, so a %2 inside the server's text is not taken for a placeholder.
    [[noreturn]] void Fail(const QSqlError& error, const QString& doing) const {
        throw DataError(
            QStringLiteral("%1: %2 failed: %3").arg(display_, doing, error.text().trimmed()));
    }
    [[noreturn]] void Fail(const QString& what) const {
        throw DataError(QStringLiteral("%1: %2").arg(display_, what));
    }

    // The table's name on the server: as given, or in lower case.
    QString FindTable(const QString& schema, const QString& name) {
        // The four values are the schema, the name as given, its lower-case form, and the name
        // again for the sort. True sorts before false in descending order, so when both "Unit" and
        // "unit" exist, a search for "Unit" gets the exact match. Views, materialized views,
        // partitioned and foreign tables are accepted besides ordinary tables.
        QSqlQuery query =
            Run(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c JOIN "
                               "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
                               "n.nspname = ? AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND "
                               "c.relname IN (?, ?) ORDER BY c.relname = ? DESC LIMIT 1"),
                {schema, name, name.toLower(), name},
                QStringLiteral("looking for table \"%1\"").arg(name));
        if (!query.next()) {
            Fail(QStringLiteral("schema \"%1\" has no table \"%2\" (nor \"%3\")")
                     .arg(schema, name, name.toLower()));
        }
        // This is the catalog's own spelling; callers quote it, and a quoted identifier must match
        // in case.
        return query.value(0).toString();
    }

    // The table's columns (from an empty read), checked for `needed`.
    QSqlRecord Columns(const QString& from, const QString& table, const QStringList& needed) {
        // LIMIT 0 fetches no rows, yet the result still describes the columns. `from` enters the
        // SQL unchanged, so the caller must have quoted it already.
        QSqlQuery query = Run(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(from), {},
                              QStringLiteral("reading table \"%1\"").arg(table));
        const QSqlRecord record = query.record();
        for (const QString& field : needed) {
            if (ColumnName(record, field).isEmpty()) {
                Fail(QStringLiteral("table \"%1\" has no column \"%2\"").arg(table, field));
            }
        }
        return record;
    }

    // Returns the server's spelling of a column, which ORDER BY needs because the name is quoted
    // there. The first match wins when two names differ only in case; an empty result means no
    // such column, which Columns reports for the fields it was asked to check.
    static QString ColumnName(const QSqlRecord& record, const QString& field) {
        for (int i = 0; i < record.count(); ++i) {
            if (record.fieldName(i).compare(field, Qt::CaseInsensitive) == 0) {
                return record.fieldName(i);
            }
        }
        return QString();
    }

    // Expects a query that has run but has not been advanced, and reads it to the end. Values are
    // stored in column order, so entry i of a row belongs to entry i of `columns`. The copy takes
    // the name passed in, so a table found in lower case is still stored under the demo's name.
    static TableCopy ReadAll(QSqlQuery& query, const QString& name) {
        TableCopy copy;
        copy.name = name;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i) {
            copy.columns << record.fieldName(i);
        }
        while (query.next()) {
            QVariantList row;
            row.reserve(record.count());
            for (int i = 0; i < record.count(); ++i) {
                row << query.value(i);
            }
            copy.rows.push_back(std::move(row));
        }
        return copy;
    }

private:
    // Copies of a QSqlDatabase share one connection, so this one must be gone before
    // removeDatabase is called; the reader therefore lives inside the constructor's try block.
    QSqlDatabase db_;
    QString display_;
};

} // namespace

QString ServerAddress::Display() const {
    QString url =
        QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
    QStringList options;
    if (!schema.isEmpty()) {
        options << QStringLiteral("schema=") + schema;
    }
    if (!sslMode.isEmpty()) {
        options << QStringLiteral("sslmode=") + sslMode;
    }
    return options.isEmpty() ? url : url + QLatin1Char('?') + options.join(QLatin1Char('&'));
}

// Compares the prefix only, and in exact case. ParseServerUrl does not look at the scheme, so this
// test belongs before it.
bool IsServerUrl(const QByteArray& name) {
    return name.startsWith("postgresql://") || name.startsWith("postgres://");
}

std::optional<ServerAddress> ParseServerUrl(const QString& text, QString* error) {
    // Each refusal writes through `error` without a null check, so callers must pass a valid
    // pointer.
    const auto refuse = [&](const QString& why) -> std::optional<ServerAddress> {
        *error = why;
        return std::nullopt;
    };
    const QUrl url(text, QUrl::StrictMode);
    // Looks at the raw text because an invalid QUrl has empty parts, and password() would then
    // show nothing. From USER:PW@HOST:5432 the part before the last @ is USER:PW, whose colon
    // leads to the refusal. The port's colon comes after the @ and does not count; without an @
    // the part is empty.
    const QString authority = text.section(QLatin1String("://"), 1).section(QLatin1Char('/'), 0, 0);
    if (authority.section(QLatin1Char('@'), 0, -2).contains(QLatin1Char(':')) ||
        !url.password().isEmpty()) {
        return refuse(QStringLiteral("the server URL carries a password; give the password in "
                                     "PGPASSWORD or ~/.pgpass instead"));
    }
    if (!url.isValid()) {
        return refuse(QStringLiteral("the server URL is not valid: %1").arg(url.errorString()));
    }
    ServerAddress address;
    address.user = url.userName();
    address.host = url.host();
    address.port = url.port(5432);
    // Drops the leading slash: the path /DB gives DB, while /A/B gives A/B, which the next test
    // refuses.
    address.database = url.path().mid(1);
    if (address.user.isEmpty() || address.host.isEmpty() || address.database.isEmpty() ||
        address.database.contains(QLatin1Char('/'))) {
        return refuse(
            QStringLiteral("a server URL has the form "
                           "postgresql://USER@HOST:PORT/DBNAME[?schema=NAME&sslmode=MODE]"));
    }
    const QStringList sslModes{"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
    // Keys and SSL modes must match exactly, and an empty schema is refused like an unknown
    // option. When an option is repeated, the last value stands.
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("schema") && !value.isEmpty()) {
            address.schema = value;
        } else if (key == QLatin1String("sslmode") && sslModes.contains(value)) {
            address.sslMode = value;
        } else {
            return refuse(QStringLiteral("the server URL option \"%1=%2\" is not one this "
                                         "program knows (schema=NAME, sslmode=%3)")
                              .arg(key, value, sslModes.join(QLatin1Char('|'))));
        }
    }
    return address;
}

ServerCopy::ServerCopy(const ServerAddress& address) {
    const QString display = address.Display();
    SetName(display);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        throw DataError(QStringLiteral("%1: this program cannot reach PostgreSQL servers: Qt's "
                                       "PostgreSQL driver (QPSQL) is not installed")
                            .arg(display));
    }
    std::vector<TableCopy> tables;
    const QString connection = UniqueConnectionName("server");
    // A failure's text is carried out of the block below and thrown again afterwards, because
    // removeDatabase needs the QSqlDatabase, reader and queries on this connection to be destroyed
    // first. Keep such objects inside the block.
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(address.database);
        db.setUserName(address.user);
        // No password here: the client library takes it from PGPASSWORD or
        // ~/.pgpass.
        QStringList options{QStringLiteral("connect_timeout=10")};
        if (!address.sslMode.isEmpty()) {
            options << QStringLiteral("sslmode=") + address.sslMode;
        }
        // Qt separates connection options with semicolons, and they take effect only if set before
        // open().
        db.setConnectOptions(options.join(QLatin1Char(';')));
        try {
            if (!db.open()) {
                throw DataError(QStringLiteral("%1: cannot connect: %2")
                                    .arg(display, db.lastError().text().trimmed()));
            }
            ServerReader reader(db, display);
            // PostgreSQL accepts the isolation level only before the first query of a transaction,
            // so these two steps must precede the schema lookup and the table reads.
            if (!db.transaction()) {
                reader.Fail(db.lastError(), QStringLiteral("beginning a transaction"));
            }
            // One consistent state of both tables, and nothing written.
            reader.Run(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"),
                       {}, QStringLiteral("starting a read-only transaction"));
            QString schema = address.schema;
            if (schema.isEmpty()) {
                QSqlQuery current = reader.Run(QStringLiteral("SELECT current_schema()"), {},
                                               QStringLiteral("finding the current schema"));
                // current_schema() is NULL when the search path leads to no existing schema; that
                // becomes an empty string and is reported below.
                schema = current.next() ? current.value(0).toString() : QString();
                if (schema.isEmpty()) {
                    reader.Fail(QStringLiteral("the login has no current schema; name one with "
                                               "?schema=NAME"));
                }
            } else {
                QSqlQuery found = reader.Run(
                    QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = ?"),
                    {schema}, QStringLiteral("looking for schema \"%1\"").arg(schema));
                if (!found.next()) {
                    reader.Fail(QStringLiteral("there is no schema \"%1\"").arg(schema));
                }
            }

            const QString orgName = reader.FindTable(schema, kOrgTable);
            const QString orgFrom =
                QuotedIdentifier(schema) + QLatin1Char('.') + QuotedIdentifier(orgName);
            const QSqlRecord orgColumns = reader.Columns(
                orgFrom, orgName, {kCode, kName, kPersonId, kType, kLevel, kHighCode});
            const QString level = ServerReader::ColumnName(orgColumns, kLevel);
            const QString code = ServerReader::ColumnName(orgColumns, kCode);
            // Numbers sort as numbers; text in byte order, as SQLite sorts it.
            const bool levelIsNumber = IsNumberType(orgColumns.field(level).metaType());
            const bool codeIsNumber = IsNumberType(orgColumns.field(code).metaType());
            QStringList order;
            if (levelIsNumber) {
                order << QuotedIdentifier(level);
            }
            // PostgreSQL rejects a collation on a number column, hence the two forms. With a
            // numeric LEVEL and a text CODE the clause is "LEVEL", "CODE" COLLATE "C"; with both
            // as text it is the second part alone.
            order << QuotedIdentifier(code) +
                         (codeIsNumber ? QString() : QStringLiteral(" COLLATE \"C\""));
            QSqlQuery units = reader.Run(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                                             .arg(orgFrom, order.join(QStringLiteral(", "))),
                                         {}, QStringLiteral("reading table \"%1\"").arg(orgName));
            tables.push_back(ServerReader::ReadAll(units, kOrgTable));
            tables.back().indexKeys = QStringList{level, code};
            tables.back().numberColumn = level;

            const QString personName = reader.FindTable(schema, kPersonTable);
            const QString personFrom =
                QuotedIdentifier(schema) + QLatin1Char('.') + QuotedIdentifier(personName);
            const QSqlRecord personColumns =
                reader.Columns(personFrom, personName, {kPersonId, kDutyName, kName});
            const QString personId = ServerReader::ColumnName(personColumns, kPersonId);
            // Only the id decides this order, and no collation is given, so text ids follow the
            // column's own collation.
            QSqlQuery persons =
                reader.Run(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                               .arg(personFrom, QuotedIdentifier(personId)),
                           {}, QStringLiteral("reading table \"%1\"").arg(personName));
            tables.push_back(ServerReader::ReadAll(persons, kPersonTable));
            tables.back().indexKeys = QStringList{personId};
            // The transaction only read, so there is nothing to commit. After an error this line
            // is skipped, and closing the connection ends the transaction.
            db.rollback();
        } catch (const DataError& e) {
            failure = e.Message();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!failure.isEmpty()) {
        throw DataError(failure);
    }
    // Reached only when both tables were read in full, so a failed read never gets as far as
    // writing the file.
    WriteSqliteTables(Path(), tables, Durability::Scratch);
}

} // namespace velorin
