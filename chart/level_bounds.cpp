/*
 * Checks that a feed's levels lie within bounds and leave no gap wider than kMaxLevelGap, and
 * builds the message for the problem it finds.
 */
#include <velorin/chart/level_bounds.h>

#include <velorin/chart/data_control.h>

#include <iterator>
#include <map>

namespace velorin {

namespace {

QString LevelText(double level) {
    return QString::number(level, 'g', 15);
}

} // namespace

QString LevelRangeProblem(const TDataControl& feed) {
    // Each distinct level with the first unit (feed order) that has it;
    // level 0, where the level rows begin, counts as used (by no unit).
    std::map<double, int> firstOfLevel{{0.0, -1}};
    for (int i = 0; i < feed.NodeCount(); ++i) {
        const TOrgDataInfo& node = feed.NodeRef(i);
        // Must come before the map insert: a NaN key would break the map's ordering.
        if (!(node.Level >= kMinLevel && node.Level <= kMaxLevel)) { // NaN too
            return QStringLiteral("Unit \"%1\" has level %2; a chart shows levels from %3 to %4 "
                                  "only.")
                .arg(node.Code, LevelText(node.Level), LevelText(kMinLevel), LevelText(kMaxLevel));
        }
        // emplace keeps an existing entry, so the first unit of a level stays and level 0 stays at
        // -1.
        firstOfLevel.emplace(node.Level == 0.0 ? 0.0 : node.Level, i);
    }
    // The widest gap between neighbouring levels.
    double widest = 0.0;
    int below = -1;
    int above = -1;
    for (auto it = firstOfLevel.begin(); it != firstOfLevel.end(); ++it) {
        const auto next = std::next(it);
        // Strictly greater, so of equal gaps the lowest wins. Levels 5 and 2000 give gaps of 5 and
        // 1995, and the second is reported.
        if (next != firstOfLevel.end() && next->first - it->first > widest) {
            widest = next->first - it->first;
            below = it->second;
            above = next->second;
        }
    }
    if (widest <= kMaxLevelGap) {
        return {};
    }
    // An index of -1 stands for the built-in level 0, which has no node to look up.
    const auto side = [&](int index) {
        if (index < 0) {
            return QStringLiteral("level 0");
        }
        const TOrgDataInfo& node = feed.NodeRef(index);
        return QStringLiteral("unit \"%1\" (level %2)").arg(node.Code, LevelText(node.Level));
    };
    return QStringLiteral("No unit has a level between %1 and %2; a chart shows gaps of at most "
                          "%3 levels.")
        .arg(side(below), side(above), LevelText(kMaxLevelGap));
}

} // namespace velorin
