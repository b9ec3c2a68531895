// The figures of a large organisation, from its SQLite file to its PDF.
//
// For each size (default 1,000, 10,000 and 100,000 units) a generated
// organisation is written into a SQLite file of the demo's tables, then
// every step a user goes through is timed several times and the medians are
// printed as one JSON object per size: loading the tables into a feed,
// BuildChart, SetZoom(50) + ArrangePages, one full repaint of a 1000 x 700
// viewport at 100 % and at 20 % (the usual one, the first one after a zoom,
// which draws every box afresh, and the very first one at that scale, which
// also makes the glyphs), RenderPages, writing the PDF (and the same PDF
// once more through a single writer, for a long one is written by two), the
// PDF's size, the peak memory above an empty chart window, the search:
// making its index and answering each keystroke of two typed names, and
// the page arrangement at 50 % with boxes kept whole (the plain arrangement
// and the wall of sheets made on it), with the number of sheets of that wall.
//
// Then a chain 100,000 units deep (or of each --chain DEPTH given) is
// loaded, built and zoomed.
//
// Usage: bench_scale [--runs K] [units ...] [--chain DEPTH ...]
#include "bench_support.h"
#include "demo/org_loader.h"
#include "org_database_writer.h"
#include "org_generator.h"
#include <velorin/chart/box_search.h>
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/print/pdf_export.h>
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velorin;

namespace {

using namespace bench;

const QSize kViewport(1000, 700);
constexpr int kRepaints = 9;

double Seconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// A viewport over the densest part of the chart: centred on the unit in
// the middle of code order, which lies on one of the lower, wide levels.
QPoint BusyViewport(const TOrgChart& chart) {
    const TOrgList& boxes = chart.Boxes();
    if (boxes.MainCount() == 0) {
        return {};
    }
    const QRect box = boxes.MainItem(boxes.MainCount() / 2)->BoundsRect();
    return box.center() - QPoint(kViewport.width() / 2, kViewport.height() / 2);
}

// The printer whose pages the chart is laid over, for the record.
QString PrinterLabel() {
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? QStringLiteral("none (fixed page)") : name;
}

struct RepaintFigures {
    double cold = 0;      // the first paint ever at this scale
    double afterZoom = 0; // the first paint after zooming back to it
    double usual = 0;
};

// The first paint at a scale the process has never drawn at also fills the
// font engine's glyph caches for that scale; the first paint after a later
// zoom to the same scale draws every box afresh but finds the glyphs made.
RepaintFigures Repaints(TOrgChart& chart, int zoom) {
    QImage surface(kViewport, QImage::Format_ARGB32_Premultiplied);
    RepaintFigures figures;
    chart.SetZoom(zoom);
    figures.cold = PaintViewMs(chart, surface, BusyViewport(chart));
    chart.SetZoom(zoom + 1);
    PaintViewMs(chart, surface, BusyViewport(chart));
    chart.SetZoom(zoom);
    const QPoint origin = BusyViewport(chart);
    figures.afterZoom = PaintViewMs(chart, surface, origin);
    std::vector<double> runs;
    for (int i = 0; i < kRepaints; ++i) {
        runs.push_back(PaintViewMs(chart, surface, origin));
    }
    figures.usual = Median(runs);
    return figures;
}

// The search field's work per keystroke: the chart's search index made on
// the first keystroke, then the matches of every text typed so far, for a
// Latin name letter by letter and a Korean one typed as decomposed jamo.
struct SearchFigures {
    double indexMs = 0;
    double keystrokeMs = 0;    // median of the keystrokes after the first
    double keystrokeMaxMs = 0; // slowest of them
    double firstKeystrokeMs = 0;
    int matches = 0; // of the whole Latin name
};

SearchFigures Search(const TOrgChart& chart) {
    SearchFigures f;
    QElapsedTimer timer;
    timer.start();
    BoxFinder finder(chart);
    f.indexMs = Seconds(timer) * 1e3;
    std::vector<double> keystrokes;
    for (const QString& typed :
         {QStringLiteral("Marketing"),
          QString::fromUtf8("마케팅").normalized(QString::NormalizationForm_D)}) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            timer.start();
            const auto found = finder.Find(typed.left(n));
            keystrokes.push_back(Seconds(timer) * 1e3);
            if (n == typed.size() && typed.startsWith(QLatin1Char('M'))) {
                f.matches = static_cast<int>(found.size());
            }
        }
    }
    f.firstKeystrokeMs = f.indexMs + keystrokes.front();
    f.keystrokeMaxMs = *std::max_element(keystrokes.begin(), keystrokes.end());
    f.keystrokeMs = Median(keystrokes);
    return f;
}

