/*
 * Turns the generated rows into a fresh SQLite file. WriteOrgDatabase removes the old file, opens
 * a connection under a name of its own and hands it to WriteRows, which creates the tables and
 * inserts all rows in one transaction. Errors surface as std::runtime_error carrying the path and
 * the driver's text. On each way out the handles and queries must be gone before the connection
 * name is removed.
 */
#include "org_database_writer.h"

#include "org_generator.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <stdexcept>

namespace velorin {

namespace {

// The demo's schema; rows are read in the order of the organisation key.
const char* const kSchema[] = {
    R"(CREATE TABLE "ORGANIZATION_BASE" (
        "CODE" TEXT NOT NULL, "NAME" TEXT NOT NULL, "PERSON_ID" TEXT NOT NULL,
        "TYPE" TEXT NOT NULL, "LEVEL" INTEGER NOT NULL, "HIGH_CODE" TEXT NOT NULL,
        PRIMARY KEY ("LEVEL", "CODE")))",
    R"(CREATE TABLE "SaWonList" (
        "PERSON_ID" TEXT NOT NULL PRIMARY KEY, "DUTY_NAME" TEXT NOT NULL, "NAME" TEXT NOT NULL))",
};

// The tables hold no NULLs: a root names no parent with empty text.
QString Text(const QString& value) {
    // Qt binds a null QString as SQL NULL, which the NOT NULL columns would reject.
    return value.isNull() ? QString(QLatin1String("")) : value;
}

void Fail(const QString& path, const QString& doing, const QSqlError& error) {
    throw std::runtime_error(
        QStringLiteral("%1 %2: %3").arg(doing, path, error.text()).toStdString());
}

void Exec(QSqlQuery& query, const QString& path) {
    if (!query.exec()) {
        Fail(path, QStringLiteral("writing"), query.lastError());
    }
}

void WriteRows(QSqlDatabase& db, const OrgTables& tables, const QString& path) {
    for (const char* statement : kSchema) {
        QSqlQuery create(db);
        if (!create.exec(QString::fromUtf8(statement))) {
            Fail(path, QStringLiteral("creating the tables of"), create.lastError());
        }
    }
    // Without an explicit transaction SQLite would commit after every insert, which is far slower.
    // An exception before the commit leaves the rows unwritten.
    if (!db.transaction()) {
        Fail(path, QStringLiteral("writing"), db.lastError());
    }
    // Prepared once and bound again for each row. As a local it is destroyed before the caller
    // closes the connection.
    QSqlQuery unit(db);
    unit.prepare(QStringLiteral(
        R"(INSERT INTO "ORGANIZATION_BASE" ("CODE", "NAME", "PERSON_ID", "TYPE", "LEVEL", "HIGH_CODE") VALUES (?, ?, ?, ?, ?, ?))"));
    for (const OrgUnitRow& row : tables.Units) {
        unit.bindValue(0, Text(row.Code));
        unit.bindValue(1, Text(row.Name));
        unit.bindValue(2, Text(row.PersonId));
        unit.bindValue(3, Text(row.Type));
        unit.bindValue(4, row.Level);
        unit.bindValue(5, Text(row.HighCode));
        Exec(unit, path);
    }
    QSqlQuery person(db);
    person.prepare(QStringLiteral(
        R"(INSERT INTO "SaWonList" ("PERSON_ID", "DUTY_NAME", "NAME") VALUES (?, ?, ?))"));
    for (const PersonRow& row : tables.Persons) {
        person.bindValue(0, Text(row.PersonId));
        person.bindValue(1, Text(row.DutyName));
        person.bindValue(2, Text(row.Name));
        Exec(person, path);
    }
    if (!db.commit()) {
        Fail(path, QStringLiteral("writing"), db.lastError());
    }
}

} // namespace

void WriteOrgDatabase(const OrgTables& tables, const QString& path) {
    // The old file has to go first, since CREATE TABLE fails on tables that already exist.
    if (QFile::exists(path) && !QFile::remove(path)) {
        throw std::runtime_error(QStringLiteral("cannot replace %1").arg(path).toStdString());
    }
    static std::atomic<int> counter{0};
    // addDatabase replaces a connection of the same name, so each call takes a new number; the
    // atomic counter keeps that true across threads.
    const QString name = QStringLiteral("velorin-generated-%1").arg(counter++);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            // Copied before the handle is dropped, because the message is built after the
            // connection is gone.
            const QSqlError error = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            Fail(path, QStringLiteral("opening"), error);
        }
        try {
            WriteRows(db, tables, path);
        } catch (...) {
            db.close();
            // Assigning an empty handle releases the connection; removeDatabase warns about one
            // still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace velorin
