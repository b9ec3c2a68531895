#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

class QSqlError;

namespace velorin {

// A read-only connection to one SQLite file that holds the organisation and
// person tables. The file and its folder are never written and nothing is
// created: a name that does not lead to an existing regular file is refused
// before SQLite sees it (a pipe would block the open for ever), and the
// connection is opened read-only. A name that is not UTF-8 is reached
// through a link in a private temporary folder. A database locked by a writer is waited for
// up to BusyTimeoutMs before a statement gives up.
//
// A database in write-ahead-log mode is read through its existing shared
// index without writing to it; without one (nobody has the database open, so
// the file holds every change) it is read as an unchanging file, which needs
// no index beside it.
//
// What one statement may do is bounded, since the tables may be views that
// never end: it is interrupted after StatementDeadline, and SQLite's memory
// (temporary storage included, which is kept in memory) is limited to
// MemoryLimitBytes for the whole program.
class DemoDatabase {
public:
    // `filePath` is turned into bytes as Qt names files.
    explicit DemoDatabase(const QString& filePath);
    // `fileName`: the bytes of the name as the system takes them, which need
    // not be valid UTF-8.
    explicit DemoDatabase(QByteArray fileName);
    ~DemoDatabase();
    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;

    static constexpr int BusyTimeoutMs = 1500;
    static constexpr long long MemoryLimitBytes = 512LL * 1024 * 1024;

    // How long one statement may run; changeable before Open.
    std::chrono::milliseconds StatementDeadline{std::chrono::seconds(60)};

    // The file name for messages and views.
    const QString& FilePath() const { return path_; }

    // Opens the connection unless it is open; throws DataError.
    void Open();
    bool IsOpen() const;
    // The connection; valid after Open.
    QSqlDatabase Connection() const;

    // A message for a failed statement that names the file and says what was
    // being done (`doing`, e.g. "reading table \"SaWonList\"").
    QString Explain(const QSqlError& error, const QString& doing) const;

    // The file name as it appears in messages (quoted, native separators).
    QString QuotedPath() const;

    // Starts the clock of the statement about to run (see StatementDeadline).
    void StartStatement();

    // Non-zero while a ReadSnapshot holds the file, different for each
    // snapshot: rows read under the same snapshot are still what the file holds.
    int SnapshotId() const { return snapshotId_; }

    // A number that changes whenever another connection has changed the file
    // since this one last looked (SQLite's data version); -1 when it cannot be
    // read. Equal numbers around a read mean the read saw one state of the file.
    qint64 DataVersion() const;
    // Frees the pages the connection holds cached. A load reads every page
    // of its tables once; its cache would otherwise hold memory as large as
    // the tables for later reads that are as quick from the file.
    void ReleaseCache();

private:
    friend class ReadSnapshot;
    static int Progress(void* database);

    QByteArray fileName_;
    QString path_;
    QString connectionName_;
    std::unique_ptr<QTemporaryDir> link_; // where a name that is not UTF-8 is linked from
    std::chrono::steady_clock::time_point statementEnd_;
    bool deadlinePassed_ = false;
    int snapshotId_ = 0;
    int lastSnapshotId_ = 0;
};

// Holds one read transaction on an open database for as long as it lives, so
// that a load that looks up a row per unit reads one consistent state of the
// file and takes the file's lock once instead of once per statement. Where
// the transaction cannot begin, statements run on their own as before.
class ReadSnapshot {
public:
    explicit ReadSnapshot(DemoDatabase& database);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    DemoDatabase& database_;
    QSqlDatabase connection_;
    bool begun_ = false;
};

} // namespace velorin