struct RunFigures {
    SearchFigures search;
    double load = 0;
    double build = 0;
    double zoomArrange = 0;
    RepaintFigures at100;
    RepaintFigures at20;
    double render = 0;
    double pdf = 0;
    double pdfOneWriter = 0; // the same PDF written by one writer
    double pdfBytes = 0;
    double buildPeakBytes = 0; // while loading and building
    double peakBytes = 0;
    int pages = 0;
    int columns = 0;
    int rows = 0;
    double keepWhole = 0;
    int keptSheets = 0;
};

RunFigures RunOnce(const QString& database, const QString& pdfPath, long baseline) {
    RunFigures f;
    malloc_trim(0);
    ResetPeak();
    QElapsedTimer timer;
    auto chart = std::make_unique<TOrgChart>();
    chart->SetupPageArea();
    {
        // Built as the program builds: the boxes take the feed's
        // descriptions over, and the build frees the feed.
        auto feed = std::make_unique<TDataControl>();
        timer.start();
        LoadOrganisation(database, *feed);
        f.load = Seconds(timer);
        timer.start();
        chart->BuildChart(std::move(feed));
        f.build = Seconds(timer);
        f.buildPeakBytes = static_cast<double>(PeakBytes() - baseline);
    }
    f.at100 = Repaints(*chart, 100);
    f.at20 = Repaints(*chart, 20);
    f.search = Search(*chart);

    timer.start();
    chart->SetZoom(50);
    chart->ArrangePages();
    f.zoomArrange = Seconds(timer);

    timer.start();
    chart->RenderPages();
    f.render = Seconds(timer);
    f.pages = static_cast<int>(chart->PagePictures().size());
    f.columns = chart->PageControl().ColPages();
    f.rows = chart->PageControl().RowPages();

    timer.start();
    QString error;
    if (!SavePagesAsPdf(*chart, pdfPath, &error)) {
        std::fprintf(stderr, "bench_scale: PDF not written: %s\n", qPrintable(error));
        std::exit(1);
    }
    f.pdf = Seconds(timer);
    f.pdfBytes = static_cast<double>(QFileInfo(pdfPath).size());
    f.peakBytes = static_cast<double>(PeakBytes() - baseline);

    // A long document is written by two writers on two threads; the same
    // pages once more through one, for the comparison.
    {
        QFile file(pdfPath + QStringLiteral(".one"));
        SheetPdfOptions options;
        options.writers = PdfWriters::One;
        timer.start();
        if (!file.open(QIODevice::WriteOnly) || !SaveSheetsAsPdf(*chart, file, options, &error)) {
            std::fprintf(stderr, "bench_scale: PDF not written by one writer: %s\n",
                         qPrintable(error));
            std::exit(1);
        }
        f.pdfOneWriter = Seconds(timer);
    }
    QFile::remove(pdfPath + QStringLiteral(".one"));

    chart->SetKeepBoxesWhole(true);
    timer.start();
    chart->ArrangePages();
    f.keepWhole = Seconds(timer);
    f.keptSheets = static_cast<int>(chart->KeptSheets().size());
    if (!chart->KeepWholeProblem().isEmpty()) {
        std::fprintf(stderr, "bench_scale: boxes not kept whole: %s\n",
                     qPrintable(chart->KeepWholeProblem()));
    }
    chart.reset();
    QFile::remove(pdfPath);
    return f;
}

