#pragma once

#include <QString>

#include <stdexcept>

namespace velorin {

class TDataControl;

// The levels a chart can lay out. A unit stands on the row of its level
// (grid row level + 4, 25 pixels a level) until its parent places it.
// Levels far apart leave pages of empty rows between them, and levels far
// out give coordinates no panel, zoom or printer mapping can hold. Levels
// must therefore be finite numbers from kMinLevel to kMaxLevel, and no two
// neighbours among the levels the feed uses and level 0 may lie more than
// kMaxLevelGap apart.
constexpr double kMinLevel = -1000000.0;
constexpr double kMaxLevel = 1000000.0;
constexpr double kMaxLevelGap = 1000.0;

// A feed whose levels a chart cannot lay out. The message names the unit
// (and, for a gap, the units on both sides) and the bound.
class LevelRangeError : public std::runtime_error {
public:
    explicit LevelRangeError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// Empty when every level of the feed lies within the bounds above;
// otherwise what is wrong, naming the first unit (in feed order) found out
// of range, or the units (or level 0) on either side of the widest gap.
QString LevelRangeProblem(const TDataControl& feed);

} // namespace velorin
