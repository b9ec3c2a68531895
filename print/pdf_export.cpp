#include "print/pdf_export.h"

#include "chart/org_chart.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

// Whether the chart's page pictures are those of its current page grid and paper.
bool PagesFitGrid(const TOrgChart& chart) {
    const auto& pages = chart.PagePictures();
    const TPageControl& grid = chart.PageControl();
    if (pages.empty() || static_cast<int>(pages.size()) != grid.ColPages() * grid.RowPages()) {
        return false;
    }
    const QSize paper(chart.PrinterModel().PrinterPageWidth(),
                      chart.PrinterModel().PrinterPageHeight());
    for (const auto& page : pages) {
        if (page.second->Size() != paper) {
            return false;
        }
    }
    return true;
}

void SetError(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
}

} // namespace

bool SavePagesAsPdf(TOrgChart& chart, const QString& path, QString* error) {
    if (!PagesFitGrid(chart)) {
        chart.RenderPages();
    }
    const auto& pages = chart.PagePictures();
    const TPreviewPrinter& printer = chart.PrinterModel();
    // One PDF page is one printable page: at the printer's resolution a page
    // picture's pixels are the PDF page's device pixels, one to one.
    const int dpi = printer.PrinterDpiX();
    const QSize pagePixels(printer.PrinterPageWidth(), printer.PrinterPageHeight());
    const QPageSize pageSize(
        QSizeF(double(pagePixels.width()) / dpi, double(pagePixels.height()) / dpi),
        QPageSize::Inch, QString(), QPageSize::ExactMatch);

    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Velorin"));
    writer.setTitle(QStringLiteral("Organisation chart"));
    writer.setResolution(dpi);
    writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()));

    QPainter painter;
    if (!painter.begin(&writer)) {
        SetError(error, QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    bool first = true;
    for (const auto& page : pages) {
        if (!first && !writer.newPage()) {
            painter.end();
            SetError(error, QStringLiteral("cannot add a page to %1").arg(path));
            return false;
        }
        first = false;
        page.second->Replay(painter);
    }
    if (!painter.end()) {
        SetError(error, QStringLiteral("cannot finish %1").arg(path));
        return false;
    }
    return true;
}
