#include <velorin/chart/kept_sheets.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/rounding.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace velorin {

namespace {

// Panel pixels of paper kept around the chart on the wall.
constexpr int kWallRoom = 4;

// How a seam treats an element: a box or a bar must not be cut and moves
// whole; a vertical connector may be crossed by a seam and then stretches.
enum class Part { Box, Bar, Drop };

// Half-open stretch [begin, end) of one axis.
struct Span {
    int begin = 0;
    int end = 0;
};

// Every box, side box and connector segment the arrangement moves, with how
// a seam treats it. Invisible elements move like the rest; only visible ones
// keep seams away.
template <class Visit> void ForEachPart(TOrgChart& chart, Visit&& visit) {
    const TOrgList& boxes = chart.Boxes();
    for (int i = 0; i < boxes.MainCount(); ++i) {
        TOrgBase* box = boxes.MainItem(i);
        visit(static_cast<Element*>(box), Part::Box, box);
        const TOrgList& children = box->Children();
        for (int s = 0; s < children.SideCount(); ++s) {
            visit(static_cast<Element*>(children.SideItem(s)), Part::Box, children.SideItem(s));
        }
    }
    const TOrgLineGroupList& groups = chart.LineGroups();
    for (int g = 0; g < groups.GroupCount(); ++g) {
        const TOrgLineGroup* group = groups.GroupAt(g);
        for (int l = 0; l < group->LineCount(); ++l) {
            TOrgLine* line = group->LineAt(l);
            const bool stretches = line->Direction() == drUpDown && line->Height() > 0;
            visit(static_cast<Element*>(line), stretches ? Part::Drop : Part::Bar,
                  static_cast<TOrgBase*>(nullptr));
        }
    }
}

// Spans sorted by their beginning, those that overlap joined into one.
std::vector<Span> Joined(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    std::vector<Span> joined;
    for (const Span& s : spans) {
        if (!joined.empty() && s.begin < joined.back().end) {
            joined.back().end = std::max(joined.back().end, s.end);
        } else {
            joined.push_back(s);
        }
    }
    return joined;
}

// Where to end a stretch that begins at `start` before the joined span
// `crossing` (which begins after `start`): in the gap before it (its middle,
// to leave the boxes some room), but no higher than lets the next stretch,
// at most `size` long, hold the whole span. Nothing when there is no such
// place (the span is longer than `size`, or begins at or before `start`).
std::optional<int> EndInGapBefore(const std::vector<Span>& joined,
                                  std::vector<Span>::const_iterator crossing, int start, int size) {
    int gapBegin = std::max(start + 1, crossing->end - size);
    if (crossing != joined.begin()) {
        gapBegin = std::max(gapBegin, std::prev(crossing)->end);
    }
    if (gapBegin > crossing->begin) {
        return std::nullopt;
    }
    return (gapBegin + crossing->begin + 1) / 2;
}

// The last joined span beginning before `edge`; joined.end() when none.
std::vector<Span>::const_iterator LastBefore(const std::vector<Span>& joined, int edge) {
    const auto after = std::upper_bound(joined.begin(), joined.end(), edge,
                                        [](int value, const Span& s) { return value <= s.begin; });
    return after == joined.begin() ? joined.end() : std::prev(after);
}

// Where to end a stretch that begins at `start` and may be `size` long:
// at its full length when no joined span runs across that edge, otherwise
// in the gap before the span that does (see EndInGapBefore).
std::optional<int> EndBefore(const std::vector<Span>& joined, int start, int size) {
    const int edge = start + size;
    const auto crossing = LastBefore(joined, edge);
    if (crossing == joined.end() || crossing->end <= edge) {
        return edge;
    }
    return EndInGapBefore(joined, crossing, start, size);
}

QString TooLarge(const TOrgBase& box, QSize sheet) {
    return QStringLiteral("the box \"%1\" (%2 x %3 pixels) is larger than a sheet (%4 x %5 "
                          "pixels); it cannot be kept whole at this zoom and paper")
        .arg(box.DataInfo().GetCode())
        .arg(box.Width())
        .arg(box.Height())
        .arg(sheet.width())
        .arg(sheet.height());
}

// Boxes that overlap one another (or stand edge to edge) over more than a
// sheet, `box` among them.
QString Crowded(const TOrgBase* box) {
    return QStringLiteral("the boxes at \"%1\" run on without a gap for more than a sheet; they "
                          "cannot be kept whole at this zoom and paper")
        .arg(box ? box->DataInfo().GetCode() : QString());
}

// A visible box standing on the chart.
struct PlacedBox {
    int top = 0;
    Span across;
    const TOrgBase* box = nullptr;
};

// A seam opened in the chart: everything from `at` down moves down by
// `total`, the sum of this seam's space and all above it.
struct Seam {
    int at = 0;
    int total = 0;
};

// The space the seams open above `y`, counting a seam at `y` when
// `inclusive`.
int OpenedAbove(const std::vector<Seam>& seams, int y, bool inclusive) {
    const auto past = inclusive ? std::upper_bound(seams.begin(), seams.end(), y,
                                                   [](int v, const Seam& s) { return v < s.at; })
                                : std::lower_bound(seams.begin(), seams.end(), y,
                                                   [](const Seam& s, int v) { return s.at < v; });
    return past == seams.begin() ? 0 : std::prev(past)->total;
}

} // namespace

