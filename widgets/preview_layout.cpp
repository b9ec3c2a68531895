/*
 * Turns a zoom choice, the view's size and the page's printer pixels into one scale, from which
 * the sheet size, the panel size and the left edge follow in that order. No state is kept between
 * calls.
 */
#include <velorin/widgets/preview_layout.h>

#include <algorithm>

namespace velorin {

QStringList PreviewZoomItems() {
    return {QStringLiteral("Fit To Page"), QStringLiteral("Fit To Width"), QStringLiteral("Custom"),
            QStringLiteral("25%"),         QStringLiteral("50%"),          QStringLiteral("75%"),
            QStringLiteral("100%"),        QStringLiteral("125%"),         QStringLiteral("150%"),
            QStringLiteral("200%"),        QStringLiteral("300%"),         QStringLiteral("400%")};
}

namespace {

double ZoomScale(const PreviewLayoutInput& in) {
    const double v = in.screenPpi;
    switch (in.zoomItem) {
    // Inches available on screen, less a 10 pixel margin, over the paper's inches: 1066 pixels at
    // 96 ppi leave 11 inches, so a 6600 pixel page at 600 dpi gets scale 1.0.
    case kZoomFitToPage:
        // Only the page height is fitted; a narrow view then scrolls sideways.
        return ((in.client.height() - 10) / v) / (double(in.pageHeight) / in.dpiY);
    case kZoomFitToWidth:
        return ((in.client.width() - 10) / v) / (double(in.pageWidth) / in.dpiX);
    case kZoomCustom:
        return in.customScale;
    default:
        break;
    }
    static constexpr double kFixed[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
    // The fixed percentages start at item 3, so kZoom100 (6) picks entry 3, 1.0; an index outside
    // the table falls back on the custom scale.
    const int i = in.zoomItem - 3;
    return i >= 0 && i < int(std::size(kFixed)) ? kFixed[i] : in.customScale;
}

} // namespace

PreviewLayout LayoutPreviewSheets(const PreviewLayoutInput& in) {
    PreviewLayout out;
    const double s = ZoomScale(in);
    const double v = in.screenPpi;
    out.scale = s;
    out.sheet = QSize(int(v * s * in.pageWidth / in.dpiX), int(v * s * in.pageHeight / in.dpiY));

    const int totalW = 20 + in.columns * out.sheet.width();
    const int totalH = 20 + in.rows * out.sheet.height();
    out.contain = QSize(in.client.width() > totalW ? in.client.width() - 1 : totalW,
                        in.client.height() > totalH ? in.client.height() - 1 : totalH);

    // Each quantity divided by the column count twice: with one column the
    // sheet is pushed far right, with several they come near the centre.
    const int c = std::max(1, in.columns);
    // Integer division at each step: a panel of 1000, a total of 820 and two columns give 250 -
    // 205 + 3 = 48. When the sheets overflow the view both terms cancel, leaving 3.
    out.base = (out.contain.width() / c / c) - (totalW / c / c) + 3;
    return out;
}

QString PreviewZoomText(double scale, const QLocale& locale) {
    return locale.toString(scale * 100, 'f', 0) + QStringLiteral("%");
}

} // namespace velorin
