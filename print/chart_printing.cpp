#include <velorin/print/chart_printing.h>

#include <velorin/chart/org_chart.h>
#include <velorin/print/preview_printer.h>

namespace velorin {

void ApplyPrinterMetrics(TOrgChart& chart, const TPreviewPrinter& printer) {
    chart.SetPageMetrics(printer.Metrics());
}

void FillPageStore(const TOrgChart& chart, TPreviewPrinter& printer) {
    printer.ClearPages();
    int index = 0;
    for (const TOrgChart::PagePicture& page : chart.PagePictures()) {
        printer.AddPage(page.second.get(), chart.SheetMarksAt(index++));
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
    const bool printed = pages ? printer.PrintPages(*pages) : printer.PrintAll();
    return printed ? PrintOutcome::Printed : PrintOutcome::NoPrinter;
}

} // namespace velorin
