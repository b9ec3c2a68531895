#pragma once

#include <QString>

namespace velorin {

class RowChecks;
class TDataControl;

// Reads a whole organisation from the demo's SQLite file into a chart feed
// the way the demo window loads it (rows in key order, one box description
// per unit with its person), without any window. The file is opened
// read-only. Throws DataError when the data cannot be read; suspicious rows
// go to `checks` when it is given.
void LoadOrganisation(const QString& databasePath, TDataControl& feed, RowChecks* checks = nullptr);

} // namespace velorin
