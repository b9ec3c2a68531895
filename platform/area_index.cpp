/*
 * Files each non-empty rectangle under the grid cells it reaches into, so that a query looks at a
 * few cells instead of the whole set. The constructor works in a fixed order: reach, cell size,
 * entries per cell, then the entries themselves. Span turns rectangles into cells both here and in
 * ForEachHit, so an area is looked up with the same arithmetic that filed it.
 */
#include <velorin/platform/area_index.h>

#include <algorithm>

namespace velorin {

namespace {

// The middle of `values`, which it reorders.
int Median(std::vector<int>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

long long CellsAcross(long long extent, long long cell) {
    return (extent + cell - 1) / cell;
}

} // namespace

AreaIndex::AreaIndex(const std::vector<QRect>& areas) : areas_(areas), testedIn_(areas.size()) {
    std::vector<int> widths;
    std::vector<int> heights;
    for (const QRect& area : areas_) {
        if (!area.isEmpty()) {
            reach_ |= area;
            widths.push_back(area.width());
            heights.push_back(area.height());
        }
    }
    // Median needs at least one value, and ForEachHit returns early on an empty reach, so no cells
    // are needed.
    if (reach_.isEmpty()) {
        return;
    }
    cellWidth_ = Median(widths);
    cellHeight_ = Median(heights);
    // Areas far apart would ask for many cells that hold none: the cells
    // grow until there are not many more of them than areas.
    const long long cellLimit = 16 + 4 * static_cast<long long>(widths.size());
    // Two 10x10 areas in a reach 1000 wide and 10 high ask for 100 cells against a limit of 24:
    // the cell size doubles to 20, 40 and 80, which leaves 13.
    while (CellsAcross(reach_.width(), cellWidth_) * CellsAcross(reach_.height(), cellHeight_) >
           cellLimit) {
        cellWidth_ *= 2;
        cellHeight_ *= 2;
    }
    cellColumns_ = static_cast<int>(CellsAcross(reach_.width(), cellWidth_));
    const int cellRows = static_cast<int>(CellsAcross(reach_.height(), cellHeight_));

    firstInCell_.assign(
        static_cast<std::size_t>(cellColumns_) * static_cast<std::size_t>(cellRows) + 1, 0);
    const auto forEachCellOf = [&](const QRect& r, auto&& onCell) {
        const CellSpan s = Span(r);
        for (int row = s.r0; row <= s.r1; ++row) {
            for (int column = s.c0; column <= s.c1; ++column) {
                onCell(static_cast<std::size_t>(row) * static_cast<std::size_t>(cellColumns_) +
                       static_cast<std::size_t>(column));
            }
        }
    };
    // Counts go in one place to the right, so the running sum turns counts 2, 0, 1 into starts 0,
    // 2, 2, 3, and cell 1 is empty.
    for (const QRect& area : areas_) {
        if (!area.isEmpty()) {
            forEachCellOf(area, [&](std::size_t cell) { ++firstInCell_[cell + 1]; });
        }
    }
    for (std::size_t cell = 1; cell < firstInCell_.size(); ++cell) {
        firstInCell_[cell] += firstInCell_[cell - 1];
    }
    cellAreas_.resize(firstInCell_.back());
    // Write positions are a copy, because firstInCell_ must keep the starts.
    std::vector<std::size_t> next(firstInCell_.begin(), firstInCell_.end() - 1);
    for (std::size_t a = 0; a < areas_.size(); ++a) {
        if (!areas_[a].isEmpty()) {
            forEachCellOf(areas_[a], [&](std::size_t cell) {
                cellAreas_[next[cell]++] = static_cast<std::uint32_t>(a);
            });
        }
    }
}

// Expects r to lie within the reach: offsets are then not negative, and dividing rounds down.
AreaIndex::CellSpan AreaIndex::Span(const QRect& r) const {
    const auto at = [](int offset, long long cell) { return static_cast<int>(offset / cell); };
    return CellSpan{
        at(r.left() - reach_.left(), cellWidth_), at(r.top() - reach_.top(), cellHeight_),
        at(r.right() - reach_.left(), cellWidth_), at(r.bottom() - reach_.top(), cellHeight_)};
}

} // namespace velorin
