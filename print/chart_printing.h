#pragma once

#include <vector>

namespace velorin {

class TOrgChart;
class TPreviewPrinter;

// Gives the chart the printer's page metrics, for the operation about to run.
void ApplyPrinterMetrics(TOrgChart& chart, const TPreviewPrinter& printer);

// Puts the chart's page pictures into the printer's page store, in page
// order; the store refers to them until the chart renders again. When the
// printer wants an overview sheet, it is made from the chart as it stands.
void FillPageStore(TOrgChart& chart, TPreviewPrinter& printer);

enum class PrintOutcome {
    Printed,
    NoPrinter, // nothing was rendered or sent
};

// Renders the chart's pages against the printer's metrics, fills the page
// store and prints as one job the pages TPreviewPrinter::PagesToPrint names
// (`pages`: indices in page order, or null for every page), after the
// overview sheet when the printer wants one. A job that cannot be started, continued or finished
// throws std::runtime_error, as TPreviewPrinter::PrintRange.
PrintOutcome PrintChart(TOrgChart& chart, TPreviewPrinter& printer,
                        const std::vector<int>* pages = nullptr);

} // namespace velorin
