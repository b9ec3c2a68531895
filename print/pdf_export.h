#pragma once

#include <QString>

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
bool SavePagesAsPdf(TOrgChart& chart, QIODevice& device, QString* error = nullptr);

// Writes the pages of a page store the same way; false when it holds none.
bool SavePageStoreAsPdf(const TPreviewPrinter& store, const QString& path,
                        QString* error = nullptr);

} // namespace velorin
