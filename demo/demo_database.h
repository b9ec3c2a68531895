#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlError;

namespace velorin {

// A read-only connection to one SQLite file that holds the organisation and
// person tables. The file is never written and never created: a path that
// does not name an existing file is refused before SQLite sees it, and the
// connection is opened read-only. A database locked by a writer is waited for
// up to BusyTimeoutMs before a statement gives up.
class DemoDatabase {
public:
    explicit DemoDatabase(QString filePath);
    ~DemoDatabase();
    DemoDatabase(const DemoDatabase&) = delete;
    DemoDatabase& operator=(const DemoDatabase&) = delete;

    static constexpr int BusyTimeoutMs = 1500;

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

    // Non-zero while a ReadSnapshot holds the file, different for each
    // snapshot: rows read under the same snapshot are still what the file holds.
    int SnapshotId() const { return snapshotId_; }

private:
    friend class ReadSnapshot;

    QString path_;
    QString connectionName_;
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
