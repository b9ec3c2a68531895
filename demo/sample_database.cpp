/*
 * Builds an SQLite file from the SQL script in the program's resources and reuses it as long as it
 * was built from the same script. EnsureDefault tries the program's folder and then the user's
 * data folder. In each, TryEnsureIn compares the checksum stored in the file's user_version with
 * that of the script, and calls Create when they differ or the file is missing. Create fills a
 * temporary file in one transaction and renames it over the final name, so a failed build leaves
 * an existing file as it was.
 */
#include "demo/sample_database.h"

#include "demo/data_error.h"
#include "demo/sql_names.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace velorin {

namespace {

// The user_version of an existing SQLite file, read without writing it; -1
// when the file cannot be read as a database.
int StoredChecksum(const QString& path) {
    const QString name = UniqueConnectionName("sample-probe");
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA user_version")) && query.next()) {
                version = query.value(0).toInt();
            }
        }
        db.close();
    }
    // The block above has ended the lives of the query and the database handle. Removing a
    // connection that is still in use makes Qt warn and breaks its queries.
    QSqlDatabase::removeDatabase(name);
    return version;
}

bool TryEnsureIn(const QString& folder, const QString& sql, QString* path, QString* error) {
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create the folder \"%1\"").arg(folder);
        return false;
    }
    *path = QDir(folder).filePath(QLatin1String(SampleDatabase::kFileName));
    // A file that cannot be read gives -1 and a database that was never stamped gives 0. Checksum
    // returns neither, so both are built anew. The checksum is that of the script, not of the
    // rows, so a file whose rows were edited later is kept.
    if (QFileInfo::exists(*path) && StoredChecksum(*path) == SampleDatabase::Checksum(sql)) {
        return true;
    }
    return SampleDatabase::Create(*path, sql, error);
}

} // namespace

QString SampleDatabase::Sql() {
    QFile file(QStringLiteral(":/velorin/sample.sql"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

int SampleDatabase::Checksum(const QString& sql) {
    const QByteArray hash = QCryptographicHash::hash(sql.toUtf8(), QCryptographicHash::Sha1);
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        // Without the cast, a byte of 0x80 or more could be sign-extended and overwrite the higher
        // bits. The bytes 12 34 56 78 (hex) give 0x12345678, and setting the lowest bit makes it
        // 0x12345679.
        value = (value << 8) | static_cast<unsigned char>(hash[i]);
    }
    // user_version is a signed 32-bit number; keep it positive and non-zero.
    return (value & 0x7FFFFFFF) | 1;
}

// Create executes one statement at a time, so the script is cut at each semicolon outside quotes
// and comments. The text "INSERT INTO t VALUES('a;b'); -- x;" followed by a line "SELECT 1" gives
// two statements. Comments are dropped, pieces that are only blanks are left out, and the last
// statement needs no semicolon.
QStringList SampleDatabase::SplitStatements(const QString& sql) {
    QStringList statements;
    QString current;
    enum class State { Plain, Single, Double, LineComment, BlockComment };
    State state = State::Plain;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        switch (state) {
        case State::Plain:
            if (c == QLatin1Char('\'')) {
                state = State::Single;
            } else if (c == QLatin1Char('"')) {
                state = State::Double;
            } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                state = State::LineComment;
                ++i;
                continue;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = State::BlockComment;
                ++i;
                continue;
            } else if (c == QLatin1Char(';')) {
                if (!current.trimmed().isEmpty()) {
                    statements << current.trimmed();
                }
                current.clear();
                continue;
            }
            current += c;
            break;
        case State::Single:
        case State::Double: {
            current += c;
            const QChar quote = state == State::Single ? QLatin1Char('\'') : QLatin1Char('"');
            if (c == quote) {
                if (next == quote) { // a doubled quote stays inside
                    current += next;
                    ++i;
                } else {
                    state = State::Plain;
                }
            }
            break;
        }
        case State::LineComment:
            if (c == QLatin1Char('\n')) {
                state = State::Plain;
                // The line break stays, so the words before and after the comment do not run
                // together; the space put in for a block comment does the same.
                current += c;
            }
            break;
        case State::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = State::Plain;
                current += QLatin1Char(' ');
                ++i;
            }
            break;
        }
    }
    if (!current.trimmed().isEmpty()) {
        statements << current.trimmed();
    }
    return statements;
}

bool SampleDatabase::Create(const QString& path, const QString& sql, QString* error) {
    QString failure;
    // The process id keeps two programs that build the file at the same time from writing to one
    // temporary file.
    const QString temporary =
        QStringLiteral("%1.%2.tmp").arg(path).arg(QCoreApplication::applicationPid());
    QFile::remove(temporary);
    const QString name = UniqueConnectionName("sample-create");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temporary);
        if (!db.open()) {
            failure =
                QStringLiteral("cannot create \"%1\": %2").arg(temporary, db.lastError().text());
        } else {
            QSqlQuery query(db);
            db.transaction();
            for (const QString& statement : SplitStatements(sql)) {
                if (!query.exec(statement)) {
                    failure = QStringLiteral("the sample SQL failed: %1 in: %2")
                                  .arg(query.lastError().text(), statement.left(200));
                    break;
                }
            }
            if (failure.isEmpty() &&
                !query.exec(QStringLiteral("PRAGMA user_version = %1").arg(Checksum(sql)))) {
                failure = query.lastError().text();
            }
            if (failure.isEmpty() && !db.commit()) {
                failure = db.lastError().text();
            }
            // Lets go of the last statement before the connection is closed.
            query = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (failure.isEmpty()) {
        std::error_code ec;
        // Unlike QFile::rename, this replaces a file that already has the final name, as happens
        // when the script has changed.
        std::filesystem::rename(QFile::encodeName(temporary).toStdString(),
                                QFile::encodeName(path).toStdString(), ec);
        if (ec) {
            failure = QStringLiteral("cannot write \"%1\": %2")
                          .arg(path, QString::fromStdString(ec.message()));
        }
    }
    if (!failure.isEmpty()) {
        QFile::remove(temporary);
        if (error) {
            *error = failure;
        }
        return false;
    }
    return true;
}

QString SampleDatabase::EnsureDefault() {
    const QString sql = Sql();
    if (sql.isEmpty()) {
        throw DataError(QStringLiteral("The program carries no sample organisation."));
    }
    QString path;
    QString firstError;
    // A matching file here is enough even if the folder cannot be written to. Otherwise a failed
    // build leads on to the data folder, and the first reason is kept for the message in case both
    // fail.
    if (TryEnsureIn(QCoreApplication::applicationDirPath(), sql, &path, &firstError)) {
        return path;
    }
    QString secondError;
    const QString dataFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (TryEnsureIn(dataFolder, sql, &path, &secondError)) {
        return path;
    }
    throw DataError(
        QStringLiteral("Cannot build the sample database: %1; %2.").arg(firstError, secondError));
}

} // namespace velorin
