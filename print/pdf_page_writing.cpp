#include <velorin/print/pdf_page_writing.h>

#include <velorin/print/pdf_join.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygon>
#include <QTemporaryFile>

#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velorin {

namespace {

// Below this many pages a document is written by one writer. The second
// writer costs a fixed 2 to 3 MB (its own fonts, whose files' pages are
// mapped once more) and saves about a quarter of the writing time: a few
// seconds from here on, under a second for a document of a few thousand
// pages, where those megabytes weigh more.
constexpr int kPagesForTwoWriters = 10000;

// Pages waiting for the writers at most: enough that a writer seldom waits
// for the source, which may draw a batch of pages at a time; few enough to
// hold little memory.
constexpr std::size_t kQueuedPages = 16;

// A page's drawing with its place in the document.
struct QueuedPage {
    int index = 0;
    PdfPageDrawing drawing;
};

// The pages waiting to be written, between the thread that makes them and
// the threads that write them.
class PageQueue {
public:
    // Queues `page` unless the queue is full or stopped; `page` is left as
    // it was when it is not queued.
    bool TryPush(QueuedPage& page) {
        const std::lock_guard lock(mutex_);
        if (stopped_ || pages_.size() >= kQueuedPages) {
            return false;
        }
        pages_.push_back(std::move(page));
        pageQueued_.notify_one();
        return true;
    }
    // The oldest waiting page, if there is one.
    std::optional<QueuedPage> TryPop() {
        const std::lock_guard lock(mutex_);
        return TakeFront();
    }
    // The oldest waiting page, waiting for one; none once the queue is
    // closed and empty, or stopped.
    std::optional<QueuedPage> Pop() {
        std::unique_lock lock(mutex_);
        pageQueued_.wait(lock, [this] { return !pages_.empty() || closed_ || stopped_; });
        return TakeFront();
    }
    // No more pages will come.
    void Close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        pageQueued_.notify_all();
    }
    // Ends the writing early: the pages waiting are dropped and nobody
    // waits any more.
    void Stop() {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        pages_.clear();
        pageQueued_.notify_all();
    }
    bool Stopped() {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    std::optional<QueuedPage> TakeFront() {
        if (stopped_ || pages_.empty()) {
            return std::nullopt;
        }
        QueuedPage page = std::move(pages_.front());
        pages_.pop_front();
        return page;
    }

    std::mutex mutex_;
    std::condition_variable pageQueued_;
    std::deque<QueuedPage> pages_;
    bool closed_ = false;
    bool stopped_ = false;
};

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// One PDF writer and the pages it has written, page by page.
class PartWriter {
public:
    PartWriter(QIODevice& device, const std::function<void(QPdfWriter&)>& setUp,
               const QString& name)
        : writer_(&device), name_(name) {
        setUp(writer_);
    }
    // Draws `page` as the writer's next page; false with Error() set when
    // the writer cannot take it.
    bool Draw(const QueuedPage& page) {
        if (pages_.empty()) {
            if (!painter_.begin(&writer_)) {
                return Failed(QStringLiteral("Cannot write %1."));
            }
        } else if (!writer_.newPage()) {
            painter_.end();
            return Failed(QStringLiteral("Cannot add a page to %1."));
        }
        page.drawing(painter_);
        pages_.push_back(page.index);
        return true;
    }
    // Ends the document.
    bool Finish() {
        if (painter_.isActive() && !painter_.end()) {
            return Failed(QStringLiteral("Cannot finish %1."));
        }
        return true;
    }
    // The place in the whole document of each page written.
    const std::vector<int>& Pages() const { return pages_; }
    const QString& Error() const { return error_; }

private:
    bool Failed(const QString& text) {
        error_ = text.arg(name_);
        return false;
    }

