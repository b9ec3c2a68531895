/*
 * Turns a description of where an organisation's data lives into an OrgSource, and keeps that
 * description in the settings between runs. A filled csvUnits makes the source CSV whatever
 * `database` holds; after that IsServerUrl() tells a server from a SQLite file. Load() reads back
 * the keys that Save() writes, in the same settings group.
 */
#include "demo/source_spec.h"

#include "demo/csv_database.h"
#include "demo/data_error.h"
#include "demo/org_source.h"
#include "demo/server_copy.h"

#include <QSettings>

namespace velorin {

bool SourceSpec::IsServer() const {
    return !IsCsv() && IsServerUrl(database);
}

void SourceSpec::Save(QSettings& settings) const {
    settings.beginGroup(QStringLiteral("source"));
    // Empties the whole group first: a "csv" key left from an earlier source would make Load()
    // return a CSV source in place of the database.
    settings.remove(QString());
    if (IsCsv()) {
        settings.setValue(QStringLiteral("csv"), csvUnits);
        settings.setValue(QStringLiteral("persons"), csvPersons);
        settings.setValue(QStringLiteral("encoding"), TextEncodingName(csvEncoding));
        // TextEncodingName() gives "UTF-8" for Detect as well, so the automatic choice needs a key
        // of its own.
        settings.setValue(QStringLiteral("detect"), csvEncoding == TextEncoding::Detect);
    } else {
        settings.setValue(QStringLiteral("database"), database);
    }
    settings.endGroup();
}

std::optional<SourceSpec> SourceSpec::Load(QSettings& settings) {
    settings.beginGroup(QStringLiteral("source"));
    SourceSpec spec;
    spec.database = settings.value(QStringLiteral("database")).toByteArray();
    spec.csvUnits = settings.value(QStringLiteral("csv")).toByteArray();
    spec.csvPersons = settings.value(QStringLiteral("persons")).toByteArray();
    // Without the "detect" key the encoding is detected, and an encoding name that is not known
    // falls back to the same.
    if (!settings.value(QStringLiteral("detect"), true).toBool()) {
        spec.csvEncoding =
            TextEncodingFromName(settings.value(QStringLiteral("encoding")).toString())
                .value_or(TextEncoding::Detect);
    }
    settings.endGroup();
    if (spec.IsEmpty()) {
        return std::nullopt;
    }
    return spec;
}

std::unique_ptr<OrgSource> MakeOrgSource(const SourceSpec& spec) {
    if (spec.IsCsv()) {
        return std::make_unique<OrgSource>(std::make_unique<CsvDatabase>(
            CsvFiles{spec.csvUnits, spec.csvPersons, spec.csvEncoding}));
    }
    if (spec.IsServer()) {
        QString error;
        const auto address = ParseServerUrl(QString::fromUtf8(spec.database), &error);
        if (!address) {
            throw DataError(error);
        }
        return std::make_unique<OrgSource>(std::make_unique<ServerCopy>(*address));
    }
    return std::make_unique<OrgSource>(spec.database);
}

} // namespace velorin
