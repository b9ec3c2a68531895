// Rendering the pages of a large chart and saving them as PDF.
//
// Builds charts of a few hundred to a few thousand units (a root, then units
// with 8 children each down the levels), then prints for each: the page
// grid, the time of RenderPages (the grid drawn once at printer resolution
// and cut into pages), the drawing commands per page, the time of writing
// the PDF and its bytes per page. Runs without a printer (the fixed page of
// 6758 x 4732 printer pixels) unless one is installed.
//
// Usage: bench_render [UNITS ...]   (default: 300, 1,000 and 3,000)
#include "bench_support.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_chart.h>
#include <velorin/platform/display_list.h>
#include <velorin/print/pdf_export.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velorin;

namespace {

void Describe(TOrgBaseDataInfo& d, int index) {
    TOrgContentInfo& c = d.ContentInfo();
    c.Items.ClearLines();
    c.Font.SetSize(9);
    c.MinWidthChars = 12;
    c.MaxWidthChars = 20;
    c.MinLines = 6;
    c.MaxLines = 6;
    TItemStyle* name = c.Items.AddLine(QStringLiteral("Department %1").arg(index));
    name->Font.SetBold(true);
    name->Alignment = 2;
    c.Items.AddLine(QStringLiteral(" "));
    c.Items.AddLine(QStringLiteral("팀장"))->Alignment = 2;
    c.Items.AddLine(QStringLiteral(" "));
    c.Items.AddLine(QStringLiteral("Person %1").arg(index % 113))->Alignment = 2;
}

// A feed of about `units` units: every unit has 8 children until the count is reached.
void FillFeed(TDataControl& feed, int units) {
    TOrgBaseDataInfo info;
    feed.SetRootCode(QStringLiteral("U00000"));
    std::vector<int> level(size_t(units), 1);
    for (int i = 0; i < units; ++i) {
        const QString code = QStringLiteral("U%1").arg(i, 5, 10, QLatin1Char('0'));
        const int parent = i == 0 ? -1 : (i - 1) / 8;
        if (parent >= 0) {
            level[size_t(i)] = level[size_t(parent)] + 1;
        }
        const QString high =
            parent < 0 ? QString() : QStringLiteral("U%1").arg(parent, 5, 10, QLatin1Char('0'));
        info.SetCode(code);
        Describe(info, i);
        feed.AddNode(code, code, level[size_t(i)], high, QStringLiteral("00"), &info);
    }
}

void Run(int units, const QString& folder) {
    TOrgChart chart;
    {
        TDataControl feed;
        FillFeed(feed, units);
        chart.BuildChart(&feed, true);
    }
    chart.PageControl().SetPageOutLine(true);

    QElapsedTimer timer;
    timer.start();
    chart.RenderPages();
    const double renderMs = double(timer.nsecsElapsed()) / 1e6;

    const auto& pages = chart.PagePictures();
    long long commands = 0;
    for (const auto& page : pages) {
        commands += page.second->CommandCount();
    }
    const QString path = folder + QStringLiteral("/chart-%1.pdf").arg(units);
    timer.restart();
    QString error;
    const bool saved = SavePagesAsPdf(chart, path, &error);
    const double pdfMs = double(timer.nsecsElapsed()) / 1e6;
    if (!saved) {
        std::fprintf(stderr, "PDF not written: %s\n", qPrintable(error));
        return;
    }
    const qint64 bytes = QFileInfo(path).size();
    const int n = int(pages.size());
    std::printf("%6d units  %3d x %-3d pages  render %8.1f ms  %7.1f commands/page  "
                "pdf %8.1f ms  %9.0f bytes/page\n",
                units, chart.PageControl().ColPages(), chart.PageControl().RowPages(), renderMs,
                n ? double(commands) / n : 0.0, pdfMs, n ? double(bytes) / n : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    bench::PrepareEnvironment();
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {300, 1000, 3000};
    }
    QTemporaryDir folder;
    for (int units : sizes) {
        Run(units, folder.path());
    }
    return 0;
}
