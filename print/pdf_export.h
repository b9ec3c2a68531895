#pragma once

#include <velorin/print/pdf_page_writing.h>

#include <QString>

#include <vector>

class QIODevice;

namespace velorin {

class TOrgChart;
class TPreviewPrinter;

// Writes every rendered page of the chart (rendering them first when the
// chart has none for its current grid and page metrics) as one vector PDF
// page each, at the page size of the chart's metrics, with text kept as
// text. Works with no printer installed. Returns false and sets `error` when the file cannot be
// written.
bool SavePagesAsPdf(TOrgChart& chart, const QString& path, QString* error = nullptr);
// The same into an open device (the caller decides where the bytes go).
// When the chart has no pages for its current grid and metrics, they are
// drawn a batch at a time as they are written and not kept (the chart's
// pages stay as they were): a large chart's whole page drawing is never in
// memory at once. An exception from drawing (a box's drawing handler) may
// then come after some pages have gone to the device.
bool SavePagesAsPdf(TOrgChart& chart, QIODevice& device, QString* error = nullptr);

// Writes only the pages of the given indices (0-based, in page order of
// PagePictures), in the order given; indices outside the pages are left out.
// Pages not yet rendered are drawn as they are written, as above.
bool SaveSelectedPagesAsPdf(TOrgChart& chart, const std::vector<int>& pageIndices,
                            QIODevice& device, QString* error = nullptr);

// The largest side of a poster, inches: what common PDF viewers and print
// shops' processors take.
constexpr double kPosterLimitInches = 200.0;

// Writes the whole chart at its current zoom as one vector PDF page of the
// chart's own size (its boxes, connectors and labels, no page outlines),
// with text kept as text. A chart larger than kPosterLimitInches on a side
// is scaled down to fit within it; `note` then says so. False with `error`
// set for an empty chart or a device that cannot be written.
bool SavePosterPdf(TOrgChart& chart, QIODevice& device, QString* error = nullptr,
                   QString* note = nullptr);

// What a PDF of the chart's sheets holds besides them.
struct SheetPdfOptions {
    // Only the pages of these indices, in this order (see
    // SaveSelectedPagesAsPdf); null: every page.
    const std::vector<int>* pages = nullptr;
    // A first page, not numbered, with the whole chart scaled down to fit
    // it and every sheet outlined and labelled over it.
    bool overview = false;
    // One writer, two on two threads, or as the document's length decides
    // (see WritePdfPages); the pages are the same whichever writes them.
    PdfWriters writers = PdfWriters::Choose;
};
bool SaveSheetsAsPdf(TOrgChart& chart, QIODevice& device, const SheetPdfOptions& options,
                     QString* error = nullptr);

// Writes the pages of a page store the same way; false when it holds none.
bool SavePageStoreAsPdf(const TPreviewPrinter& store, const QString& path,
                        QString* error = nullptr);

} // namespace velorin
