#pragma once

#include <QByteArray>

#include <vector>

class QIODevice;

namespace velorin {

class TOrgChart;

// The whole laid-out chart as JSON: zoom, page grid, origin and offsets, every
// box (registry order, each followed by its side boxes) with its geometry and
// text lines, every connector group with its segments, every free label,
// and the sheets it prints (label, page number and the part of the chart
// each shows; only those of `printedSheets`, indices into ChartSheets, when
// given). Geometry is in panel pixels. The output is deterministic, so two
// dumps of the same chart compare byte for byte.
QByteArray LayoutDumpJson(const TOrgChart& chart, const std::vector<int>* printedSheets = nullptr);
// The same text written to `device` in pieces as it is made, so that a large
// chart's dump is never held in memory whole; false when a write failed.
bool WriteLayoutJson(const TOrgChart& chart, QIODevice& device,
                     const std::vector<int>* printedSheets = nullptr);

} // namespace velorin
