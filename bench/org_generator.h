#pragma once

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace velorin {

class TDataControl;

// One row of the organisation table and of the person table, as the demo's
// SQLite schema holds them.
struct OrgUnitRow {
    QString Code;
    QString Name;
    QString PersonId;
    QString Type;
    int Level = 1;
    QString HighCode;
};

struct PersonRow {
    QString PersonId;
    QString DutyName;
    QString Name;
};

struct OrgTables {
    std::vector<OrgUnitRow> Units;
    std::vector<PersonRow> Persons;
};

// Variations of the organisation Tables() produces.
struct OrgShape {
    // Several level-1 units without a parent instead of a single root.
    bool SeveralRoots = false;
    // Now and then a unit and its whole subtree sit one level lower than
    // their parent's level + 1, leaving an empty level between them.
    bool LevelGaps = false;
};

// Generated organisations for benchmarks and tests: N units in a tree 6 to
// 10 levels deep whose parents have 2 to 12 children each, about 5 % of the
// units side units of type "01", every box described the way the demo loader
// describes it (five text lines with Korean and Latin names). The same seed
// and size always give the same organisation.
class OrgGenerator {
public:
    explicit OrgGenerator(std::uint32_t seed) : rng_(seed) {}

    // Appends `units` nodes to `feed` (root code "U0000000", level 1) and sets
    // the feed's root code. Units are coded in breadth-first order, so that
    // code order follows the order of the children of each parent.
    void Fill(TDataControl& feed, int units);

    // The rows of the two tables for an organisation of `units` units: the
    // same tree shapes as Fill, about 90 % of the units naming a person of
    // the person table, the others naming nobody ("") or a person the table
    // does not hold. Units are coded in breadth-first order; the rows come
    // in that order.
    OrgTables Tables(int units, const OrgShape& shape = {});

    // Depth (number of levels) of the last organisation filled.
    int Depth() const { return depth_; }
    // Number of side units of the last organisation filled.
    int SideUnits() const { return sideUnits_; }

private:
    struct Unit {
        int parent = -1;
        int depth = 0;
        int children = 0;
        bool side = false;
    };

    int Below(int n) {
        return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<std::uint32_t>(n));
    }
    std::vector<int> LevelSizes(int units, int depth) const;
    std::vector<Unit> Tree(int units);
    // Side units are chosen among the leaves at `minDepth` or deeper.
    void MarkSideUnits(std::vector<Unit>& tree, int minDepth = 1);
    QString UnitName(const Unit& unit, int index);
    void AddUnit(TDataControl& feed, const std::vector<Unit>& tree, int index);
    QString PersonName();

    std::mt19937 rng_;
    int depth_ = 0;
    int sideUnits_ = 0;
};

// The code of generated unit `index`: "U" and seven digits.
QString GeneratedCode(int index);

} // namespace velorin
