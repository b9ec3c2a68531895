/*
 * Keeps a store of recorded pages, measures a page in printer and screen pixels, and replays
 * chosen pages onto a Qt printer. AddPage fills the store with pictures that stay their owner's;
 * PrintAll and PrintRange turn a request into page indices, and PrintPages checks them, sets up
 * the sheet and runs the job. Much of this depends on the list of installed printers, which a
 * PrinterListHold keeps from being fetched again while it lives. Without a usable printer the
 * measurements fall back to fixed figures, while printing returns false.
 */
#include <velorin/print/preview_printer.h>
#include <velorin/print/print_server_probe.h>

#include <velorin/platform/display_list.h>
#include <velorin/platform/font_value.h>
#include <velorin/print/overview_sheet.h>
#include <velorin/print/print_job_check.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace velorin {

namespace {

// The page measured when there is no printer. With no scale override it comes to 6758 / 6.2 = 1090
// screen pixels wide and 4732 / 6.2 = 763.2, rounded to 763, high.
constexpr int kFallbackPageWidth = 6758;
constexpr int kFallbackPageHeight = 4732;
constexpr int kFallbackDpi = 600;
constexpr double kFallbackScale = 6.2;

// Counts the holds alive, as they may nest. The count and the list have no lock, so holds and
// lookups belong on one thread.
int holdDepth = 0;
std::optional<QStringList> heldNames;

QStringList AvailablePrinterNames() {
    // Asked before the held list is looked at, so even under a hold the answer is empty once the
    // server is not usable.
    if (!PrintServerUsable()) {
        return {};
    }
    if (holdDepth == 0) {
        return QPrinterInfo::availablePrinterNames();
    }
    // The list is fetched at the first lookup under a hold, not when the hold is made. An empty
    // list counts as fetched too, since only an unset optional leads to a new request.
    if (!heldNames) {
        heldNames = QPrinterInfo::availablePrinterNames();
    }
    return *heldNames;
}

// Rounds to the nearest integer, exact halves to the even neighbour.
int RoundHalfEven(double value) {
    // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(value));
}

QPageLayout::Orientation ToQt(TPrinterOrientation orientation) {
    return orientation == poPortrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

// Shows the hourglass for its lifetime, also when the scope is left by an exception.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack; a copy would restore once more than was set and take
    // off somebody else's cursor.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string PrinterName(const QPrinter& printer) {
    return printer.printerName().toStdString();
}

} // namespace

PrinterListHold::PrinterListHold() {
    ++holdDepth;
}

PrinterListHold::~PrinterListHold() {
    // Only the outermost hold drops the list, so a method that makes its own hold inside a
    // caller's shares the caller's list.
    if (--holdDepth == 0) {
        heldNames.reset();
    }
}

TPreviewPrinter::TPreviewPrinter() {
    // Making a printer asks the print server for the default one: not at all
    // when the server does not answer.
    if (!PrintServerUsable()) {
        // printer_ stays null from here on, which is why the other methods test it, or an index
        // that depends on it, before use.
        return;
    }
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) {
        const QStringList names = AvailablePrinterNames();
        if (!names.isEmpty()) {
            name = names.first();
        }
    }
    if (!name.isEmpty()) {
        printer_->setPrinterName(name);
    }
    SetOrientation(poLandscape);
}

TPreviewPrinter::~TPreviewPrinter() = default;

QStringList TPreviewPrinter::PrinterNames() {
    return AvailablePrinterNames();
}

bool TPreviewPrinter::PrinterInstalled() {
    return !AvailablePrinterNames().isEmpty();
}

// The index is -1 without a printer, without a name, and also when the printer's name is no longer
// in the list. An index of 0 or more therefore implies that printer_ is set.
int TPreviewPrinter::SelectedIndex() const {
    if (!printer_) {
        return -1;
    }
    const QString name = printer_->printerName();
    if (name.isEmpty()) {
        return -1;
    }
    return static_cast<int>(AvailablePrinterNames().indexOf(name));
}

// Asks only that some printer is installed, not that the selected one is in the list. The result
// can be null even then, when the server was not usable at construction.
QPrinter* TPreviewPrinter::PrinterHandle() const {
    return PrinterInstalled() ? printer_.get() : nullptr;
}

