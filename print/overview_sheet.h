#pragma once

#include <velorin/chart/sheets.h>
#include <velorin/platform/display_list.h>

#include <QRect>

#include <vector>

class QPainter;

namespace velorin {

class TOrgChart;

// The sheet that shows how the wall goes together: the whole chart (its
// page grid without outlines) scaled down to fit one sheet, with every
// sheet of the wall outlined and labelled over it. It is not one of the
// chart's sheets and carries no number. Takes what it draws from the chart
// when made, so it stays as it was while the chart changes.
class OverviewSheet {
public:
    explicit OverviewSheet(TOrgChart& chart);

    // Draws the overview centred in `area` (device pixels of the page, at
    // the resolution of the chart's page metrics), clipped to it.
    void Draw(QPainter& painter, const QRect& area) const;

    const std::vector<Sheet>& Sheets() const { return sheets_; }

private:
    DisplayList grid_;
    std::vector<Sheet> sheets_;
    std::vector<QRect> sheetAreas_; // each sheet's own area, printer pixels of the grid
    QRect shown_;                   // the part of the grid the overview shows
    int sheetWidth_ = 0;            // printer pixels of one sheet's own area
    int sheetHeight_ = 0;
    int dpi_ = 0;
};

} // namespace velorin
