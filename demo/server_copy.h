#pragma once

#include "demo/private_copy.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velorin {

// Where the organisation lives on a PostgreSQL server, from a URL of the
// form postgresql://USER@HOST:PORT/DBNAME?schema=NAME&sslmode=MODE (port,
// schema and sslmode optional).
struct ServerAddress {
    QString user;
    QString host;
    int port = 5432;
    QString database;
    QString schema;  // empty: the server's current schema
    QString sslMode; // empty: the client library's default
    // The URL as messages show it.
    QString Display() const;
};

// True for a name that is meant as a server URL (postgresql:// or
// postgres://), which is then parsed by ParseServerUrl.
bool IsServerUrl(const QByteArray& name);

// The address a URL names; nothing with `error` set when the URL is not one
// this program reads, or when it carries a password (a password comes from
// PGPASSWORD or ~/.pgpass, never from a command line others can see).
std::optional<ServerAddress> ParseServerUrl(const QString& url, QString* error);

// The demo's two tables read from a PostgreSQL server, in one read-only
// transaction, into a private copy. Tables are found under their names as
// written in the demo's SQL (created quoted) or in lower case (created
// without quotes); the schema and table names enter SQL quoted as
// identifiers, every value as a bound value. Units are read in the order of
// their numeric LEVEL, then CODE in byte order, as SQLite orders them.
class ServerCopy : public PrivateCopy {
public:
    // Reads the tables; throws DataError for a server that cannot be
    // reached, a refused login, or a missing schema, table or column.
    explicit ServerCopy(const ServerAddress& address);
};

} // namespace velorin
