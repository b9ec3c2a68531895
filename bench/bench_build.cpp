// Builds generated organisations of 1,000, 10,000 and 100,000 units and
// prints the build time and the memory the chart holds per unit.
// Usage: bench_build [units ...]
#include "bench_support.h"
#include "org_generator.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_chart.h>

#include <QApplication>
#include <QLocale>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velorin;

namespace {

using namespace bench;

// With report false the build runs in full but prints nothing, which is what the warm-up in main
// needs.
void Run(int units, bool report = true) {
    TDataControl feed;
    // The seed depends on the size alone, so 1,000 units use 20241601 whatever other sizes are
    // run.
    OrgGenerator generator(20240601u + static_cast<unsigned>(units));
    generator.Fill(feed, units);

    // Heap pages left free by filling the feed go back to the system first; the build could
    // otherwise reuse them and its growth would not show.
    malloc_trim(0);
    // The feed is already in memory here, so subtracting this figure leaves it out of both held
    // and peak.
    const long before = ResidentBytes();
    ResetPeak();
    auto chart = std::make_unique<TOrgChart>();
    chart->SetupPageArea();
    // Creating the chart and its page area is outside the time but inside the memory figures.
    const auto start = std::chrono::steady_clock::now();
    chart->BuildChart(&feed, true);
    const auto end = std::chrono::steady_clock::now();
    // Gives back what the build freed, so that held counts what is still in use.
    malloc_trim(0);
    const long held = ResidentBytes() - before;
    const long peak = PeakBytes() - before;
    const double seconds = std::chrono::duration<double>(end - start).count();
    if (!report) {
        return;
    }
    int lines = 0;
    for (int g = 0; g < chart->LineGroups().GroupCount(); ++g) {
        lines += chart->LineGroups().GroupAt(g)->LineCount();
    }
    // Seconds become microseconds per unit: 0.5 s for 10,000 units prints as 50.00.
    std::printf("%7d units  depth %2d  %5d side  %6d parents  %7d segments  build %8.3f s"
                "  %7.2f us/unit"
                "  held %6.0f B/unit  peak %6.0f B/unit  pages %dx%d\n",
                units, generator.Depth(), generator.SideUnits(), chart->LineGroups().GroupCount(),
                lines, seconds, seconds * 1e6 / units, double(held) / units, double(peak) / units,
                chart->PageControl().ColPages(), chart->PageControl().RowPages());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    bench::PrepareEnvironment();
    QApplication app(argc, argv);
    bench::UseKoreanLocale();
    std::printf("locale %s\n", qPrintable(QLocale().name()));
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1000, 10000, 100000};
    }
    // Fonts, glyph caches and the collator are made once per process; a
    // small build first keeps them out of the figures.
    Run(200, false);
    for (int units : sizes) {
        Run(units);
    }
    return 0;
}
