#include "demo/demo_database.h"

#include "demo/data_error.h"
#include "demo/output_file.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace velorin {

namespace {

// SQLite's primary result codes; the driver may report extended codes, whose
// low byte is the primary one.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteNoMemory = 7;
constexpr int kSqliteInterrupt = 9;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

int PrimaryCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xFF) : -1;
}

// SQLite runs the progress handler every this many virtual machine steps.
constexpr int kProgressSteps = 10000;

bool FileExists(const QByteArray& name, off_t* size = nullptr) {
    struct stat info {};
    if (stat(name.constData(), &info) != 0) {
        return false;
    }
    if (size) {
        *size = info.st_size;
    }
    return true;
}

// Whether the file's header says it keeps changes in a write-ahead log. The
// header is read through SQLite, as an unchanging file: a file descriptor of
// our own would drop every lock this process holds on the file when closed.
bool InWalMode(const QByteArray& uri) {
    sqlite3* probe = nullptr;
    bool wal = false;
    if (sqlite3_open_v2((uri + "?mode=ro&immutable=1").constData(), &probe,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_file* file = nullptr;
        unsigned char header[100] = {};
        if (sqlite3_file_control(probe, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
            file && file->pMethods &&
            file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK) {
            wal = std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2 &&
                  header[19] == 2;
        }
    }
    sqlite3_close(probe);
    return wal;
}

QString NextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("velorin-demo-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

DemoDatabase::DemoDatabase(const QString& filePath)
    : fileName_(QFile::encodeName(filePath)), path_(filePath),
      connectionName_(NextConnectionName()) {}

DemoDatabase::DemoDatabase(QByteArray fileName)
    : fileName_(std::move(fileName)), path_(QString::fromUtf8(fileName_)),
      connectionName_(NextConnectionName()) {}

DemoDatabase::~DemoDatabase() {
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

int DemoDatabase::Progress(void* database) {
    auto* self = static_cast<DemoDatabase*>(database);
    if (std::chrono::steady_clock::now() > self->statementEnd_) {
        self->deadlinePassed_ = true;
        return 1; // interrupts the statement
    }
    return 0;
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
    // SQLite would report a missing file only vaguely, create one, or wait
    // for ever on a pipe; the name is checked here first.
    struct stat info {};
    if (fileName_.isEmpty() || stat(fileName_.constData(), &info) != 0) {
        const int error = fileName_.isEmpty() ? ENOENT : errno;
        if (error == ENOENT || error == ENOTDIR) {
            throw DataError(
                QStringLiteral("The database file %1 does not exist.").arg(QuotedPath()));
        }
        throw DataError(QStringLiteral("The database file %1 cannot be opened (%2).")
                            .arg(QuotedPath(), QString::fromLocal8Bit(std::strerror(error))));
    }
    if (S_ISDIR(info.st_mode)) {
        throw DataError(QStringLiteral("%1 is a folder, not a database file.").arg(QuotedPath()));
    }
    if (!S_ISREG(info.st_mode)) {
        throw DataError(
            QStringLiteral("%1 is not a database (it is not a regular file).").arg(QuotedPath()));
    }
    if (access(fileName_.constData(), R_OK) != 0) {
        throw DataError(QStringLiteral("The database file %1 cannot be read (permission denied).")
                            .arg(QuotedPath()));
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        throw DataError(QStringLiteral("Cannot open %1: the SQLite driver of Qt SQL is not "
                                       "installed.")
                            .arg(QuotedPath()));
    }

    // Qt hands SQLite names as UTF-8. A name that is not UTF-8 is reached
    // through a link of our own, which SQLite follows to the file's real name.
    QByteArray sqliteName = fileName_;
    if (QString::fromUtf8(fileName_).toUtf8() != fileName_) {
        char resolved[PATH_MAX];
        link_ = std::make_unique<QTemporaryDir>();
        sqliteName = QFile::encodeName(link_->filePath(QStringLiteral("database")));
        if (!realpath(fileName_.constData(), resolved) ||
            symlink(resolved, sqliteName.constData()) != 0) {
            throw DataError(QStringLiteral("The database file %1 cannot be opened (%2).")
                                .arg(QuotedPath(), QString::fromLocal8Bit(std::strerror(errno))));
        }
    }
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(QString::fromUtf8(sqliteName), "/");

    QByteArray options = "mode=ro";
    if (InWalMode(uri)) {
        // The log and its shared index lie beside the file a link leads to.
        char resolved[PATH_MAX];
        const QByteArray real =
            realpath(fileName_.constData(), resolved) ? QByteArray(resolved) : fileName_;
        off_t walSize = 0;
        const bool hasWal = FileExists(real + "-wal", &walSize) && walSize > 0;
        if (FileExists(real + "-shm")) {
            // Read the index as it stands; a reader that may not write it
            // keeps its own copy in memory.
            options += "&readonly_shm=1";
        } else if (!hasWal || access(FolderOf(real).constData(), W_OK) != 0) {
            // Nobody has the database open (or nobody could write beside it):
            // the file holds every change, and reading it as unchanging
            // creates no index beside it.
            options += "&immutable=1";
        } else {
            throw DataError(QStringLiteral("The database %1 keeps changes in its write-ahead log "
                                           "but has no shared index beside it; it cannot be read "
                                           "without writing one.")
                                .arg(QuotedPath()));
        }
    }

    QSqlDatabase db = QSqlDatabase::contains(connectionName_)
                          ? QSqlDatabase::database(connectionName_, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db.setDatabaseName(QString::fromUtf8(uri + '?' + options));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;"
                                        "QSQLITE_BUSY_TIMEOUT=%1")
                             .arg(BusyTimeoutMs));
    if (!db.open()) {
        throw DataError(Explain(db.lastError(), QStringLiteral("opening it")));
    }
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
        if (connection) {
            sqlite3_hard_heap_limit64(MemoryLimitBytes);
            sqlite3_progress_handler(connection, kProgressSteps, &DemoDatabase::Progress, this);
            // Every statement starts its own clock.
            sqlite3_trace_v2(
                connection, SQLITE_TRACE_STMT,
                [](unsigned, void* database, void*, void*) {
                    auto* self = static_cast<DemoDatabase*>(database);
                    self->statementEnd_ =
                        std::chrono::steady_clock::now() + self->StatementDeadline;
                    self->deadlinePassed_ = false;
                    return 0;
                },
                this);
        }
    }
    statementEnd_ = std::chrono::steady_clock::now() + StatementDeadline;
    {
        // Sorting and temporary tables stay in memory, within the limit,
        // instead of growing files in the temporary folder. A load reads
        // each table once, in order, and the persons by their index: a
        // page cache of 512 KiB serves it as fast as the default 2 MB, which
        // a large file would fill at the peak of the load.
        QSqlQuery pragma(db);
        pragma.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        pragma.exec(QStringLiteral("PRAGMA cache_size = -512"));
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
    case kSqliteInterrupt:
        if (deadlinePassed_) {
            return QStringLiteral("The database %1 took too long; gave up %2 after %3 seconds "
                                  "(a table that never ends?).")
                .arg(QuotedPath(), doing)
                .arg(std::chrono::duration<double>(StatementDeadline).count());
        }
        break;
    case kSqliteNoMemory:
        return QStringLiteral("The database %1 needs more memory than a load may take (%2 MB); "
                              "gave up %3 (a table that never ends?).")
            .arg(QuotedPath())
            .arg(MemoryLimitBytes / (1024 * 1024))
            .arg(doing);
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
        break;
    }
    return QStringLiteral("Error in the database %1 while %2: %3.")
        .arg(QuotedPath(), doing, detail);
}

qint64 DemoDatabase::DataVersion() const {
    QSqlQuery query(Connection());
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next()) {
        return -1;
    }
    bool ok = false;
    const qint64 version = query.value(0).toLongLong(&ok);
    return ok ? version : -1;
}

void DemoDatabase::ReleaseCache() {
    // Only memory is at stake: a failure leaves the cache as it was.
    if (!IsOpen()) {
        return;
    }
    QSqlQuery query(Connection());
    query.exec(QStringLiteral("PRAGMA shrink_memory"));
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
