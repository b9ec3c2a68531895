#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QPrinter;

namespace velorin {

// Access to what the PDF print queue produced, for tests that print for real:
// the queue's output folder, waiting for a job, and reading the PDF back with
// the poppler tools.
namespace printed {

// The print queue the tests print to (set up by scripts/cups-queue.sh).
QString queueName();

// A job title unique to this test process; `tag` tells the jobs of one test apart.
QString uniqueTitle(const QString& tag);

// Waits until the queue has no pending job and the PDF of the job titled
// `title` exists, then moves it into the test artifact folder and returns its
// path there; an empty string when it did not appear within a minute.
QString takeJobPdf(const QString& title);

// Pages of a PDF (pdfinfo); -1 when it cannot be read.
int pageCount(const QString& pdf);
// Size of the given page in points (pdfinfo), e.g. 595 x 842.
QSizeF pageSizePoints(const QString& pdf, int page);
// One page (counted from 1) rendered at `dpi` (pdftoppm).
QImage rasterise(const QString& pdf, int page, int dpi);
// The text of one page (pdftotext, layout kept).
QString text(const QString& pdf, int page);

// Where a rectangle of a page picture (printer pixels, origin at the corner
// of the printable area of `printer`) lands on a printed sheet of
// `sheetPoints`, in pixels of a raster of the sheet at `dpi`. A landscape job
// on a portrait sheet is turned a quarter counter-clockwise, as a printer
// feeding portrait paper does.
QRectF onSheet(const QRect& rect, const QPrinter& printer, QSizeF sheetPoints, int dpi);

// The bounding box of the pixels darker than `threshold` (grey value); empty when none.
QRect darkBounds(const QImage& image, int threshold = 128);

// Runs a program and returns its standard output; `ok` tells whether it exited with 0.
QString run(const QString& program, const QStringList& arguments, bool* ok = nullptr,
            const QStringList& unsetEnvironment = {});

} // namespace printed

} // namespace velorin
