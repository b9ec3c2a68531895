#include <velorin/chart/code_ranks.h>

#include <velorin/chart/org_list.h>

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <optional>

namespace velorin {

namespace {

// Whether the collation's sort keys order texts exactly as its comparison
// does. The C locale's comparison ignores case while its keys are the plain
// text, so there the texts themselves are compared.
bool SortKeysAgree(const QCollator& collator) {
    if (collator.locale().language() == QLocale::C) {
        return false;
    }
    const QString probes[] = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b")};
    for (const QString& x : probes) {
        for (const QString& y : probes) {
            const int byCompare = collator.compare(x, y);
            const int byKey = collator.sortKey(x).compare(collator.sortKey(y));
            if ((byCompare < 0) != (byKey < 0) || (byCompare == 0) != (byKey == 0)) {
                return false;
            }
        }
    }
    return true;
}

// One text with its sort key, compared as CompareCodes compares texts.
struct Keyed {
    const QString* text;
    std::optional<QCollatorSortKey> key;

    int Compare(const Keyed& other) const {
        if (key && other.key) {
            return key->compare(*other.key);
        }
        return CompareCodes(*text, *other.text);
    }
};

} // namespace

void CodeRanks::Assign(const std::vector<QString>& texts) {
    ranks_.clear();
    rankCount_ = 0;
    std::vector<const QString*> distinct;
    distinct.reserve(texts.size());
    ranks_.reserve(static_cast<qsizetype>(texts.size()));
    for (const QString& t : texts) {
        if (!ranks_.contains(t)) {
            ranks_.insert(t, -1);
            distinct.push_back(&t);
        }
    }
    const QCollator& collator = CodeCollator();
    const bool useKeys = SortKeysAgree(collator);
    std::vector<Keyed> keyed;
    keyed.reserve(distinct.size());
    for (const QString* t : distinct) {
        Keyed k{t, std::nullopt};
        // An empty text gets no key: the collator puts it before every other
        // text without collating, even before one whose characters all
        // collate to nothing, which a key would not.
        if (useKeys && !t->isEmpty()) {
            k.key.emplace(collator.sortKey(*t));
        }
        keyed.push_back(std::move(k));
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return a.Compare(b) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i > 0 && keyed[i - 1].Compare(keyed[i]) != 0) {
            ++rankCount_;
        }
        ranks_[*keyed[i].text] = rankCount_;
    }
    if (!keyed.empty()) {
        ++rankCount_;
    }
}

} // namespace velorin
