#include "demo/demo_database.h"

#include "demo/data_error.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace velorin {

namespace {

// SQLite's primary result codes; the driver may report extended codes, whose
// low byte is the primary one.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

int PrimaryCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : -1;
}

QString NextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("velorin-demo-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

DemoDatabase::DemoDatabase(QString filePath)
    : path_(std::move(filePath)), connectionName_(NextConnectionName()) {}

DemoDatabase::~DemoDatabase() {
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

QString DemoDatabase::QuotedPath() const {
    return QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(path_));
}

bool DemoDatabase::IsOpen() const {
    return QSqlDatabase::contains(connectionName_) &&
           QSqlDatabase::database(connectionName_, false).isOpen();
}

QSqlDatabase DemoDatabase::Connection() const {
    return QSqlDatabase::database(connectionName_, false);
}

void DemoDatabase::Open() {
    if (IsOpen()) {
        return;
    }
    // SQLite would report a missing file only vaguely; a folder or a missing
    // file gets a plain answer here, and nothing is ever created at the path.
    const QFileInfo info(path_);
    if (path_.isEmpty() || !info.exists()) {
        throw DataError(QStringLiteral("The database file %1 does not exist.").arg(QuotedPath()));
    }
    if (info.isDir()) {
        throw DataError(QStringLiteral("%1 is a folder, not a database file.").arg(QuotedPath()));
    }
    if (!info.isReadable()) {
        throw DataError(QStringLiteral("The database file %1 cannot be read (permission denied).")
                            .arg(QuotedPath()));
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        throw DataError(QStringLiteral("Cannot open %1: the SQLite driver of Qt SQL is not "
                                       "installed.")
                            .arg(QuotedPath()));
    }
    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(path_);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        throw DataError(Explain(db.lastError(), QStringLiteral("opening it")));
    }
    // SQLite reads the file header lazily; one look at the schema finds a
    // file that is no database (or is locked) now rather than at the first row.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QString message = Explain(probe.lastError(), QStringLiteral("opening it"));
        probe = QSqlQuery();
        db.close();
        throw DataError(message);
    }
}

QString DemoDatabase::Explain(const QSqlError& error, const QString& doing) const {
    const QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    switch (PrimaryCode(error)) {
    case kSqliteBusy:
    case kSqliteLocked:
        return QStringLiteral("The database %1 is locked by another program; gave up %2 after "
                              "waiting %3 seconds (%4).")
            .arg(QuotedPath(), doing)
            .arg(BusyTimeoutMs / 1000.0)
            .arg(detail);
    case kSqliteNotADatabase:
        return QStringLiteral("%1 is not a database (%2).").arg(QuotedPath(), detail);
    case kSqliteCorrupt:
        return QStringLiteral("The database %1 is damaged (%2) while %3.")
            .arg(QuotedPath(), detail, doing);
    case kSqliteCantOpen:
        return QStringLiteral("The database %1 cannot be opened (%2).").arg(QuotedPath(), detail);
    default:
        return QStringLiteral("Error in the database %1 while %2: %3.")
            .arg(QuotedPath(), doing, detail);
    }
}

ReadSnapshot::ReadSnapshot(DemoDatabase& database)
    : database_(database), connection_(database.Connection()) {
    begun_ = connection_.isOpen() && connection_.transaction();
    if (begun_) {
        database_.snapshotId_ = ++database_.lastSnapshotId_;
    }
}

ReadSnapshot::~ReadSnapshot() {
    if (begun_) {
        database_.snapshotId_ = 0;
        // Nothing was written: ending the transaction only drops the lock.
        connection_.rollback();
    }
}

} // namespace velorin
