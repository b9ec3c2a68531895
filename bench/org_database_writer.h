#pragma once

#include <QString>

namespace velorin {

struct OrgTables;

// Writes generated organisation and person rows into a new SQLite file laid
// out as the demo reads it (tables "ORGANIZATION_BASE" and "SaWonList"). An
// existing file at `path` is replaced. Every value enters SQL as a bound
// value. Throws std::runtime_error when the file cannot be written.
void WriteOrgDatabase(const OrgTables& tables, const QString& path);

} // namespace velorin
