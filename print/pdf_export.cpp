#include <velorin/print/pdf_export.h>

#include <velorin/chart/kept_sheets.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/sheet_stream.h>
#include <velorin/chart/sheets.h>
#include <velorin/print/overview_sheet.h>
#include <velorin/print/pdf_page_writing.h>
#include <velorin/print/preview_printer.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace velorin {

namespace {

// Whether the chart's page pictures are those of its current sheets and paper.
bool PagesFitGrid(const TOrgChart& chart) {
    const auto& pages = chart.PagePictures();
    const std::vector<Sheet> sheets = ChartSheets(chart);
    if (pages.empty() || pages.size() != sheets.size()) {
        return false;
    }
    const std::vector<QRect> areas = PictureAreas(chart, sheets).pictures;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i].second->Size() != areas[i].size()) {
            return false;
        }
    }
    return true;
}

// A page picture and what goes in the margins of its sheet (may be null).
struct SheetPictures {
    const DisplayList* page = nullptr;
    const DisplayList* marks = nullptr;
};

// The pages a PDF is written from, asked for in order: how many, the size
// of each picture, and each picture with its marks.
struct PdfPages {
    int count = 0;
    std::function<QSize(int)> size;
    std::function<SheetPictures(int)> at;
    // Whether a picture is let go when the source moves on to other pages
    // (it then shares its commands with the rest of its batch).
    bool drawnInBatches = false;
};

PdfPages InMemory(const std::vector<SheetPictures>& pages) {
    return {static_cast<int>(pages.size()),
            [&pages](int i) { return pages[static_cast<std::size_t>(i)].page->Size(); },
            [&pages](int i) { return pages[static_cast<std::size_t>(i)]; }};
}

PdfPages Streamed(SheetStream& stream) {
    return {stream.Count(), [&stream](int i) { return stream.PageSize(i); },
            [&stream](int i) {
                return SheetPictures{&stream.Page(i), stream.Marks(i)};
            },
            true};
}

// How every page of a PDF of sheets is laid out. At `dpi` the pictures'
// printer pixels are the PDF's device pixels one to one, so each page is
// the picture's size, or the sheet of paper the metrics name with the
// picture at its margins' corner.
struct PdfFormat {
    int dpi = 0;
    QSize pixels;  // the page, device pixels
    QPoint corner; // where each picture's corner goes
    bool onPaper = false;
};

PdfFormat FormatOf(const PdfPages& pages, int dpi, const PageMetrics& metrics) {
    PdfFormat format;
    format.dpi = dpi;
    // Sheets of a wall of kept boxes may be narrower than the page; the page
    // is as large as the widest and tallest of them.
    for (int i = 0; i < pages.count; ++i) {
        format.pixels = format.pixels.expandedTo(pages.size(i));
    }
    format.onPaper = metrics.paperWidth > 0 && metrics.paperHeight > 0;
    if (format.onPaper) {
        format.pixels = QSize(metrics.paperWidth, metrics.paperHeight);
        format.corner =
            QPoint(metrics.paperLeft - metrics.overlapX, metrics.paperTop - metrics.overlapY);
    }
    return format;
}

void SetUp(QPdfWriter& writer, const PdfFormat& format) {
    const QPageSize pageSize(QSizeF(double(format.pixels.width()) / format.dpi,
                                    double(format.pixels.height()) / format.dpi),
                             QPageSize::Inch, QString(), QPageSize::ExactMatch);
    writer.setCreator(QStringLiteral("Velorin"));
    writer.setTitle(QStringLiteral("Organisation chart"));
    writer.setResolution(format.dpi);
    writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()));
}

// The drawing of one sheet's page. It keeps its own copies of the pictures,
// as a streamed page is let go when the stream moves on, possibly before a
// writer thread has drawn it. A copy shares its recorded commands with the
// picture, unless `compact`: a page of a batch then keeps only its own
// commands, so that a batch's whole drawing is freed as soon as the stream
// moves on, as it is when one writer writes the pages as they come.
PdfPageDrawing SheetDrawing(const SheetPictures& sheet, const PdfFormat& format, bool compact) {
    std::optional<DisplayList> marks;
    if (sheet.marks) {
        marks = *sheet.marks;
    }
    DisplayList page = compact ? sheet.page->Compacted() : *sheet.page;
    return [page = std::move(page), marks = std::move(marks), format](QPainter& painter) {
        if (marks) {
            marks->Replay(painter);
        }
        painter.save();
        painter.translate(format.corner);
        if (format.onPaper || page.Size() != format.pixels) {
            // A box or line that crosses the page's edge is kept whole in
            // its picture; on paper it must stop there, not run on into
            // the margins or show what the next sheet holds.
            painter.setClipRect(QRect(QPoint(), page.Size()));
        }
        page.Replay(painter);
        painter.restore();
    };
}

