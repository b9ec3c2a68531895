#include <velorin/chart/sheet_place.h>

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>

namespace velorin {

std::optional<SheetPlace> SheetHolding(const TOrgChart& chart, QPoint panelPoint) {
    // A wall of kept boxes has rows of sheets of their own widths.
    for (const Sheet& sheet : chart.KeptSheets()) {
        if (sheet.area.contains(panelPoint)) {
            return SheetPlace{sheet.page, sheet.row + 1, sheet.column + 1};
        }
    }
    if (!chart.KeptSheets().empty()) {
        return std::nullopt;
    }
    const int w = chart.Metrics().pageWidthPx;
    const int h = chart.Metrics().pageHeightPx;
    const int columns = chart.PageControl().ColPages();
    const int rows = chart.PageControl().RowPages();
    if (w < 1 || h < 1 || columns < 1 || rows < 1) {
        return std::nullopt;
    }
    // Page (c, r) covers PanelOffsetX + c * W up to one pixel short of the next.
    const long long dx = static_cast<long long>(panelPoint.x()) - chart.PanelOffsetX();
    const long long dy = static_cast<long long>(panelPoint.y()) - chart.PanelOffsetY();
    if (dx < 0 || dy < 0) {
        return std::nullopt;
    }
    const long long column = dx / w;
    const long long row = dy / h;
    if (column >= columns || row >= rows) {
        return std::nullopt;
    }
    SheetPlace place;
    place.row = static_cast<int>(row) + 1;
    place.column = static_cast<int>(column) + 1;
    place.page = static_cast<int>(row) * columns + place.column;
    return place;
}

std::optional<SheetPlace> SheetOfBox(const TOrgChart& chart, const TOrgBase& box) {
    // QRect::center() rounds down, as the integer pixel geometry does.
    return SheetHolding(chart, box.BoundsRect().center());
}

} // namespace velorin
