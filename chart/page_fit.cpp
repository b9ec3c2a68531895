#include <velorin/chart/page_fit.h>

#include <velorin/chart/org_chart.h>

namespace velorin {

std::optional<int> FitToSheets(TOrgChart& chart, int columns, int rows) {
    const int before = chart.ZoomPercent;
    for (int percent = kFitZoomLargest; percent >= kFitZoomSmallest; --percent) {
        chart.SetZoom(percent);
        chart.ArrangePages();
        const TPageControl& grid = chart.PageControl();
        // A zoom at which boxes cannot be kept whole, when asked, is no fit.
        const bool keptAsAsked = !chart.KeepsBoxesWhole() || chart.KeepWholeProblem().isEmpty();
        if (keptAsAsked && grid.ColPages() <= columns && grid.RowPages() <= rows) {
            return percent;
        }
    }
    chart.SetZoom(before);
    chart.ArrangePages();
    return std::nullopt;
}

} // namespace velorin
