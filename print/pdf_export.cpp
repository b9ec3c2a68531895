#include <velorin/print/pdf_export.h>

#include <velorin/chart/org_chart.h>
#include <velorin/print/preview_printer.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <vector>

namespace velorin {

namespace {

// Whether the chart's page pictures are those of its current page grid and paper.
bool PagesFitGrid(const TOrgChart& chart) {
    const auto& pages = chart.PagePictures();
    const TPageControl& grid = chart.PageControl();
    if (pages.empty() || static_cast<int>(pages.size()) != grid.ColPages() * grid.RowPages()) {
        return false;
    }
    const QSize paper(chart.Metrics().printerPageWidth, chart.Metrics().printerPageHeight);
    for (const auto& page : pages) {
        if (page.second->Size() != paper) {
            return false;
        }
    }
    return true;
}

bool Fail(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
    return false;
}

// One PDF page per picture. At `dpi` the pictures' printer pixels are the
// PDF's device pixels one to one, so each page is the picture's size.
bool WritePdf(const std::vector<const DisplayList*>& pages, int dpi, QPdfWriter& writer,
              const QString& path, QString* error) {
    if (pages.empty()) {
        return Fail(error, QStringLiteral("There are no pages to save."));
    }
    const QSize pixels = pages.front()->Size();
    const QPageSize pageSize(QSizeF(double(pixels.width()) / dpi, double(pixels.height()) / dpi),
                             QPageSize::Inch, QString(), QPageSize::ExactMatch);

    writer.setCreator(QStringLiteral("Velorin"));
    writer.setTitle(QStringLiteral("Organisation chart"));
    writer.setResolution(dpi);
    writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()));

    QPainter painter;
    if (!painter.begin(&writer)) {
        return Fail(error, QStringLiteral("Cannot write %1.").arg(path));
    }
    bool first = true;
    for (const DisplayList* page : pages) {
        if (!first && !writer.newPage()) {
            painter.end();
            return Fail(error, QStringLiteral("Cannot add a page to %1.").arg(path));
        }
        first = false;
        page->Replay(painter);
    }
    if (!painter.end()) {
        return Fail(error, QStringLiteral("Cannot finish %1.").arg(path));
    }
    return true;
}

std::vector<const DisplayList*> CurrentPages(TOrgChart& chart) {
    if (!PagesFitGrid(chart)) {
        chart.RenderPages();
    }
    std::vector<const DisplayList*> pages;
    for (const auto& page : chart.PagePictures()) {
        pages.push_back(page.second.get());
    }
    return pages;
}

} // namespace

bool SavePagesAsPdf(TOrgChart& chart, const QString& path, QString* error) {
    const std::vector<const DisplayList*> pages = CurrentPages(chart);
    QPdfWriter writer(path);
    return WritePdf(pages, chart.Metrics().printerDpiX, writer, path, error);
}

bool SavePagesAsPdf(TOrgChart& chart, QIODevice& device, QString* error) {
    const std::vector<const DisplayList*> pages = CurrentPages(chart);
    QPdfWriter writer(&device);
    return WritePdf(pages, chart.Metrics().printerDpiX, writer, QStringLiteral("the PDF"), error);
}

bool SavePageStoreAsPdf(const TPreviewPrinter& store, const QString& path, QString* error) {
    std::vector<const DisplayList*> pages;
    for (int i = 0; i < store.PageCount(); ++i) {
        pages.push_back(&store.PageAt(i));
    }
    QPdfWriter writer(path);
    return WritePdf(pages, store.PrinterDpiX(), writer, path, error);
}

} // namespace velorin
