#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QPainter;
class QPdfWriter;

namespace velorin {

// Draws one page of a PDF on the painter of the writer that writes it. It
// owns what it draws, as it may run on another thread after the source it
// came from has moved on.
using PdfPageDrawing = std::function<void(QPainter&)>;

// Gives the drawing of page `page`. With `later` set the drawing may run
// after the pages that follow have been asked for (so it should hold no
// more of its source than it needs); without, it runs before.
using PdfPageSource = std::function<PdfPageDrawing(int page, bool later)>;

// The failure of a PDF's writing: puts `text` in `*error`, where one is
// asked for, and returns false.
inline bool PdfFailure(QString* error, const QString& text) {
    if (error) {
        *error = text;
    }
    return false;
}

// Which writers write a PDF: as its length decides, one, or two on two
// threads.
enum class PdfWriters { Choose, One, Two };

// Writes a PDF of `pages` pages into `out` (open for writing). Each page's
// drawing is asked of `pageAt` on the calling thread, in page order, so it
// may come from a source that makes its pages in order; `setUp` prepares a
// writer before its first page (page layout, resolution, document
// information). Messages name the document `name`.
//
// Qt's PDF writer works on one core, and most of a long document's time is
// spent inside it (laying out text, compressing), so a long document, where
// the machine has a second core, is written as two parts on two threads,
// each taking the next page when it is done with one, and the parts are
// joined into `out` (JoinPdfParts). The pages draw exactly as one writer
// draws them; only the order of the objects in the file, and which fonts a
// page's text refers to, depend on which thread wrote it. Shorter documents,
// and every document where the parts cannot be stored or this Qt's PDFs
// cannot be joined, go through one writer straight into `out`. `writers`
// other than Choose settle it for the caller (Two still falls back to One
// where two cannot be used), for tests and measurements.
//
// An exception from `pageAt` or a drawing is rethrown once both threads have
// stopped; `out` may then hold part of a document.
bool WritePdfPages(PdfWriters writers, int pages, const PdfPageSource& pageAt,
                   const std::function<void(QPdfWriter&)>& setUp, QIODevice& out,
                   const QString& name, QString* error);

} // namespace velorin
