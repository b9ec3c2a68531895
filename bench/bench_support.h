#pragma once

// What the benchmark programs share: the process's memory figures, medians,
// and the environment every figure is taken in.

#include "demo/allocator_tuning.h"
#include <velorin/platform/element_layer.h>
#include <velorin/platform/font_config_paths.h>

#include <QElapsedTimer>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace velorin {

namespace bench {

// Resident memory of the process, bytes.
inline long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Highest resident memory since the last ResetPeak (or the start), bytes.
inline long PeakBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

inline void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// The median; the mean of the middle two for an even count, 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Milliseconds of one full paint of `surface` with what `layer` shows in the
// view whose top-left corner is `origin` (layer pixels).
inline double PaintViewMs(const ElementLayer& layer, QImage& surface, QPoint origin) {
    surface.fill(Qt::white);
    QElapsedTimer timer;
    timer.start();
    {
        QPainter painter(&surface);
        painter.translate(-origin);
        layer.PaintElements(painter, QRect(origin, surface.size()));
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Offscreen, with the project's fonts at 96 dots per inch, so that text is
// measured the same on every machine, and the allocator set up as the
// program sets it. Call before the application object.
inline void PrepareEnvironment() {
    KeepFreedMemoryForReuse();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("FONTCONFIG_FILE", ProjectFontConfigInSourceTree(), 1);
    ::setenv("QT_FONT_DPI", "96", 1);
}

// Codes are collated in the user's locale; a Korean desktop is the usual one
// for these charts. Call after the application object exists.
inline void UseKoreanLocale() {
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
}

} // namespace bench

} // namespace velorin
