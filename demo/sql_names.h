#pragma once

#include <QString>

namespace velorin {

// `name` as an SQL identifier: in double quotes, its own double quotes
// doubled, so that no table, column or schema name can end the identifier
// and run on as SQL.
QString QuotedIdentifier(const QString& name);

// A Qt SQL connection name no other connection of the process has, with
// `purpose` in it for whoever reads a list of them. Qt keeps connections by
// name: two users of one name would open and close each other's database.
QString UniqueConnectionName(const char* purpose);

} // namespace velorin
