#pragma once

#include <velorin/chart/data_control.h>
#include <velorin/chart/level_bounds.h>
#include <velorin/chart/org_chart.h>
#include <velorin/platform/font_config_paths.h>
#include <velorin/print/preview_printer.h>

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>

// What the fuzz targets share: a headless application made once per
// process, a reader over the fuzzer's bytes, and the walk from a feed
// through build, zoom and page arrangement to rendered pages.
namespace velorin::fuzz {

// The application the chart needs (fonts, painting): offscreen, the
// project's fonts, no printer, so that pages are the fixed fallback ones.
inline void StartApplication() {
    // Never destroyed: the fuzzer leaves through exit(), after which Qt's own
    // statics may be gone before an application object's destructor runs.
    static QApplication* app = nullptr;
    if (app) {
        return;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("FONTCONFIG_FILE", ProjectFontConfigInSourceTree(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("QT_FONT_DPI", "96", 1);
    ::setenv("CUPS_SERVER", "/nonexistent/velorin-fuzz", 1);
    static int argc = 1;
    static char name[] = "velorin-fuzz";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

// Reads the fuzzer's bytes; past the end every read gives zero.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Next() {
        if (size_ == 0) {
            return 0;
        }
        --size_;
        return *data_++;
    }
    bool Empty() const { return size_ == 0; }
    // Below `n` (n > 0).
    int Below(int n) { return static_cast<int>(Next()) % n; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// The pages a run may render: more takes seconds per input and tells
// nothing new.
constexpr int kMaxRenderedPages = 60;

// Build, zoom, arrange and render, as a user goes through them. A feed
// whose levels the chart refuses stops after the build.
inline void Walk(TOrgChart& chart, const TDataControl& feed, int zoomPercent) {
    try {
        chart.BuildChart(&feed, true);
    } catch (const LevelRangeError&) {
        return;
    }
    chart.SetZoom(zoomPercent);
    chart.ArrangePages();
    const TPageControl& pages = chart.PageControl();
    if (pages.ColPages() * static_cast<long long>(pages.RowPages()) <= kMaxRenderedPages) {
        chart.RenderPages();
    }
    chart.SetZoom(100);
    chart.ArrangePages();
}

inline int ZoomChoice(Bytes& bytes) {
    static const int kZooms[] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200};
    return kZooms[bytes.Below(static_cast<int>(std::size(kZooms)))];
}

} // namespace velorin::fuzz