KeptWall KeepBoxesWhole(TOrgChart& chart, QSize sheet, QPoint origin) {
    KeptWall wall;
    const int w = std::max(1, sheet.width());
    const int h = std::max(1, sheet.height());

    // The chart's extent and the boxes too large for any sheet.
    QRect extent;
    const TOrgBase* tooLarge = nullptr;
    ForEachPart(chart, [&](Element* e, Part, const TOrgBase* box) {
        const QRect r = e->BoundsRect();
        if (!r.isEmpty()) {
            extent |= r;
        }
        if (box && !tooLarge && box->Visible() && (r.width() > w || r.height() > h)) {
            tooLarge = box;
        }
    });
    if (tooLarge) {
        wall.problem = TooLarge(*tooLarge, QSize(w, h));
        return wall;
    }
    if (extent.isEmpty()) {
        return wall;
    }
    // A little paper is left around the chart, so that the outermost boxes
    // do not stand on the wall's edges.
    const int dx = origin.x() + kWallRoom - extent.left();
    const int dy = origin.y() + kWallRoom - extent.top();
    const QRect placed =
        extent.translated(dx, dy).adjusted(-kWallRoom, -kWallRoom, kWallRoom, kWallRoom);

    // Rows of sheets: the spans of the boxes and bars down the chart (as
    // they will stand once moved to the origin) and the seams that keep them
    // off the rows' edges.
    std::vector<Span> down;
    // The visible boxes by their tops: a row of sheets must leave a gap
    // between boxes down its whole height wherever a sheet ends.
    std::vector<PlacedBox> boxesDown;
    ForEachPart(chart, [&](Element* e, Part part, const TOrgBase* box) {
        if (part != Part::Drop && e->Visible() && e->Height() > 0) {
            down.push_back({e->Top() + dy, e->Top() + dy + e->Height()});
        }
        if (part == Part::Box && e->Visible() && e->Width() > 0) {
            boxesDown.push_back({e->Top() + dy, {e->Left(), e->Left() + e->Width()}, box});
        }
    });
    const std::vector<Span> solidDown = Joined(std::move(down));
    std::sort(boxesDown.begin(), boxesDown.end(),
              [](const PlacedBox& a, const PlacedBox& b) { return a.top < b.top; });
    const auto byTop = [](const PlacedBox& b, int top) { return b.top < top; };
    // Whether the boxes whose tops lie in [from, to) leave room for sheets
    // across: none of their runs without a gap is wider than a sheet.
    const auto sheetsFitAcross = [&](int from, int to) {
        const auto first = std::lower_bound(boxesDown.begin(), boxesDown.end(), from, byTop);
        const auto last = std::lower_bound(first, boxesDown.end(), to, byTop);
        std::vector<Span> spans;
        spans.reserve(static_cast<size_t>(last - first));
        for (auto b = first; b != last; ++b) {
            spans.push_back(b->across);
        }
        const std::vector<Span> runs = Joined(std::move(spans));
        return std::all_of(runs.begin(), runs.end(),
                           [w](const Span& run) { return run.end - run.begin <= w; });
    };
    std::vector<Seam> seams;
    int opened = 0;
    int rows = 0;
    // Each row's beginning in the chart as it stands before the seams.
    for (int start = origin.y(); rows == 0 || start < placed.top() + placed.height(); ++rows) {
        std::optional<int> end = EndBefore(solidDown, start, h);
        // Boxes of several rows can overlap one another across the whole
        // width; the row of sheets then ends before the lowest of them
        // until it holds boxes a sheet's edge can pass between.
        while (end && !sheetsFitAcross(start, *end)) {
            const auto lowest = LastBefore(solidDown, *end);
            end = lowest != solidDown.end() && lowest->begin > start
                      ? EndInGapBefore(solidDown, lowest, start, h)
                      : std::nullopt;
        }
        if (!end) {
            const auto lowest = std::lower_bound(boxesDown.begin(), boxesDown.end(), start, byTop);
            wall.problem = Crowded(lowest != boxesDown.end() ? lowest->box : nullptr);
            return wall;
        }
        if (*end < start + h) {
            opened += start + h - *end;
            seams.push_back({*end, opened});
        }
        start = *end;
    }

    // Everything moves to the origin and down past the seams above it; a
    // vertical connector crossing a seam stretches across it.
    ForEachPart(chart, [&](Element* e, Part part, const TOrgBase*) {
        const int top = e->Top() + dy;
        if (part == Part::Drop) {
            // A connector that ends where a seam is opened ends on what
            // begins there, below the seam; one that begins there hangs
            // from what ends there, above it.
            const int bottom = top + e->Height();
            const int newTop = top + OpenedAbove(seams, top, false);
            const int newBottom = bottom + OpenedAbove(seams, bottom, true);
            e->SetBounds(e->Left() + dx, newTop, e->Width(), newBottom - newTop);
        } else {
            e->SetBounds(e->Left() + dx, top + OpenedAbove(seams, top, true), e->Width(),
                         e->Height());
        }
    });
    const int wallBottom = placed.top() + placed.height() + opened;
    const int wallRight = placed.left() + placed.width();

    // Sheets of each row: the boxes across it, and the edges kept off them.
    std::vector<std::vector<Span>> across(static_cast<size_t>(rows));
    ForEachPart(chart, [&](Element* e, Part part, const TOrgBase*) {
        if (part != Part::Box || !e->Visible() || e->Width() <= 0) {
            return;
        }
        const int row = std::clamp((e->Top() - origin.y()) / h, 0, rows - 1);
        across[static_cast<size_t>(row)].push_back({e->Left(), e->Left() + e->Width()});
    });
    for (int r = 0; r < rows; ++r) {
        const std::vector<Span> solid = Joined(std::move(across[static_cast<size_t>(r)]));
        const int top = origin.y() + r * h;
        const int height = std::min(h, wallBottom - top);
        int column = 0;
        for (int left = origin.x(); left < wallRight; ++column) {
            int right = std::min(left + w, wallRight);
            if (right < wallRight) {
                const std::optional<int> end = EndBefore(solid, left, w);
                if (!end) {
                    const TOrgBase* crossed = nullptr;
                    ForEachPart(chart, [&](Element* e, Part part, const TOrgBase* box) {
                        if (!crossed && part == Part::Box && e->Visible() && e->Top() >= top &&
                            e->Top() < top + h && e->Left() < right &&
                            right < e->Left() + e->Width()) {
                            crossed = box;
                        }
                    });
                    wall.problem = Crowded(crossed);
                    return wall;
                }
                right = *end;
            }
            Sheet s;
            s.row = r;
            s.column = column;
            s.page = static_cast<int>(wall.sheets.size()) + 1;
            s.label = SheetRowLetters(r) + QString::number(column + 1);
            s.area = QRect(left, top, right - left, height);
            wall.sheets.push_back(s);
            left = right;
        }
        wall.columns = std::max(wall.columns, column);
    }
    wall.rows = rows;
    return wall;
}

