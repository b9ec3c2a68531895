#pragma once

#include <QStringList>

#include <optional>
#include <vector>

namespace velorin {

// Levels for units that have none, from their parent chain: one below the
// parent, 1 for a unit whose parent is empty or not among the units. A
// parent is found as a chart finds it: its trimmed code against the codes
// exactly, the first unit of a code counting. `levels[i]` belongs to
// `codes[i]` and `parents[i]`; the levels given stay, the missing ones are
// filled. A chain may be as long as the list (no recursion); a circle counts
// as ending at the unit where the walk first met it.
void FillLevelsFromParents(std::vector<std::optional<double>>& levels, const QStringList& codes,
                           const QStringList& parents);

} // namespace velorin