template <typename Get> double MedianOf(const std::vector<RunFigures>& runs, Get get) {
    std::vector<double> values;
    for (const RunFigures& run : runs) {
        values.push_back(get(run));
    }
    return Median(values);
}

void Measure(int units, int runs, const QString& folder, long baseline, bool report = true) {
    OrgGenerator generator(20240601u + static_cast<unsigned>(units));
    const QString database = QStringLiteral("%1/org-%2.db").arg(folder).arg(units);
    const QString pdfPath = QStringLiteral("%1/org-%2.pdf").arg(folder).arg(units);
    {
        const OrgTables tables = generator.Tables(units);
        WriteOrgDatabase(tables, database);
    }
    malloc_trim(0);

    std::vector<RunFigures> all;
    for (int i = 0; i < runs; ++i) {
        all.push_back(RunOnce(database, pdfPath, baseline));
    }
    if (!report) {
        return;
    }
    const RunFigures& last = all.back();
    auto m = [&all](auto get) { return MedianOf(all, get); };
    std::printf(
        "{\"units\": %d, \"printer\": \"%s\", \"levels\": %d, \"staff_units\": %d, \"runs\": %d, "
        "\"load_s\": %.4f, \"build_s\": %.4f, \"load_build_s\": %.4f, "
        "\"zoom50_arrange_ms\": %.2f, "
        "\"repaint_100_ms\": %.3f, \"repaint_100_after_zoom_ms\": %.3f, "
        "\"repaint_100_cold_ms\": %.3f, "
        "\"repaint_20_ms\": %.3f, \"repaint_20_after_zoom_ms\": %.3f, "
        "\"repaint_20_cold_ms\": %.3f, "
        "\"pages\": %d, \"page_grid\": \"%dx%d\", "
        "\"render_pages_s\": %.3f, \"pdf_write_s\": %.3f, \"render_pdf_s\": %.3f, "
        "\"pdf_write_one_writer_s\": %.3f, "
        "\"pdf_bytes\": %.0f, \"load_build_peak_bytes_per_unit\": %.0f, "
        "\"peak_bytes\": %.0f, \"peak_bytes_per_unit\": %.0f, "
        "\"find_index_ms\": %.2f, \"find_first_keystroke_ms\": %.2f, "
        "\"find_keystroke_ms\": %.2f, \"find_keystroke_max_ms\": %.2f, "
        "\"find_matches\": %d, \"keep_whole_arrange_ms\": %.2f, \"kept_sheets\": %d}\n",
        units, qPrintable(PrinterLabel()), generator.Depth(), generator.SideUnits(), runs,
        m([](const RunFigures& r) { return r.load; }),
        m([](const RunFigures& r) { return r.build; }),
        m([](const RunFigures& r) { return r.load + r.build; }),
        m([](const RunFigures& r) { return r.zoomArrange * 1e3; }),
        m([](const RunFigures& r) { return r.at100.usual; }),
        m([](const RunFigures& r) { return r.at100.afterZoom; }),
        m([](const RunFigures& r) { return r.at100.cold; }),
        m([](const RunFigures& r) { return r.at20.usual; }),
        m([](const RunFigures& r) { return r.at20.afterZoom; }),
        m([](const RunFigures& r) { return r.at20.cold; }), last.pages, last.columns, last.rows,
        m([](const RunFigures& r) { return r.render; }),
        m([](const RunFigures& r) { return r.pdf; }),
        m([](const RunFigures& r) { return r.render + r.pdf; }),
        m([](const RunFigures& r) { return r.pdfOneWriter; }),
        m([](const RunFigures& r) { return r.pdfBytes; }),
        m([](const RunFigures& r) { return r.buildPeakBytes; }) / units,
        m([](const RunFigures& r) { return r.peakBytes; }),
        m([](const RunFigures& r) { return r.peakBytes; }) / units,
        m([](const RunFigures& r) { return r.search.indexMs; }),
        m([](const RunFigures& r) { return r.search.firstKeystrokeMs; }),
        m([](const RunFigures& r) { return r.search.keystrokeMs; }),
        m([](const RunFigures& r) { return r.search.keystrokeMaxMs; }), last.search.matches,
        m([](const RunFigures& r) { return r.keepWhole * 1e3; }), last.keptSheets);
    std::fflush(stdout);
}

