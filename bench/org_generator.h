#pragma once

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

class TDataControl;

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
    void MarkSideUnits(std::vector<Unit>& tree);
    void AddUnit(TDataControl& feed, const std::vector<Unit>& tree, int index);
    QString PersonName();

    std::mt19937 rng_;
    int depth_ = 0;
    int sideUnits_ = 0;
};

// The code of generated unit `index`: "U" and seven digits.
QString GeneratedCode(int index);
