#include <velorin/print/chart_printing.h>

#include <velorin/chart/org_chart.h>
#include <velorin/print/overview_sheet.h>
#include <velorin/print/preview_printer.h>

#include <memory>

namespace velorin {

void ApplyPrinterMetrics(TOrgChart& chart, const TPreviewPrinter& printer) {
    chart.SetPageMetrics(printer.Metrics());
}

void FillPageStore(TOrgChart& chart, TPreviewPrinter& printer) {
    printer.ClearPages();
    int index = 0;
    for (const TOrgChart::PagePicture& page : chart.PagePictures()) {
        printer.AddPage(page.second.get(), chart.SheetMarksAt(index++));
    }
    if (printer.OverviewWanted()) {
        printer.SetOverview(std::make_unique<const OverviewSheet>(chart));
    }
}

PrintOutcome PrintChart(TOrgChart& chart, TPreviewPrinter& printer, const std::vector<int>* pages) {
    // The printer list is asked once for the whole operation.
    const PrinterListHold printers;
    if (!TPreviewPrinter::PrinterInstalled()) {
        return PrintOutcome::NoPrinter;
    }
    ApplyPrinterMetrics(chart, printer);
    printer.ClearPages();
    chart.RenderPages();
    FillPageStore(chart, printer);
    // A job the printer or its server does not take throws with the reason;
    // without a selected printer nothing was sent.
    const bool printed = printer.PrintPages(printer.PagesToPrint(pages));
    return printed ? PrintOutcome::Printed : PrintOutcome::NoPrinter;
}

} // namespace velorin
