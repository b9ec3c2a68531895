#pragma once

#include <QLocale>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace velorin {

// The sheet layout of the print preview, free of widgets: how large each
// sheet (one printed page) is at a zoom, and where the sheets stand on the
// panel that carries them. Sizes and positions are screen pixels of that
// panel; page sizes are printer pixels.

// The zoom box's items, in order.
QStringList PreviewZoomItems();
constexpr int kZoomFitToPage = 0;
constexpr int kZoomFitToWidth = 1;
constexpr int kZoomCustom = 2;
constexpr int kZoom100 = 6;

struct PreviewLayoutInput {
    int zoomItem = kZoomFitToPage; // index in PreviewZoomItems()
    double customScale = 0.0;      // the scale "Custom" keeps
    QSize client;                  // client area of the scrolling view
    int screenPpi = 96;
    int pageWidth = 0; // printer pixels
    int pageHeight = 0;
    int dpiX = 600;
    int dpiY = 600;
    int rows = 1; // page rows and columns of the grid
    int columns = 1;
};

struct PreviewLayout {
    double scale = 0.0; // 1.0 shows the paper at its real size
    QSize sheet;        // every sheet
    QSize contain;      // the panel carrying the sheets
    // The left edge of the current sheet before the columns are placed; the
    // first column stands 5 pixels to the right of it.
    int base = 0;
    // Top-left corner of the sheet in grid row `row` and column `column`;
    // neighbouring sheets touch.
    QPoint SheetPos(int row, int column) const {
        return QPoint(base + 5 + column * sheet.width(), 10 + row * sheet.height());
    }
};

PreviewLayout LayoutPreviewSheets(const PreviewLayoutInput& input);

// The zoom in percent as a whole number with the locale's group separators,
// followed by "%" (1250 % reads "1,250%" in English).
QString PreviewZoomText(double scale, const QLocale& locale = QLocale());

} // namespace velorin
