#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace velorin {

// Ranks of a set of texts in the order of CompareCodes (case-insensitive,
// in the user's locale collation): equal texts share a rank, and comparing
// two ranks gives what CompareCodes gives for the texts. Each text is
// collated once, through a precomputed sort key, so that sorting and
// matching many codes compares integers instead of collating text.
class CodeRanks {
public:
    CodeRanks() = default;
    explicit CodeRanks(const std::vector<QString>& texts) { Assign(texts); }

    void Assign(const std::vector<QString>& texts);

    // The rank of a text given to Assign; -1 for any other text.
    int Rank(const QString& text) const { return ranks_.value(text, -1); }
    // The number of distinct ranks.
    int RankCount() const { return rankCount_; }

private:
    QHash<QString, int> ranks_;
    int rankCount_ = 0;
};

} // namespace velorin
