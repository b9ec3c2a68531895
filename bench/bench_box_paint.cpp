// Building and repainting a chart of 10,000 boxes.
//
// Usage: bench_box_paint [SIDE]   (a square of SIDE x SIDE boxes; default 100)
//
// Prints: the time to create 10,000 boxes and size each from its description
// (AssignDataInfo, with its first content paint), and the time of one full
// repaint of a 1000 x 700 viewport of the page panel at 100 % and at 20 % of
// the base size: the first after the zoom, then the median of repeated ones,
// also with an OnOrgDrawing handler.
#include "bench_support.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velorin;

namespace {

using namespace bench;

constexpr int kDefaultSide = 100;
constexpr int kRuns = 15;
const QSize kViewport(1000, 700);

// A description like the demo's: unit name, duty and person, 12 to 20 "W"s
// wide and six lines high.
void Describe(TOrgBaseDataInfo& d, int index) {
    d.SetCode(QStringLiteral("U%1").arg(index, 5, 10, QLatin1Char('0')));
    TOrgContentInfo& c = d.ContentInfo();
    c.Font.SetSize(9);
    c.MinWidthChars = 12;
    c.MaxWidthChars = 20;
    c.MinLines = 6;
    c.MaxLines = 6;
    c.Items.ClearLines();
    TItemStyle* name = c.Items.AddLine(QStringLiteral("Department %1").arg(index % 997));
    name->Font.SetBold(true);
    name->Alignment = 2;
    c.Items.AddLine(QStringLiteral("Head of unit"));
    c.Items.AddLine(QStringLiteral("Person %1").arg(index % 113));
}

// Milliseconds of one full repaint of the viewport whose top-left corner is
// `origin` (panel coordinates): the median of kRuns repaints, or with
// `runs` 1 the first repaint after a change (every box drawn afresh).
double RepaintMs(const TOrgChart& chart, QPoint origin, int count = kRuns) {
    QImage surface(kViewport, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> runs;
    for (int i = 0; i < count; ++i) {
        runs.push_back(PaintViewMs(chart, surface, origin));
    }
    return Median(runs);
}

int BoxesIn(const TOrgChart& chart, QPoint origin) {
    int n = 0;
    const QRect view(origin, kViewport);
    for (int i = 0; i < chart.Boxes().MainCount(); ++i) {
        n += chart.Boxes().MainItem(i)->BoundsRect().intersects(view) ? 1 : 0;
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    bench::PrepareEnvironment();
    QApplication app(argc, argv);

    const int side = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultSide;
    TOrgChart chart;
    chart.SetupPageArea();
    const int ox = chart.ChartOriginX();
    const int oy = chart.ChartOriginY();

    TOrgBaseDataInfo description;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < side * side; ++i) {
        Describe(description, i);
        auto* box = new TOrgBase(&chart);
        box->PlaceAt(ox + (i % side) * 250, oy + (i / side) * 120);
        box->AssignDataInfo(description);
        chart.Boxes().Add(box);
    }
    const double buildMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    for (int i = 0; i < chart.Boxes().MainCount(); ++i) {
        chart.Boxes().MainItem(i)->SaveBase();
    }
    const TOrgBase* first = chart.Boxes().MainItem(0);
    std::printf("boxes: %d of %d x %d pixels\n", chart.Boxes().MainCount(), first->Width(),
                first->Height());
    std::printf("build (create + AssignDataInfo): %.1f ms\n", buildMs);

    // A viewport in the middle of the chart.
    const QPoint middle(ox + side * 2 / 5 * 250, oy + side * 2 / 5 * 120);
    chart.SetZoom(100);
    std::printf("first repaint at 100%% (%d boxes in view): %.2f ms\n", BoxesIn(chart, middle),
                RepaintMs(chart, middle, 1));
    std::printf("repaint at 100%%: %.2f ms\n", RepaintMs(chart, middle));
    chart.SetZoom(20);
    const QPoint zoomedMiddle(ox + side * 2 / 25 * 250, oy + side * 2 / 25 * 120);
    std::printf("first repaint at 20%% (%d boxes in view): %.2f ms\n", BoxesIn(chart, zoomedMiddle),
                RepaintMs(chart, zoomedMiddle, 1));
    std::printf("repaint at 20%%: %.2f ms\n", RepaintMs(chart, zoomedMiddle));

    // A host that supplies the lines at every paint.
    chart.OnOrgDrawing = [](TOrgBase* box, TOrgBaseDataInfo& info) {
        info.ContentInfo().Items.AddLine(QStringLiteral("Supplied"));
        info.ContentInfo().Items.AddLine(box->DataInfo().GetCode());
    };
    chart.SetZoom(100);
    std::printf("repaint at 100%% with OnOrgDrawing: %.2f ms\n", RepaintMs(chart, middle));
    chart.SetZoom(20);
    std::printf("repaint at 20%% with OnOrgDrawing: %.2f ms\n", RepaintMs(chart, zoomedMiddle));
    chart.OnOrgDrawing = nullptr;
    return 0;
}
