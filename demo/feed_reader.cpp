#include "demo/feed_reader.h"

#include "demo/db_table.h"
#include "demo/org_tables.h"
#include "demo/row_checks.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_data_info.h>
#include <velorin/chart/unit_description.h>

#include <QSet>
#include <QStringList>

#include <utility>
#include <vector>

namespace velorin {

using namespace orgtables;

namespace {

// Rows whose persons are looked up together.
constexpr int kPersonsAhead = 256;

// The places of a table's fields in its rows, each found when first read. A
// walk reads the same fields in every row, and finding one by name compares
// it with the table's field names each time. A field the table lacks throws
// where it is first read, as reading it by name would.
class FieldPlaces {
public:
    explicit FieldPlaces(const DbTable& table) : table_(table) {}

    int operator()(QLatin1String name) {
        for (const auto& [known, index] : places_) {
            if (known == name) {
                return index;
            }
        }
        const int index = table_.FieldIndex(name);
        places_.emplace_back(name, index);
        return index;
    }

private:
    const DbTable& table_;
    std::vector<std::pair<QLatin1String, int>> places_;
};

QStringList NullFields(const DbTable& table, FieldPlaces& places,
                       std::initializer_list<QLatin1String> fields) {
    QStringList nulls;
    for (const QLatin1String field : fields) {
        if (table.FieldIsNull(places(field))) {
            nulls << field;
        }
    }
    return nulls;
}

// Equal texts read from different rows are each their own copy. Those that
// many rows repeat (unit types, duties) and those that name another row
// (parent codes) are kept once, shared by every row that has them, for a
// chart keeps them all as long as it stands.
class SharedTexts {
public:
    QString operator()(const QString& text) {
        const auto found = texts_.constFind(text);
        if (found != texts_.constEnd()) {
            return *found;
        }
        texts_.insert(text);
        return text;
    }

private:
    QSet<QString> texts_;
};

} // namespace

FeedReader::FeedReader(DbTable& orgTable, DbTable& personTable)
    : org_(orgTable), person_(personTable) {}

void FeedReader::Describe(TOrgBaseDataInfo& description, const QString& code, const QString& name,
                          const QString& type, const PersonLines* person) {
    if (person) {
        const UnitPerson shown{person->Duty, person->Name};
        DescribeUnit(description, code, name, type, &shown);
    } else {
        DescribeUnit(description, code, name, type, nullptr);
    }
}

void FeedReader::ReadRows(TDataControl& feed, TOrgBaseDataInfo& scratch, RowChecks* checks) {
    org_.First();
    // The table holds its rows: the feed and the checks take their room once
    // rather than grow by doubling, which at its last step holds the old and
    // the new room at the peak of the load.
    feed.ReserveNodes(feed.NodeCount() + org_.RowCount());
    feed.MeasureTextsWhileAdding(feed.NodeCount() + org_.RowCount());
    if (checks) {
        checks->ReserveRows(org_.RowCount());
    }
    int row = 0;
    FieldPlaces orgField(org_);
    FieldPlaces personField(person_);
    SharedTexts codes;    // unit codes and the parent codes that name them
    SharedTexts repeated; // unit types and duties
    while (!org_.Eof()) {
        ++row;
        const QString code = codes(org_.FieldAsString(orgField(kCode)));
        const QString name = org_.FieldAsString(orgField(kName));
        const QString personId = org_.FieldAsString(orgField(kPersonId));
        if ((row - 1) % kPersonsAhead == 0) {
            // One statement finds the persons of the next rows together.
            person_.PrefetchKeys(QStringList{personId} +
                                 org_.UpcomingStrings(orgField(kPersonId), kPersonsAhead - 1));
        }

        PersonLines person;
        const bool found = person_.FindKey({personId});
        QStringList personNulls;
        if (found) {
            person.Duty = repeated(person_.FieldAsString(personField(kDutyName)));
            person.Name = person_.FieldAsString(personField(kName));
            personNulls = NullFields(person_, personField, {kDutyName, kName});
        }

        const QString type = repeated(org_.FieldAsString(orgField(kType)));
        const double level = org_.FieldAsDouble(orgField(kLevel));
        const QString highCode = codes(org_.FieldAsString(orgField(kHighCode)));

        Describe(scratch, code, name, type, found ? &person : nullptr);
        feed.AddNode(code, name, level, highCode, type, &scratch);

        if (checks) {
            QStringList nulls =
                NullFields(org_, orgField, {kCode, kName, kPersonId, kType, kLevel});
            // A root names no parent; NULL is the usual way to say so.
            if (code != feed.RootCode() && org_.FieldIsNull(orgField(kHighCode))) {
                nulls << kHighCode;
            }
            checks->AddRow(row, code, highCode, level, type == kStaffType, nulls);
            if (!personNulls.isEmpty()) {
                checks->AddPersonNull(row, code, person_.TableName(), personId, personNulls);
            }
        }
        org_.Next();
    }
    // A table without rows (or a person never found) reads no field, so a
    // missing one would pass unnoticed.
    org_.RequireFields({kCode, kName, kPersonId, kType, kLevel, kHighCode});
    person_.RequireFields({kPersonId, kDutyName, kName});
}

} // namespace velorin
