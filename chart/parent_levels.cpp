/*
 * Fills missing levels by walking up from each unit to a known level or the chain's end, then
 * numbering the walked units back down. The three lists must be equally long, as one index serves
 * them all.
 */
#include <velorin/chart/parent_levels.h>

#include <QHash>

namespace velorin {

void FillLevelsFromParents(std::vector<std::optional<double>>& levels, const QStringList& codes,
                           const QStringList& parents) {
    QHash<QString, qsizetype> first;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (!first.contains(codes[i])) {
            first.insert(codes[i], i);
        }
    }
    // Marks the current walk only; numbering clears it again.
    std::vector<char> onPath(levels.size(), 0);
    for (size_t start = 0; start < levels.size(); ++start) {
        std::vector<size_t> path;
        size_t at = start;
        double base = 0.0;
        while (!levels[at]) {
            path.push_back(at);
            onPath[at] = 1;
            const qsizetype parent = first.value(parents[static_cast<qsizetype>(at)].trimmed(), -1);
            if (parent < 0 || onPath[static_cast<size_t>(parent)]) {
                break;
            }
            at = static_cast<size_t>(parent);
            if (levels[at]) {
                base = *levels[at];
            }
        }
        // Topmost unit first: under a parent at level 4 the walked units get 5, 6 and so on.
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            base += 1.0;
            levels[*it] = base;
            onPath[*it] = 0;
        }
    }
}

} // namespace velorin
