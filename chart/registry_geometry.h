#pragma once

#include <velorin/chart/code_ranks.h>
#include <velorin/chart/ordered_lefts.h>

#include <QHash>
#include <QString>

#include <functional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velorin {

// The gap between the boxes of a row, and between a row and the boxes it
// pushes aside.
inline constexpr int kRowGap = 16;

class TOrgBase;
class TOrgList;

// The area a new children row needs, panel pixels, bounds inclusive.
struct RowArea {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    int middle = 0;
};

// The geometry of the registry's main boxes arranged for pushing boxes aside
// row after row. Pushes change left edges here only; Flush writes them back
// to the boxes. While a chart is built, one such mirror follows the registry
// from the first box to the last, so that a row costs about what the boxes
// near it cost, not what the whole chart costs. Panel pixels.
class RegistryGeometry {
public:
    // Mirrors the registry's main list as it is now.
    explicit RegistryGeometry(const TOrgList& registry);
    // Also knows `codes` in advance (every code the mirror will meet), so
    // that registering boxes later needs no new collation.
    RegistryGeometry(const TOrgList& registry, std::vector<QString> codes);

    // Appends a box that has just been registered.
    void Append(TOrgBase* box);
    // Whether this mirrors `registry`: the same number of boxes, the last the same.
    bool Mirrors(const TOrgList& registry) const;

    // The lowest bottom edge of a mirrored box; INT_MIN without boxes.
    int LowestBottom() const { return lowestBottom_; }

    // Pushes the visible boxes out of a new row's way: boxes that have a
    // corner inside `area` decide which way (those at or right of the
    // middle push right, the others left); then every box on a pushing
    // side moves, until the nearest of them stands 16 pixels from the row.
    // Boxes whose code the list `excluded` fills holds (by collation) or
    // whose code equals `parentCode` exactly stay. The list is asked for
    // only when some box near the row could be one of them, so that a row
    // deep down a long chain does not pay for the whole chain above it.
    using ExcludedCodes = std::function<void(TOrgList& excluded)>;
    void Push(const RowArea& area, const ExcludedCodes& excluded, const QString& parentCode);

    // Writes every left edge back to its box.
    void Flush();
    // Writes the left edge of one box back, if it is mirrored.
    void FlushBox(const TOrgBase* box);

private:
    // Calls visit(slot) for a set of visible boxes that holds at least every
    // box with a corner inside `area`: those whose left edge lies within a
    // box width of the row, or those that reach down to the row's top,
    // whichever are fewer.
    template <typename F> void ForEachNear(const RowArea& area, F&& visit) const;
    int ClassOf(const QString& code);
    int ExactIdOf(const QString& code);
    void Reclassify();

    // Per box, by slot (registry position).
    std::vector<TOrgBase*> boxes_;
    std::vector<QString> codes_;
    std::vector<int> width_;
    std::vector<int> top_;
    std::vector<int> bottom_;
    std::vector<int> class_; // collation class of the code
    OrderedLefts lefts_;     // visible boxes in order; hidden ones never move
    // Visible boxes by the lower of their top and bottom edges (the greater
    // y), then slot: the boxes a row's area can reach from its top down.
    std::set<std::pair<int, int>> byReach_;
    std::unordered_map<const TOrgBase*, int> slots_;
    std::vector<std::vector<int>> slotsByClass_;
    std::vector<std::vector<int>> slotsByExact_;
    int lowestBottom_;
    int widest_ = 0;    // widest visible box
    int narrowest_ = 0; // narrowest visible box, if narrower than 0

    std::vector<QString> known_; // every code the classes know
    CodeRanks ranks_;
    QHash<QString, int> exactIds_;
};

} // namespace velorin