PageMetrics TPreviewPrinter::Metrics() const {
    // The printer list is asked once for all of them.
    const PrinterListHold printers;
    PageMetrics m;
    const QPrinter* printer = PrinterHandle();
    // Read from the printer directly: PrinterPageWidth() and PrinterPageHeight() call Metrics()
    // when there is a page setup, so using them here would never end.
    m.printerPageWidth = printer ? printer->width() : kFallbackPageWidth;
    m.printerPageHeight = printer ? printer->height() : kFallbackPageHeight;
    m.printerDpiX = PrinterDpiX();
    m.printerDpiY = PrinterDpiY();
    // Can differ from printerDpiY, which falls back to 600 when the selected printer is not in the
    // list, while this still takes the printer's own figure.
    m.fontDpiY = printer ? printer->logicalDpiY() : m.printerDpiY;
    m.printerScaleX = PrinterScaleX();
    m.printerScaleY = PrinterScaleY();
    m.pageWidthPx = RoundHalfEven(m.printerPageWidth / m.printerScaleX);
    m.pageHeightPx = RoundHalfEven(m.printerPageHeight / m.printerScaleX);
    return pageSetup_ ? pageSetup_->MetricsFor(m) : m;
}

int TPreviewPrinter::PrinterPageWidth() const {
    if (pageSetup_) {
        return Metrics().printerPageWidth;
    }
    const QPrinter* printer = PrinterHandle();
    return printer ? printer->width() : kFallbackPageWidth;
}

int TPreviewPrinter::PrinterPageHeight() const {
    if (pageSetup_) {
        return Metrics().printerPageHeight;
    }
    const QPrinter* printer = PrinterHandle();
    return printer ? printer->height() : kFallbackPageHeight;
}

void TPreviewPrinter::SetPageSetup(std::optional<PageSetup> setup) {
    pageSetup_ = std::move(setup);
    if (!pageSetup_ && printer_) {
        // Printing with our own margins took the whole sheet; the printer's
        // own page has its margins again.
        printer_->setFullPage(false);
    }
}

// An empty string means there is nothing to report: no page setup, no selected printer, or the
// paper is offered. Sizes are compared by their dimensions, not their names.
QString TPreviewPrinter::PaperNotOffered() const {
    if (!pageSetup_ || SelectedIndex() < 0) {
        return QString();
    }
    const QPrinterInfo info(*printer_);
    const QPageSize wanted(pageSetup_->Paper());
    for (const QPageSize& offered : info.supportedPageSizes()) {
        if (offered.isEquivalentTo(wanted)) {
            return QString();
        }
    }
    // Both values go into one arg() call, which fills each %2 and does not search the inserted
    // printer name for markers.
    return QStringLiteral("the printer %1 does not offer %2 paper; the pages are sent as %2 "
                          "all the same")
        .arg(printer_->printerName(), pageSetup_->PaperName());
}

int TPreviewPrinter::PrinterDpiX() const {
    if (!PrinterInstalled() || SelectedIndex() < 0) {
        return kFallbackDpi;
    }
    return printer_->logicalDpiX();
}

int TPreviewPrinter::PrinterDpiY() const {
    if (!PrinterInstalled() || SelectedIndex() < 0) {
        return kFallbackDpi;
    }
    return printer_->logicalDpiY();
}

// Printer pixels per screen pixel: 600 dpi on a 96 dpi screen gives 6.25. An override counts only
// above zero; zero or less means there is none.
double TPreviewPrinter::PrinterScaleX() const {
    if (scaleOverrideX_ > 0) {
        return scaleOverrideX_;
    }
    const QPrinter* printer = PrinterHandle();
    if (!printer) {
        return kFallbackScale;
    }
    return static_cast<double>(printer->logicalDpiX()) / ScreenPixelsPerInch();
}

double TPreviewPrinter::PrinterScaleY() const {
    if (scaleOverrideY_ > 0) {
        return scaleOverrideY_;
    }
    const QPrinter* printer = PrinterHandle();
    if (!printer) {
        return kFallbackScale;
    }
    return static_cast<double>(printer->logicalDpiY()) / ScreenPixelsPerInch();
}

