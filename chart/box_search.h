#pragma once

#include <QString>

#include <vector>

namespace velorin {

class TOrgBase;
class TOrgChart;

// Text as the search compares it: compatibility forms and decomposed
// characters composed (so that a Korean name typed as separate jamo, or an
// accent typed after its letter, meets the stored text), then case-folded.
// Control characters become spaces.
QString FoldForSearch(const QString& text);

// The visible boxes of one chart that a search can find, each with its code
// and text lines folded once, so that every keystroke of a search costs a
// plain substring scan. It refers to the chart's boxes: a rebuild of the
// chart frees them, and the finder must be dropped with them.
//
// Boxes are kept in reading order of the unzoomed chart (top to bottom, then
// left to right), which zooming and page arrangement leave unchanged.
class BoxFinder {
public:
    explicit BoxFinder(const TOrgChart& chart);

    // The boxes whose code or one of whose text lines holds `query`
    // (compared as FoldForSearch gives both), in reading order; none for a
    // query that is empty or only blanks. A query that holds the one before
    // (the next keystroke of a word being typed) looks only among that
    // one's matches.
    std::vector<TOrgBase*> Find(const QString& query);

    int BoxCount() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        TOrgBase* box;
        // Code and lines, each followed by a separator no folded query holds.
        QString folded;
    };
    std::vector<Entry> entries_;
    // The last query (folded) and the entries it matched.
    QString lastQuery_;
    std::vector<int> lastMatches_;
};

} // namespace velorin
