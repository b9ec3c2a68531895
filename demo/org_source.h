#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velorin {

class DbTable;
class DemoDatabase;
class PrivateCopy;
class TOrgChart;

// What one load of the chart read.
struct LoadOutcome {
    int units = 0;        // units read (also those before a failure part-way)
    QStringList warnings; // suspicious rows, one line each
};

// The organisation and person tables of one database file, and the load that
// turns them into a chart: the rows of the chosen levels, one box description
// per unit with its person, built into a chart. Used alike by the window
// (whose grids show the same tables) and by runs without a window.
class OrgSource {
public:
    // `fileName`: the SQLite file as the bytes of its name (see DemoDatabase).
    explicit OrgSource(const QByteArray& fileName);
    // The tables of a private copy of other data, which the source owns; it
    // is named as the copy names its data, and its warnings are reported.
    explicit OrgSource(std::unique_ptr<PrivateCopy> copy);
    ~OrgSource();
    OrgSource(const OrgSource&) = delete;
    OrgSource& operator=(const OrgSource&) = delete;

    DemoDatabase& Database() { return *database_; }
    DbTable& OrgTable() { return *orgTable_; }
    DbTable& PersonTable() { return *personTable_; }

    // The source for messages: the given name, or the database file quoted.
    QString DisplayName() const;

    // Opens the person table, then the organisation table. Throws DataError.
    void Open();

    // Rebuilds `chart` from the organisation rows of levels 1..levelLimit
    // (-1: every row). Views of the tables hear nothing while the rows are
    // read. A failure part-way still builds the chart from the rows read
    // before it and resumes the views; `outcome` is filled either way, then
    // the failure is thrown on (DataError for the data, other exceptions
    // from the chart).
    void Load(TOrgChart& chart, int levelLimit, LoadOutcome& outcome);

    // Later loads chart only the unit of `code` and everything under it
    // (empty: the whole organisation). BranchFound tells whether the last
    // load had that unit; without it the chart is empty.
    void SetBranch(const QString& code) { branch_ = code; }
    const QString& Branch() const { return branch_; }
    bool BranchFound() const { return branchFound_; }

private:
    std::unique_ptr<PrivateCopy> copy_; // outlives the database that reads it
    std::unique_ptr<DemoDatabase> database_;
    std::unique_ptr<DbTable> personTable_;
    std::unique_ptr<DbTable> orgTable_;
    QString describedName_;
    std::optional<QStringList> describedWarnings_;
    QString branch_;
    bool branchFound_ = true;
};

} // namespace velorin
