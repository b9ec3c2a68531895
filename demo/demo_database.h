#pragma once

#include <QSqlDatabase>
#include <QString>

class QSqlError;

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

private:
    QString path_;
    QString connectionName_;
};
