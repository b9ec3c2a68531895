#include "demo/chart_pipeline.h"

#include "chart/layout_dump.h"
#include "chart/org_chart.h"
#include "chart/page_control.h"
#include "print/pdf_export.h"

#include <QIODevice>

#include <cstdio>

void ApplyDemoPageSettings(TPageControl& pages) {
    pages.SetRowPages(2);
    pages.SetColPages(4);
    pages.SetBeginColPage(2);
    pages.SetPageOutLine(true);
    pages.SetBackgroundColor(clWhite);
}

ChartPipeline::ChartPipeline(OrgSource& source, TOrgChart& chart)
    : source_(source), chart_(chart) {}

void ChartPipeline::Open() {
    source_.Open();
}

void ChartPipeline::Load(int levelLimit, LoadOutcome& outcome) {
    const auto reportWarnings = [&] {
        for (const QString& warning : outcome.warnings) {
            std::fprintf(stderr, "velorin-demo: warning: %s\n", warning.toUtf8().constData());
        }
        std::fflush(stderr);
    };
    try {
        source_.Load(chart_, levelLimit, outcome);
    } catch (...) {
        reportWarnings();
        throw;
    }
    reportWarnings();
}

void ChartPipeline::Zoom(int percent) {
    chart_.SetZoom(percent);
    chart_.ArrangePages();
}

bool ChartPipeline::WriteLayout(QIODevice& device, QString* error) {
    const QByteArray dump = LayoutDumpJson(chart_);
    if (device.write(dump) != dump.size()) {
        *error = device.errorString();
        return false;
    }
    return true;
}

bool ChartPipeline::WritePdf(QIODevice& device, QString* error) {
    return SavePagesAsPdf(chart_, device, error);
}

bool ChartPipeline::Print() {
    return chart_.PrintChart();
}
