// The demo's loader over SQLite files made from the fuzzer's bytes, the
// checks of the rows it read, and the chart built from them. Qt SQL opens databases from files
// only, so each input is written to a file in /dev/shm. The first byte chooses: even, the rest of
// the input is the file itself (mutated databases; most fail SQLite's header checks); odd, the rest
// describes rows that are written into well-formed tables, with column types and values of every
// storage class taken from the bytes.
#include "demo/data_error.h"
#include "demo/org_loader.h"
#include "demo/org_tables.h"
#include "demo/row_checks.h"
#include "fuzz_support.h"

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <unistd.h>

#include <cstdint>

using namespace velorin;

namespace {

QString InputPath() {
    return QStringLiteral("/dev/shm/velorin-fuzz-%1.db").arg(::getpid());
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// One value of any storage class, from the bytes.
QVariant Value(fuzz::Bytes& bytes, int row) {
    static const char* const kTexts[] = {"A0000", "a0000", "B1",   "1",   "2",  " 3 ", "01",
                                         "",      "R&D",   "기획", "1e9", "-5", "NaN", "1.25"};
    const int kind = bytes.Below(8);
    switch (kind) {
    case 0:
        return QVariant(); // NULL
    case 1:
        return QVariant(static_cast<qlonglong>(static_cast<std::int8_t>(bytes.Next())));
    case 2:
        return QVariant(static_cast<double>(bytes.Next()) / 4.0);
    case 3: {
        QByteArray blob;
        for (int i = bytes.Below(6); i > 0; --i) {
            blob.append(static_cast<char>(bytes.Next()));
        }
        return QVariant(blob);
    }
    case 4:
        return QVariant(static_cast<qlonglong>(bytes.Next()) << (bytes.Below(4) * 16));
    case 5:
        return QVariant(QStringLiteral("U%1").arg(row - bytes.Below(4)));
    default:
        return QVariant(
            QString::fromUtf8(kTexts[bytes.Below(static_cast<int>(std::size(kTexts)))]));
    }
}

// Writes tables of the demo's layout (or nearly) from the bytes.
bool WriteRows(fuzz::Bytes& bytes, const QString& path) {
    QFile::remove(path);
    const QString connection = QStringLiteral("velorin-fuzz-writer");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ok = db.open();
        if (ok) {
            static const char* const kTypes[] = {"", "TEXT", "INTEGER", "REAL", "BLOB"};
            const auto type = [&] {
                return QString::fromLatin1(
                    kTypes[bytes.Below(static_cast<int>(std::size(kTypes)))]);
            };
            QStringList orgColumns = {"CODE", "NAME", "PERSON_ID", "TYPE", "LEVEL", "HIGH_CODE"};
            if (bytes.Below(16) == 0) {
                orgColumns.removeAt(bytes.Below(static_cast<int>(orgColumns.size())));
            }
            QStringList defs;
            for (const QString& c : orgColumns) {
                defs << QStringLiteral("\"%1\" %2").arg(c, type());
            }
            QSqlQuery q(db);
            ok = q.exec(
                QStringLiteral("CREATE TABLE \"ORGANIZATION_BASE\" (%1)").arg(defs.join(", ")));
            ok = ok && q.exec(QStringLiteral("CREATE TABLE \"SaWonList\" (\"PERSON_ID\" %1, "
                                             "\"DUTY_NAME\" %2, \"NAME\" %3)")
                                  .arg(type(), type(), type()));
            // One transaction for all rows: a file of its own per row's journal
            // would make writing the input most of the time an input takes.
            ok = ok && db.transaction();
            const QString marks = QStringList(orgColumns.size(), QStringLiteral("?")).join(", ");
            ok = ok &&
                 q.prepare(
                     QStringLiteral("INSERT INTO \"ORGANIZATION_BASE\" VALUES (%1)").arg(marks));
            const int rows = bytes.Below(40);
            for (int r = 0; ok && r < rows && !bytes.Empty(); ++r) {
                for (int c = 0; c < orgColumns.size(); ++c) {
                    q.bindValue(c, Value(bytes, r));
                }
                ok = q.exec();
            }
            const int persons = bytes.Below(8);
            QSqlQuery person(db);
            ok = ok && person.prepare(QStringLiteral("INSERT INTO \"SaWonList\" VALUES (?, ?, ?)"));
            for (int p = 0; ok && p < persons; ++p) {
                for (int c = 0; c < 3; ++c) {
                    person.bindValue(c, Value(bytes, p));
                }
                ok = person.exec();
            }
            ok = ok && db.commit();
            q.finish();
            person.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::StartApplication();
    if (size == 0) {
        return 0;
    }
    const QString path = InputPath();
    fuzz::Bytes bytes(data + 1, size - 1);
    const bool written = (data[0] & 1) == 0
                             ? WriteFile(path, QByteArray(reinterpret_cast<const char*>(data + 1),
                                                          static_cast<qsizetype>(size - 1)))
                             : WriteRows(bytes, path);
    if (!written) {
        QFile::remove(path);
        return 0;
    }
    TDataControl feed;
    // The checks that warn of rows that load but look wrong (duplicates,
    // circles, missing parents) run on every row read, as in the program.
    RowChecks checks(QStringLiteral("ORGANIZATION_BASE"));
    bool readToEnd = true;
    try {
        LoadOrganisation(path, feed, &checks);
    } catch (const DataError&) {
        // What was read before the problem is still charted.
        readToEnd = false;
    }
    checks.Finish(QString(), readToEnd, QString(orgtables::kRootCode));
    QFile::remove(path);
    TOrgChart chart;
    chart.SetupPageArea();
    fuzz::Walk(chart, feed, (data[0] >> 1) % 2 == 0 ? 100 : 50);
    return 0;
}
