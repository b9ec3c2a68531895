#pragma once

namespace velorin {

// The paper and resolutions a chart lays out and renders against, as one
// value: the printer model reads them from the current printer once per
// operation (a build, a zoom, an arrangement, a rendering) and hands them to
// the chart, which never asks a printer itself.
//
// Units: the printer page is the printable area in printer device pixels;
// the page in screen pixels is that area at 100 % zoom; the scales are
// printer pixels per screen pixel.
struct PageMetrics {
    int printerPageWidth = 6758;
    int printerPageHeight = 4732;
    int printerDpiX = 600;
    int printerDpiY = 600;
    // The resolution the page fonts are sized for: the printer's own
    // vertical resolution, printerDpiY without a printer.
    int fontDpiY = 600;
    double printerScaleX = 6.2;
    double printerScaleY = 6.2;
    int pageWidthPx = 1090;
    // Taken by the horizontal scale too: element positions scale by it in
    // both directions when they are drawn for printing.
    int pageHeightPx = 763;

    // The whole sheet of paper, printer pixels, and where the printable
    // area begins on it. A width of 0 means the sheet is the printable area
    // itself (the printer's own page, whose margins the printer keeps).
    int paperWidth = 0;
    int paperHeight = 0;
    int paperLeft = 0;
    int paperTop = 0;
    // The strip each sheet repeats of its neighbours on every side, printer
    // pixels: page pictures are the own area (printerPageWidth x
    // printerPageHeight) and this much more on each side, and go on the
    // paper at (paperLeft - overlapX, paperTop - overlapY).
    int overlapX = 0;
    int overlapY = 0;
    // Assembly aids drawn in the margins of each sheet of paper.
    bool sheetLabels = false;
    bool cutMarks = false;

    // What a machine without an installed printer lays out against.
    static PageMetrics NoPrinter() { return PageMetrics(); }

    bool operator==(const PageMetrics&) const = default;
};

} // namespace velorin
