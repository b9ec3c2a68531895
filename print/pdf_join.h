#pragma once

#include <QString>

#include <vector>

class QIODevice;

namespace velorin {

// A page of a joined PDF: which part it comes from, and which of that
// part's pages it is (both counted from 0).
struct JoinedPage {
    int part = 0;
    int page = 0;
};

// Joins PDF documents that QPdfWriter wrote into one whose pages are those
// `order` names, in its order; every page of every part must be named once.
// The parts must be in the writer's plain layout: one cross-reference table,
// no incremental updates, a flat page tree. The first part's document
// information and catalogue are the joined document's; the other parts'
// objects are renumbered after the first part's, with their page tree,
// catalogue and document information left out. Each part's fonts stay its
// own, so a page draws exactly as it did in its part.
//
// The parts are read from their start (they must be seekable); the joined
// document goes to `out`. Returns false with `error` set when a part is not
// of that layout, `order` does not name each page once, or `out` cannot be
// written. Nothing reaches `out` when a part's tables, catalogue or page
// tree, or `order`, are refused; an object found damaged while the parts
// are copied stops the join with part of the document written.
bool JoinPdfParts(const std::vector<QIODevice*>& parts, const std::vector<JoinedPage>& order,
                  QIODevice& out, QString* error = nullptr);

// The number of pages of a document in that layout; -1 when it is not one.
int PdfPartPageCount(QIODevice& part);

} // namespace velorin
