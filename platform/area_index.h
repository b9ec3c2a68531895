#pragma once

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velorin {

// Finds which of a set of areas a rectangle intersects (QRect::intersects;
// an empty area meets nothing). The areas are bucketed in a grid of cells
// about as large as a typical area, so that a rectangle is tested only
// against the few areas of the cells it reaches: asking for many
// rectangles costs in proportion to them and to the areas, not to their
// product.
class AreaIndex {
public:
    explicit AreaIndex(const std::vector<QRect>& areas);

    // Calls `hit` once with the index of each area `rect` intersects, in no
    // set order. (A template: it runs for every command of a page grid.)
    template <typename Hit> void ForEachHit(const QRect& rect, Hit&& hit) const {
        const QRect inReach = rect.normalized() & reach_;
        if (inReach.isEmpty()) {
            return;
        }
        const std::size_t query = ++query_;
        const CellSpan s = Span(inReach);
        for (int row = s.r0; row <= s.r1; ++row) {
            for (int column = s.c0; column <= s.c1; ++column) {
                const std::size_t cell =
                    static_cast<std::size_t>(row) * static_cast<std::size_t>(cellColumns_) +
                    static_cast<std::size_t>(column);
                for (std::size_t k = firstInCell_[cell]; k < firstInCell_[cell + 1]; ++k) {
                    const std::uint32_t a = cellAreas_[k];
                    if (testedIn_[a] == query) {
                        continue;
                    }
                    testedIn_[a] = query;
                    if (areas_[a].intersects(rect)) {
                        hit(a);
                    }
                }
            }
        }
    }

private:
    struct CellSpan {
        int c0, r0, c1, r1;
    };
    // The cells a rectangle of the reach covers.
    CellSpan Span(const QRect& r) const;

    std::vector<QRect> areas_;
    QRect reach_;
    long long cellWidth_ = 1;
    long long cellHeight_ = 1;
    int cellColumns_ = 0;
    // Each cell's areas, stored one cell after another.
    std::vector<std::size_t> firstInCell_;
    std::vector<std::uint32_t> cellAreas_;
    // An area in several cells a rectangle reaches is tested once: the
    // number of the query that last tested it.
    mutable std::vector<std::size_t> testedIn_;
    mutable std::size_t query_ = 0;
};

} // namespace velorin