QRect SheetPrinterRect(const TOrgChart& chart, const Sheet& sheet) {
    const PageMetrics& m = chart.Metrics();
    if (chart.KeptSheets().empty()) {
        return QRect(sheet.column * m.printerPageWidth, sheet.row * m.printerPageHeight,
                     m.printerPageWidth, m.printerPageHeight);
    }
    // Positions scale as the elements' do when they are drawn for paper:
    // from the page area's corner, by the horizontal scale in both
    // directions. One more pixel each way takes in a box's last pixel row or
    // column, which the rounding of its size may carry past the scaled edge.
    const double s = m.printerScaleX;
    const auto at = [s](int panel, int offset) { return RoundUpAbove04((panel - offset) * s); };
    const QRect& a = sheet.area;
    const int x0 = at(a.left(), chart.PanelOffsetX());
    const int y0 = at(a.top(), chart.PanelOffsetY());
    const int x1 = at(a.left() + a.width(), chart.PanelOffsetX()) + 1;
    const int y1 = at(a.top() + a.height(), chart.PanelOffsetY()) + 1;
    return QRect(x0, y0, std::min(x1 - x0, m.printerPageWidth),
                 std::min(y1 - y0, m.printerPageHeight));
}

SheetPictureAreas PictureAreas(const TOrgChart& chart, const std::vector<Sheet>& sheets) {
    const PageMetrics& m = chart.Metrics();
    SheetPictureAreas areas;
    areas.pictures.reserve(sheets.size());
    areas.own.reserve(sheets.size());
    for (const Sheet& sheet : sheets) {
        const QRect printed = SheetPrinterRect(chart, sheet);
        areas.pictures.push_back(
            printed.adjusted(-m.overlapX, -m.overlapY, m.overlapX, m.overlapY));
        areas.own.push_back(printed.size());
    }
    return areas;
}

} // namespace velorin
