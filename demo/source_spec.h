#pragma once

#include "demo/text_decoding.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace velorin {

class OrgSource;

// Where the organisation comes from: a SQLite file, a PostgreSQL server URL
// (in `database`), or CSV files. Names are kept as the bytes the system
// takes.
struct SourceSpec {
    QByteArray database; // SQLite file or server URL
    QByteArray csvUnits;
    QByteArray csvPersons;
    TextEncoding csvEncoding = TextEncoding::Detect;

    // A SQLite file or a server URL.
    static SourceSpec Database(const QByteArray& name) {
        SourceSpec spec;
        spec.database = name;
        return spec;
    }

    bool IsCsv() const { return !csvUnits.isEmpty(); }
    bool IsServer() const;
    bool IsEmpty() const { return database.isEmpty() && csvUnits.isEmpty(); }

    // Remembers the source in `settings`, or reads what was remembered
    // (nothing when no source was).
    void Save(QSettings& settings) const;
    static std::optional<SourceSpec> Load(QSettings& settings);
};

// The tables of the source, not yet opened: a SQLite file is read where it
// is; CSV files and a server's tables are first read whole into a private
// copy. Throws DataError when CSV files or a server cannot be read.
std::unique_ptr<OrgSource> MakeOrgSource(const SourceSpec& spec);

} // namespace velorin
