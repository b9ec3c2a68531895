#pragma once

#include <QString>

namespace velorin {

class DbTable;
class RowChecks;
class TDataControl;
class TOrgBaseDataInfo;

// The person shown in a unit's box.
struct PersonLines {
    QString Duty;
    QString Name;
};

// Turns the rows of the organisation table into the nodes of a chart feed,
// one box description per row with the unit's name and its person.
class FeedReader {
public:
    // Neither table is owned. The person table is looked up by key, so it
    // should carry no key range while rows are read.
    FeedReader(DbTable& orgTable, DbTable& personTable);

    // Moves the organisation table to its first row and appends one node per
    // row to `feed`, filling `scratch` anew for each. Throws DataError at the
    // first row that cannot be read; the nodes read before it stay in the
    // feed. After the last row, a field that either table lacks is reported
    // the same way. Suspicious rows go to `checks` when it is given.
    void ReadRows(TDataControl& feed, TOrgBaseDataInfo& scratch, RowChecks* checks = nullptr);

    // Fills `description` for one unit: five text lines (the name, a blank,
    // then the person's duty, a blank and name, or three "NA" lines when
    // `person` is null), their fonts and alignment, the size limits and the
    // side-box flag (exactly type "01").
    static void Describe(TOrgBaseDataInfo& description, const QString& code, const QString& name,
                         const QString& type, const PersonLines* person);

private:
    DbTable& org_;
    DbTable& person_;
};

} // namespace velorin