// One PDF page per picture, after the overview when `overview` is set: it
// draws a first page into the printable area it is given (device pixels of
// the page).
bool WritePdf(const PdfPages& pages, int dpi, const PageMetrics& metrics, QIODevice& device,
              const QString& path, QString* error,
              const std::function<void(QPainter&, const QRect&)>& overview = {},
              PdfWriters writers = PdfWriters::Choose) {
    if (pages.count == 0) {
        return PdfFailure(error, QStringLiteral("There are no pages to save."));
    }
    const PdfFormat format = FormatOf(pages, dpi, metrics);
    const int first = overview ? 1 : 0;
    const auto pageAt = [&](int page, bool later) -> PdfPageDrawing {
        if (page < first) {
            return [&overview, area = QRect(format.corner, pages.size(0))](QPainter& painter) {
                painter.save();
                overview(painter, area);
                painter.restore();
            };
        }
        return SheetDrawing(pages.at(page - first), format, later && pages.drawnInBatches);
    };
    return WritePdfPages(
        writers, pages.count + first, pageAt,
        [&format](QPdfWriter& writer) { SetUp(writer, format); }, device, path, error);
}

// WritePdf into a new file at `path`.
bool WritePdfFile(const PdfPages& pages, int dpi, const PageMetrics& metrics, const QString& path,
                  QString* error,
                  const std::function<void(QPainter&, const QRect&)>& overview = {}) {
    if (pages.count == 0) {
        return PdfFailure(error, QStringLiteral("There are no pages to save."));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return PdfFailure(error, QStringLiteral("Cannot write %1.").arg(path));
    }
    return WritePdf(pages, dpi, metrics, file, path, error, overview);
}

// The chart's rendered pages, or those of the given indices in their order.
std::vector<SheetPictures> RenderedPages(const TOrgChart& chart, const std::vector<int>* only) {
    const auto& pictures = chart.PagePictures();
    std::vector<SheetPictures> pages;
    const auto take = [&](int index) {
        if (index >= 0 && index < static_cast<int>(pictures.size())) {
            pages.push_back(
                {pictures[static_cast<size_t>(index)].second.get(), chart.SheetMarksAt(index)});
        }
    };
    if (!only) {
        for (int i = 0; i < static_cast<int>(pictures.size()); ++i) {
            take(i);
        }
        return pages;
    }
    for (int index : *only) {
        take(index);
    }
    return pages;
}

// The chart's pages, or those of the given indices, into `device`: the
// rendered ones when they are current, else drawn a batch at a time and not
// kept, so that the whole page grid's drawing is never in memory at once.
bool WriteChartPdf(TOrgChart& chart, const std::vector<int>* only, QIODevice& device,
                   const QString& path, QString* error,
                   const std::function<void(QPainter&, const QRect&)>& overview = {},
                   PdfWriters writers = PdfWriters::Choose) {
    const int dpi = chart.Metrics().printerDpiX;
    if (PagesFitGrid(chart)) {
        const std::vector<SheetPictures> pages = RenderedPages(chart, only);
        return WritePdf(InMemory(pages), dpi, chart.Metrics(), device, path, error, overview,
                        writers);
    }
    SheetStream stream(chart, only);
    return WritePdf(Streamed(stream), dpi, chart.Metrics(), device, path, error, overview, writers);
}

} // namespace

bool SavePagesAsPdf(TOrgChart& chart, const QString& path, QString* error) {
    // Drawn in full before the file is made, so that a drawing that fails
    // leaves no file behind.
    if (!PagesFitGrid(chart)) {
        chart.RenderPages();
    }
    const std::vector<SheetPictures> pages = RenderedPages(chart, nullptr);
    return WritePdfFile(InMemory(pages), chart.Metrics().printerDpiX, chart.Metrics(), path, error);
}

