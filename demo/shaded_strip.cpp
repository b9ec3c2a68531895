#include "demo/shaded_strip.h"

#include <QPainter>

namespace velorin {

namespace {

QImage MakeStrip() {
    constexpr int kWidth = 6;
    constexpr int kHeight = 30;
    QImage strip(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        // Quadratic, so the upper part stays light and the shade gathers at
        // the bottom edge like a raised bar.
        const double t = static_cast<double>(y) / (kHeight - 1);
        const double fall = t * t;
        const int rg = 255 - static_cast<int>(80.0 * fall + 0.5);
        const int b = 255 - static_cast<int>(81.0 * fall + 0.5);
        for (int x = 0; x < kWidth; ++x) {
            strip.setPixel(x, y, qRgb(rg, rg, b));
        }
    }
    return strip;
}

} // namespace

ShadedStrip::ShadedStrip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const QImage& ShadedStrip::Strip() {
    static const QImage strip = MakeStrip();
    return strip;
}

void ShadedStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), Strip());
}

} // namespace velorin