int TPreviewPrinter::PageWidthPx() const {
    return RoundHalfEven(PrinterPageWidth() / PrinterScaleX());
}

// The horizontal ratio here too: element positions are scaled by it in both
// directions when they are drawn for printing.
int TPreviewPrinter::PageHeightPx() const {
    return RoundHalfEven(PrinterPageHeight() / PrinterScaleX());
}

void TPreviewPrinter::SetOrientation(TPrinterOrientation orientation) {
    orientation_ = orientation;
    // The orientation is recorded above even when there is no selected printer to receive it.
    if (printer_ && PrinterInstalled() && SelectedIndex() >= 0) {
        printer_->setPageOrientation(ToQt(orientation));
    }
}

const DisplayList& TPreviewPrinter::PageAt(int index) const {
    if (index < 0 || index >= PageCount()) {
        throw std::out_of_range("page " + std::to_string(index) + " outside the page store of " +
                                std::to_string(PageCount()) + " pages");
    }
    return *pages_[static_cast<size_t>(index)];
}

// Both vectors grow together, so one index finds a page and its marks. The store keeps plain
// pointers: the pictures must outlive their use here. `marks` may be null, but `picture` may not,
// as PageAt dereferences it.
int TPreviewPrinter::AddPage(const DisplayList* picture, const DisplayList* marks) {
    pages_.push_back(picture);
    marks_.push_back(marks);
    return PageCount() - 1;
}

void TPreviewPrinter::ClearPages() {
    pages_.clear();
    marks_.clear();
    overview_.reset();
}

void TPreviewPrinter::SetOverview(std::unique_ptr<const OverviewSheet> sheet) {
    overview_ = std::move(sheet);
}

// A page range set on the printer wins over `chosen`. Its pages count from 1 and are cut to the
// store: with 10 pages, ranges 2-3 and 9-12 give indices 1, 2, 8, 9. `chosen` is passed on
// unchecked; PrintPages checks it.
std::vector<int> TPreviewPrinter::PagesToPrint(const std::vector<int>* chosen) const {
    std::vector<int> indices;
    if (printer_ && printer_->printRange() == QPrinter::PageRange &&
        !printer_->pageRanges().isEmpty()) {
        for (const QPageRanges::Range& range : printer_->pageRanges().toRangeList()) {
            for (int page = std::max(range.from, 1); page <= std::min(range.to, PageCount());
                 ++page) {
                if (std::find(indices.begin(), indices.end(), page - 1) == indices.end()) {
                    indices.push_back(page - 1);
                }
            }
        }
        return indices;
    }
    if (chosen) {
        return *chosen;
    }
    for (int i = 0; i < PageCount(); ++i) {
        indices.push_back(i);
    }
    return indices;
}

const DisplayList* TPreviewPrinter::MarksAt(int index) const {
    if (index < 0 || index >= static_cast<int>(marks_.size())) {
        return nullptr;
    }
    return marks_[static_cast<size_t>(index)];
}

bool TPreviewPrinter::PrintRange(int first, int last) {
    if (SelectedIndex() < 0) {
        return false;
    }
    // The whole range is checked before the job starts, so that a bad range
    // never sends a partly drawn job to the printer.
    if (last >= first && (first < 0 || last >= PageCount())) {
        const WaitCursor wait;
        throw std::out_of_range("pages " + std::to_string(first) + " to " + std::to_string(last) +
                                " outside the page store of " + std::to_string(PageCount()) +
                                " pages");
    }
    std::vector<int> indices;
    for (int i = first; i <= last; ++i) {
        indices.push_back(i);
    }
    return PrintPages(indices);
}