bool SavePagesAsPdf(TOrgChart& chart, QIODevice& device, QString* error) {
    return WriteChartPdf(chart, nullptr, device, QStringLiteral("the PDF"), error);
}

bool SaveSelectedPagesAsPdf(TOrgChart& chart, const std::vector<int>& pageIndices,
                            QIODevice& device, QString* error) {
    return WriteChartPdf(chart, &pageIndices, device, QStringLiteral("the PDF"), error);
}

bool SaveSheetsAsPdf(TOrgChart& chart, QIODevice& device, const SheetPdfOptions& options,
                     QString* error) {
    std::function<void(QPainter&, const QRect&)> overview;
    std::optional<OverviewSheet> sheet;
    if (options.overview) {
        sheet.emplace(chart);
        overview = [&sheet](QPainter& painter, const QRect& area) { sheet->Draw(painter, area); };
    }
    return WriteChartPdf(chart, options.pages, device, QStringLiteral("the PDF"), error, overview,
                         options.writers);
}

bool SavePosterPdf(TOrgChart& chart, QIODevice& device, QString* error, QString* note) {
    const QRect extent = chart.ChartExtent();
    if (extent.isEmpty()) {
        return PdfFailure(error, QStringLiteral("The chart is empty; there is no poster to save."));
    }
    const PageMetrics& m = chart.Metrics();
    const int dpi = m.printerDpiX;
    // The chart's rectangle in the printer pixels of the drawing, taken as
    // the elements are: from the page area's corner, by the horizontal scale.
    const auto toPrinter = [&](int panel, int offset) {
        return static_cast<int>(std::floor((panel - offset) * m.printerScaleX));
    };
    const QRect area(QPoint(toPrinter(extent.left(), chart.PanelOffsetX()),
                            toPrinter(extent.top(), chart.PanelOffsetY())),
                     QPoint(toPrinter(extent.right() + 1, chart.PanelOffsetX()),
                            toPrinter(extent.bottom() + 1, chart.PanelOffsetY())));
    const DisplayList poster = chart.RenderPageGrid(false).Cut(area);

    const double widthIn = double(area.width()) / dpi;
    const double heightIn = double(area.height()) / dpi;
    const double largest = std::max(widthIn, heightIn);
    const double shrink = largest > kPosterLimitInches ? kPosterLimitInches / largest : 1.0;
    if (note) {
        *note = shrink < 1.0
                    ? QStringLiteral("the poster would be %1 x %2 inches; it is scaled to %3 % "
                                     "to fit within %4 inches a side")
                          .arg(widthIn, 0, 'f', 1)
                          .arg(heightIn, 0, 'f', 1)
                          .arg(shrink * 100.0, 0, 'f', 1)
                          .arg(kPosterLimitInches)
                    : QString();
    }
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("Velorin"));
    writer.setTitle(QStringLiteral("Organisation chart"));
    writer.setResolution(dpi);
    // Never past the limit, whatever the rounding of the scaled size.
    const QSizeF pageInches(std::min(widthIn * shrink, kPosterLimitInches),
                            std::min(heightIn * shrink, kPosterLimitInches));
    writer.setPageLayout(
        QPageLayout(QPageSize(pageInches, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer)) {
        return PdfFailure(error, QStringLiteral("Cannot write the poster."));
    }
    painter.scale(shrink, shrink);
    poster.Replay(painter);
    if (!painter.end()) {
        return PdfFailure(error, QStringLiteral("Cannot finish the poster."));
    }
    return true;
}

bool SavePageStoreAsPdf(const TPreviewPrinter& store, const QString& path, QString* error) {
    std::vector<SheetPictures> pages;
    for (int i = 0; i < store.PageCount(); ++i) {
        pages.push_back({&store.PageAt(i), store.MarksAt(i)});
    }
    std::function<void(QPainter&, const QRect&)> overview;
    if (const OverviewSheet* sheet = store.Overview()) {
        overview = [sheet](QPainter& painter, const QRect& area) { sheet->Draw(painter, area); };
    }
    return WritePdfFile(InMemory(pages), store.PrinterDpiX(), store.Metrics(), path, error,
                        overview);
}

} // namespace velorin
