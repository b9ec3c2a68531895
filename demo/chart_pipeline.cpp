/*
 * Runs the steps from the organisation source to a laid-out chart and its outputs, on a chart and
 * a printer model it only refers to. Steps that arrange the chart, choose sheets or save a PDF
 * call ApplyPrinterMetrics first, so that they work with the printer's present paper. The choice
 * made by ChooseSheets stays in the object and narrows later layout, PDF and print output, but not
 * the poster.
 */
#include "demo/chart_pipeline.h"

#include <velorin/chart/layout_dump.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/page_control.h>
#include <velorin/chart/page_fit.h>
#include <velorin/chart/sheets.h>
#include <velorin/print/chart_printing.h>
#include <velorin/print/pdf_export.h>
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/org_control.h>

#include <QIODevice>

#include <cstdio>

namespace velorin {

void ApplyDemoPageSettings(TPageControl& pages) {
    pages.SetRowPages(2);
    pages.SetColPages(4);
    pages.SetBeginColPage(2);
    pages.SetPageOutLine(true);
    pages.SetBackgroundColor(clWhite);
}

ChartPipeline::ChartPipeline(OrgSource& source, TOrgChart& chart, TPreviewPrinter& printer)
    : source_(source), chart_(chart), printer_(printer) {}

void ChartPipeline::Open() {
    source_.Open();
}

void ChartPipeline::Load(int levelLimit, LoadOutcome& outcome) {
    // Captures by reference, so it prints the warnings that are in `outcome` when it is called,
    // not those at this point.
    const auto reportWarnings = [&] {
        for (const QString& warning : outcome.warnings) {
            std::fprintf(stderr, "velorin-demo: warning: %s\n", warning.toUtf8().constData());
        }
        std::fflush(stderr);
    };
    // The page grid follows the printer's paper, read once for the build.
    ApplyPrinterMetrics(chart_, printer_);
    // Warnings gathered before a failure are printed too; the bare rethrow passes the exception on
    // with its own type.
    try {
        source_.Load(chart_, levelLimit, outcome);
    } catch (...) {
        reportWarnings();
        throw;
    }
    reportWarnings();
}

void ChartPipeline::Zoom(int percent) {
    ApplyPrinterMetrics(chart_, printer_);
    // SetZoom moves the elements and forgets the kept sheets, so the arrangement has to come after
    // it.
    chart_.SetZoom(percent);
    chart_.ArrangePages();
}

QString ChartPipeline::KeepBoxesWhole(bool on) {
    ApplyPrinterMetrics(chart_, printer_);
    chart_.SetKeepBoxesWhole(on);
    chart_.ArrangePages();
    return chart_.KeepWholeProblem();
}

std::optional<int> ChartPipeline::FitToSheets(int columns, int rows) {
    ApplyPrinterMetrics(chart_, printer_);
    // Qualified because the member of the same name hides the free function here.
    return velorin::FitToSheets(chart_, columns, rows);
}

bool ChartPipeline::ChooseSheets(const QString& list, QString* error) {
    ApplyPrinterMetrics(chart_, printer_);
    // Replaces an earlier choice even when the selection fails, which leaves no choice at all.
    chosenSheets_ = SelectSheets(ChartSheets(chart_), list, error);
    return chosenSheets_.has_value();
}

void ChartPipeline::SetOverview(bool on) {
    printer_.SetOverviewWanted(on);
}

bool ChartPipeline::WriteLayout(QIODevice& device, QString* error) {
    // `error` must not be null: it is written without a test when the layout fails.
    if (!WriteLayoutJson(chart_, device, chosenSheets_ ? &*chosenSheets_ : nullptr)) {
        *error = device.errorString();
        return false;
    }
    return true;
}

bool ChartPipeline::WritePdf(QIODevice& device, QString* error) {
    ApplyPrinterMetrics(chart_, printer_);
    SheetPdfOptions options;
    options.pages = chosenSheets_ ? &*chosenSheets_ : nullptr;
    options.overview = printer_.OverviewWanted();
    return SaveSheetsAsPdf(chart_, device, options, error);
}

bool ChartPipeline::WritePoster(QIODevice& device, QString* error) {
    ApplyPrinterMetrics(chart_, printer_);
    QString note;
    if (!SavePosterPdf(chart_, device, error, &note)) {
        return false;
    }
    if (!note.isEmpty()) {
        std::fprintf(stderr, "velorin-demo: %s\n", note.toUtf8().constData());
        std::fflush(stderr);
    }
    return true;
}

bool ChartPipeline::Print() {
    // This only informs; the job is still sent afterwards.
    if (const QString notOffered = printer_.PaperNotOffered(); !notOffered.isEmpty()) {
        messages::Show(messages::Kind::Information, notOffered);
    }
    if (PrintChart(chart_, printer_, chosenSheets_ ? &*chosenSheets_ : nullptr) ==
        PrintOutcome::NoPrinter) {
        messages::Show(messages::Kind::Information, QString::fromUtf8(kNoPrinterPrintMessage));
        return false;
    }
    return true;
}

} // namespace velorin