// Returns false only when no printer is selected; every failure found after that is thrown. All
// indices are checked before the printer is touched.
bool TPreviewPrinter::PrintPages(const std::vector<int>& indices) {
    if (SelectedIndex() < 0) {
        return false;
    }
    const WaitCursor wait;
    for (int i : indices) {
        if (i < 0 || i >= PageCount()) {
            throw std::out_of_range("page " + std::to_string(i) + " outside the page store of " +
                                    std::to_string(PageCount()) + " pages");
        }
    }
    // Our own margins on the whole sheet: the printer keeps none of its own.
    QPoint corner;
    if (pageSetup_) {
        const PageMetrics m = Metrics();
        // This stays set on the printer after the job, until SetPageSetup is called without a
        // setup.
        printer_->setFullPage(true);
        printer_->setPageLayout(
            QPageLayout(QPageSize(pageSetup_->Paper()), pageSetup_->Orientation(), QMarginsF()));
        // Recorded pages may carry the overlap on each side, so the origin moves back by it: with
        // paperLeft 300 and overlapX 20, drawing starts at 280 and the page proper at 300.
        corner = QPoint(m.paperLeft - m.overlapX, m.paperTop - m.overlapY);
    }
    printer_->setDocName(Title);
    // A job for a print queue: the server's answer is asked for before and
    // after, since the print engine does not pass it on.
    std::optional<PrintJobCheck> check;
    // Output to a file involves no queue, so `check` stays empty and both questions are skipped.
    if (printer_->outputFormat() == QPrinter::NativeFormat &&
        printer_->outputFileName().isEmpty()) {
        check.emplace(printer_->printerName());
        const QString refusal = check->Refusal();
        if (!refusal.isEmpty()) {
            throw std::runtime_error(refusal.toStdString());
        }
        check->Begin();
    }
    QPainter painter;
    if (!painter.begin(printer_.get())) {
        throw std::runtime_error("the print job could not be started on " + PrinterName(*printer_));
    }
    // The painter's coordinates are printer device pixels with (0, 0) at the
    // corner of the printable area (or of the sheet, with our own margins).
    if (overview_ && !indices.empty()) {
        overview_->Draw(painter, QRect(corner, PageAt(indices.front()).Size()));
        if (!printer_->newPage()) {
            // Aborted before the painter ends, since ending it first would complete the job with
            // the pages drawn so far.
            printer_->abort();
            painter.end();
            throw std::runtime_error("the print job could not start a new page on " +
                                     PrinterName(*printer_));
        }
    }
    for (size_t n = 0; n < indices.size(); ++n) {
        // Marks are drawn before the shift and the clip, so they lie beneath the page, in the
        // printer's own coordinates, and may reach into the margins.
        if (const DisplayList* marks = MarksAt(indices[n])) {
            marks->Replay(painter);
        }
        // Saved and restored around each page, or the shifts would add up and one page's clip
        // would cut the next.
        painter.save();
        painter.translate(corner);
        const PageMetrics m = Metrics();
        const QSize full(m.printerPageWidth + 2 * m.overlapX, m.printerPageHeight + 2 * m.overlapY);
        // Without a page setup, a page of exactly the full size, overlap included, needs no clip.
        // The clip is set after the shift, so it is in the page's coordinates.
        if (pageSetup_ || PageAt(indices[n]).Size() != full) {
            // Whatever crosses the page's edge stops there, off the margins
            // and off a narrower sheet's neighbour.
            painter.setClipRect(QRect(QPoint(), PageAt(indices[n]).Size()));
        }
        PageAt(indices[n]).Replay(painter);
        painter.restore();
        // Asked for only between pages: three pages make two calls, and no blank sheet follows the
        // last.
        if (n + 1 < indices.size() && !printer_->newPage()) {
            printer_->abort();
            painter.end();
            throw std::runtime_error("the print job could not start a new page on " +
                                     PrinterName(*printer_));
        }
    }
    if (!painter.end()) {
        throw std::runtime_error("the print job could not be finished on " +
                                 PrinterName(*printer_));
    }
    // Asked only after the painter has ended, when the whole job has been handed over.
    if (check) {
        const QString failure = check->Failure(printer_->docName());
        if (!failure.isEmpty()) {
            throw std::runtime_error(failure.toStdString());
        }
    }
    return true;
}

// Prints the whole store, whatever page range the printer has set. An empty store gives 0 to -1,
// which PrintRange takes as an empty range.
bool TPreviewPrinter::PrintAll() {
    return PrintRange(0, PageCount() - 1);
}

} // namespace velorin