// A chain in which every unit is the only child of the one before: the
// deepest tree a build meets. Loading, building, and zooming to 50 % with
// the page arrangement are timed (its pages, one column of thousands of
// rows, tell nothing the organisations above do not).
void MeasureChain(int depth, int runs, const QString& folder) {
    const QString database = QStringLiteral("%1/chain-%2.db").arg(folder).arg(depth);
    {
        OrgTables tables;
        tables.Units.reserve(static_cast<size_t>(depth));
        for (int i = 0; i < depth; ++i) {
            OrgUnitRow row;
            row.Code = i == 0 ? QStringLiteral("A0000") : GeneratedCode(i);
            row.Name = QStringLiteral("Unit %1").arg(i);
            row.Type = QStringLiteral("00");
            row.Level = i + 1;
            row.HighCode =
                i == 0 ? QString() : (i == 1 ? QStringLiteral("A0000") : GeneratedCode(i - 1));
            tables.Units.push_back(row);
        }
        WriteOrgDatabase(tables, database);
    }
    std::vector<double> load, build, zoom;
    int rows = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        auto chart = std::make_unique<TOrgChart>();
        chart->SetupPageArea();
        auto feed = std::make_unique<TDataControl>();
        timer.start();
        LoadOrganisation(database, *feed);
        load.push_back(Seconds(timer));
        timer.start();
        chart->BuildChart(std::move(feed));
        build.push_back(Seconds(timer));
        timer.start();
        chart->SetZoom(50);
        chart->ArrangePages();
        zoom.push_back(Seconds(timer));
        rows = chart->PageControl().RowPages();
    }
    QFile::remove(database);
    std::printf("{\"chain_depth\": %d, \"runs\": %d, \"load_s\": %.4f, \"build_s\": %.4f, "
                "\"zoom50_arrange_ms\": %.2f, \"page_rows\": %d}\n",
                depth, runs, Median(load), Median(build), Median(zoom) * 1e3, rows);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    bench::PrepareEnvironment();
    QApplication app(argc, argv);
    bench::UseKoreanLocale();
    TOrgControl::SetDesigningByDefault(true);

    int runs = 0;
    std::vector<int> sizes;
    std::vector<int> chains;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--chain" && i + 1 < argc) {
            chains.push_back(std::atoi(argv[++i]));
        } else {
            sizes.push_back(std::atoi(arg.c_str()));
        }
    }
    if (sizes.empty() && chains.empty()) {
        sizes = {1000, 10000, 100000};
        chains = {100000};
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_scale: no temporary folder\n");
        return 1;
    }

    // The empty window the figures are measured above; fonts, glyph caches
    // and the collator are made by a small chart first, as a window that has
    // shown anything has them.
    TOrgControl window;
    window.resize(kViewport);
    window.show();
    QApplication::processEvents();
    Measure(200, 1, folder.path(), ResidentBytes(), false);
    malloc_trim(0);
    const long baseline = ResidentBytes();

    for (int units : sizes) {
        Measure(units, runs > 0 ? runs : (units >= 100000 ? 3 : 5), folder.path(), baseline);
    }
    for (int depth : chains) {
        MeasureChain(depth, runs > 0 ? runs : 3, folder.path());
    }
    return 0;
}
