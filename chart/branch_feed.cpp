/*
 * Copies one unit and its descendants between feeds in three passes: index the units by parent
 * code, walk down from the top marking what is reached, then add the marked units in feed order,
 * whatever order the walk met them in.
 */
#include <velorin/chart/branch_feed.h>

#include <velorin/chart/data_control.h>

#include <QHash>
#include <QSet>

#include <vector>

namespace velorin {

bool CopyBranch(const TDataControl& from, const QString& code, TDataControl& to) {
    int top = -1;
    QHash<QString, std::vector<int>> children;
    for (int i = 0; i < from.NodeCount(); ++i) {
        const TOrgDataInfo& node = from.NodeRef(i);
        // Where several units share the code, the first in the feed becomes the top; another is
        // copied only if the walk reaches it.
        if (top < 0 && node.Code == code) {
            top = i;
        }
        children[node.HighCode].push_back(i);
    }
    if (top < 0) {
        return false;
    }
    // Every unit reached from the top through parent codes, each once, also
    // where the codes run in a circle.
    std::vector<bool> inBranch(static_cast<size_t>(from.NodeCount()), false);
    QSet<QString> expanded;
    std::vector<int> pending{top};
    inBranch[static_cast<size_t>(top)] = true;
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        const QString& parent = from.NodeRef(i).Code;
        // Units with the same code share one child list. The marks alone would keep the result
        // right; this spares scanning that list again.
        if (expanded.contains(parent)) {
            continue;
        }
        expanded.insert(parent);
        const auto found = children.constFind(parent);
        if (found == children.constEnd()) {
            continue;
        }
        for (int child : *found) {
            if (!inBranch[static_cast<size_t>(child)]) {
                inBranch[static_cast<size_t>(child)] = true;
                pending.push_back(child);
            }
        }
    }
    // A top at level 3 gives a shift of 2, so its child at level 4 arrives at level 2.
    const double shift = from.NodeRef(top).Level - 1.0;
    to.SetRootCode(code);
    to.ShowAll = from.ShowAll;
    for (int i = 0; i < from.NodeCount(); ++i) {
        if (!inBranch[static_cast<size_t>(i)]) {
            continue;
        }
        const TOrgDataInfo& node = from.NodeRef(i);
        // In a circle of codes the top's parent is itself in the branch, so the link is cut here
        // by index.
        to.AddNode(node.Code, node.Name, node.Level - shift, i == top ? QString() : node.HighCode,
                   node.TypeCode, node.DataInfo);
    }
    return true;
}

} // namespace velorin