    QPdfWriter writer_;
    QPainter painter_; // ended before the writer goes
    QString name_;
    std::vector<int> pages_;
    QString error_;
};

bool WriteWithOne(int pages, const PdfPageSource& pageAt,
                  const std::function<void(QPdfWriter&)>& setUp, QIODevice& out,
                  const QString& name, QString* error) {
    PartWriter writer(out, setUp, name);
    for (int page = 0; page < pages; ++page) {
        if (!writer.Draw({page, pageAt(page, false)})) {
            return PdfFailure(error, writer.Error());
        }
    }
    return writer.Finish() || PdfFailure(error, writer.Error());
}

// Thrown when the system gives no thread for the helper.
struct NoHelperThread {};

// What the helper thread's writer did.
struct HelperPart {
    std::vector<int> pages;
    bool ok = false;
    QString error;
    std::exception_ptr exception;
};

// The helper thread: writes the pages it takes from the queue into `file`
// until the queue is closed and empty. Its writer is made on the thread, so
// that its fonts and PDF engine are the thread's own.
void WriteHelperPart(PageQueue& queue, QIODevice& file,
                     const std::function<void(QPdfWriter&)>& setUp, const QString& name,
                     HelperPart& part) {
    try {
        PartWriter writer(file, setUp, name);
        bool ok = true;
        while (std::optional<QueuedPage> page = queue.Pop()) {
            if (!writer.Draw(*page)) {
                ok = false;
                break;
            }
        }
        ok = ok && !queue.Stopped() && writer.Finish();
        part.pages = writer.Pages();
        part.error = writer.Error();
        part.ok = ok;
    } catch (...) {
        part.exception = std::current_exception();
    }
    if (!part.ok) {
        // The calling thread stops too.
        queue.Stop();
    }
}

// Writes the pages as two parts into `files` and joins them into `out`. The
// calling thread makes every page and queues it; a helper thread writes the
// pages it takes from the queue, and the calling thread writes the oldest
// waiting page itself whenever the queue is full, so that both cores write
// while the pages come fast and the calling thread makes them while they
// come slowly. Only one thread is added, with its own fonts and heap.
bool WriteWithTwo(std::array<QTemporaryFile, 2>& files, int pages, const PdfPageSource& pageAt,
                  const std::function<void(QPdfWriter&)>& setUp, QIODevice& out,
                  const QString& name, QString* error) {
    // The helper's heap cannot take what this thread's heap holds freed, so
    // that goes back to the system first, rather than stay resident beside
    // the helper's.
    ReturnFreedMemory();
    PageQueue queue;
    HelperPart helper;
    std::thread thread;
    try {
        thread = std::thread([&] { WriteHelperPart(queue, files[1], setUp, name, helper); });
    } catch (const std::system_error&) {
        throw NoHelperThread{};
    }
    // The helper is waited for whatever happens here: it draws from what the
    // caller owns.
    std::vector<int> ownPages;
    QString ownError;
    bool ok = true;
    try {
        PartWriter own(files[0], setUp, name);
        const auto drawWaiting = [&] {
            std::optional<QueuedPage> waiting = queue.TryPop();
            if (waiting && !own.Draw(*waiting)) {
                ok = false;
                queue.Stop();
            }
        };
        for (int page = 0; ok && page < pages; ++page) {
            QueuedPage next{page, pageAt(page, true)};
            while (ok && !queue.TryPush(next)) {
                if (queue.Stopped()) {
                    ok = false;
                } else {
                    drawWaiting();
                }
            }
        }
        queue.Close();
        while (ok && !queue.Stopped()) {
            const std::optional<QueuedPage> waiting = queue.TryPop();
            if (!waiting) {
                break;
            }
            if (!own.Draw(*waiting)) {
                ok = false;
                queue.Stop();
            }
        }
        // The helper ends its part, and its thread with its fonts, before
        // this part ends: ending a part copies each font's tables to embed
        // what the pages use, and two at once would take twice the memory.
        // What the helper's heap freed then goes back to the system, as no
        // other thread would take it again.
        thread.join();
        ReturnFreedMemory();
        ok = ok && own.Finish();
        ownPages = own.Pages();
        ownError = own.Error();
    } catch (...) {
        queue.Stop();
        if (thread.joinable()) {
            thread.join();
        }
        throw;
    }
    if (helper.exception) {
        std::rethrow_exception(helper.exception);
    }
    // A failure stops the other writer too; the failed one's message is the
    // one to give.
    if (!ownError.isEmpty()) {
        return PdfFailure(error, ownError);
    }
    if (!helper.error.isEmpty()) {
        return PdfFailure(error, helper.error);
    }
    if (!ok || !helper.ok) {
        return PdfFailure(error, QStringLiteral("Cannot write %1.").arg(name));
    }

    // A part that got no page (the other took them all) is left out.
    std::vector<QIODevice*> devices;
    std::vector<JoinedPage> order(static_cast<std::size_t>(pages));
    const std::array<const std::vector<int>*, 2> written{&ownPages, &helper.pages};
    for (std::size_t p = 0; p < files.size(); ++p) {
        if (written[p]->empty()) {
            continue;
        }
        if (!files[p].seek(0)) {
            return PdfFailure(
                error, QStringLiteral("Cannot write %1: %2").arg(name, files[p].errorString()));
        }
        const int part = static_cast<int>(devices.size());
        for (std::size_t k = 0; k < written[p]->size(); ++k) {
            order[static_cast<std::size_t>((*written[p])[k])] = {part, static_cast<int>(k)};
        }
        devices.push_back(&files[p]);
    }
    QString why;
    if (!JoinPdfParts(devices, order, out, &why)) {
        return PdfFailure(error, QStringLiteral("Cannot write %1: %2").arg(name, why));
    }
    return true;
}

// Whether this Qt's PDFs can be joined: two one-page documents, joined,
// make a two-page document. Checked once. The pages hold no text, so that
// no font is loaded for the check.
bool JoinWorksHere() {
    static const bool works = [] {
        std::array<QBuffer, 2> parts;
        for (QBuffer& part : parts) {
            part.open(QIODevice::ReadWrite);
            QPdfWriter writer(&part);
            writer.setResolution(72);
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(1, 1), QPageSize::Inch),
                                             QPageLayout::Portrait, QMarginsF()));
            QPainter painter;
            if (!painter.begin(&writer)) {
                return false;
            }
            painter.fillRect(QRect(0, 0, 10, 10), Qt::black);
            painter.drawPolygon(QPolygon({QPoint(0, 20), QPoint(30, 20), QPoint(0, 50)}));
            if (!painter.end()) {
                return false;
            }
        }
        QBuffer joined;
        joined.open(QIODevice::ReadWrite);
        if (!JoinPdfParts({&parts[0], &parts[1]}, {{1, 0}, {0, 0}}, joined)) {
            return false;
        }
        return PdfPartPageCount(joined) == 2;
    }();
    return works;
}

bool TwoWritersPay(int pages) {
    return pages >= kPagesForTwoWriters && std::thread::hardware_concurrency() >= 2;
}

} // namespace

bool WritePdfPages(PdfWriters writers, int pages, const PdfPageSource& pageAt,
                   const std::function<void(QPdfWriter&)>& setUp, QIODevice& out,
                   const QString& name, QString* error) {
    const bool wantTwo =
        writers == PdfWriters::Two || (writers == PdfWriters::Choose && TwoWritersPay(pages));
    if (wantTwo && pages > 1 && JoinWorksHere()) {
        std::array<QTemporaryFile, 2> files;
        if (files[0].open() && files[1].open()) {
            try {
                return WriteWithTwo(files, pages, pageAt, setUp, out, name, error);
            } catch (const NoHelperThread&) {
                // Nothing has been drawn yet: one writer takes it all.
            }
        }
    }
    return WriteWithOne(pages, pageAt, setUp, out, name, error);
}

} // namespace velorin
