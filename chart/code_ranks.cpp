#include <velorin/chart/code_ranks.h>

#include <velorin/chart/org_list.h>

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace velorin {

namespace {

// Whether `compare` orders every pair of `probes` as the collator does.
template <typename Compare>
bool AgreesWithCollator(const QCollator& collator, std::initializer_list<QString> probes,
                        Compare compare) {
    for (const QString& x : probes) {
        for (const QString& y : probes) {
            const int byCollator = collator.compare(x, y);
            const int byOther = compare(x, y);
            if ((byCollator < 0) != (byOther < 0) || (byCollator == 0) != (byOther == 0)) {
                return false;
            }
        }
    }
    return true;
}

// Whether the collation's sort keys order texts exactly as its comparison
// does. The C locale's comparison ignores case while its keys are the plain
// text, so there the texts themselves are compared.
bool SortKeysAgree(const QCollator& collator) {
    if (collator.locale().language() == QLocale::C) {
        return false;
    }
    return AgreesWithCollator(collator,
                              {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b")},
                              [&](const QString& x, const QString& y) {
                                  return collator.sortKey(x).compare(collator.sortKey(y));
                              });
}

bool IsSurrogate(char16_t unit) {
    return unit >= 0xd800 && unit <= 0xdfff;
}

char16_t FoldedUnit(char16_t unit) {
    if (unit < 0x80) {
        return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
    return QChar(unit).toCaseFolded().unicode();
}

// Compares as Qt compares texts without regard to case: code unit by code
// unit, each folded, and a text that begins the other first. Folding letters
// of the plain alphabet here, rather than looking each unit up in Qt's
// tables, makes it several times faster on codes, which are mostly such
// letters and digits. A pair with surrogates, which Qt folds as one
// character, is left to the collator.
int CompareFoldedUnits(const QString& a, const QString& b) {
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    qsizetype i = 0;
    // Equal units fold alike, and codes often begin alike: equal runs are
    // passed four units at a time.
    while (i + 4 <= common) {
        std::uint64_t ours = 0;
        std::uint64_t theirs = 0;
        std::memcpy(&ours, x + i, sizeof ours);
        std::memcpy(&theirs, y + i, sizeof theirs);
        if (ours != theirs) {
            break;
        }
        i += 4;
    }
    for (; i < common; ++i) {
        if (x[i] == y[i] && !IsSurrogate(x[i])) {
            continue;
        }
        if (IsSurrogate(x[i]) || IsSurrogate(y[i])) {
            return CompareCodes(a, b);
        }
        const char16_t fx = FoldedUnit(x[i]);
        const char16_t fy = FoldedUnit(y[i]);
        if (fx != fy) {
            return fx < fy ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Whether the collation compares texts as CompareFoldedUnits does, which the
// C locale's does.
bool ComparesFoldedUnits(const QCollator& collator) {
    if (collator.locale().language() != QLocale::C) {
        return false;
    }
    return AgreesWithCollator(collator,
                              {QString(), QStringLiteral("a"), QStringLiteral("A"),
                               QStringLiteral("b"), QStringLiteral("ab"), QStringLiteral("_"),
                               QStringLiteral("\u00e9"), QStringLiteral("\u00c9"),
                               QStringLiteral("\u00df")},
                              CompareFoldedUnits);
}

// How the texts are compared: by the collation's sort keys, by folded code
// units, or by the collator itself.
enum class Comparison { SortKeys, FoldedUnits, Collator };

// One text with its sort key, compared as CompareCodes compares texts.
struct Keyed {
    const QString* text;
    std::optional<QCollatorSortKey> key;

    int Compare(const Keyed& other, Comparison comparison) const {
        switch (comparison) {
        case Comparison::SortKeys:
            if (key && other.key) {
                return key->compare(*other.key);
            }
            break;
        case Comparison::FoldedUnits:
            return CompareFoldedUnits(*text, *other.text);
        case Comparison::Collator:
            break;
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
    const Comparison comparison = useKeys                         ? Comparison::SortKeys
                                  : ComparesFoldedUnits(collator) ? Comparison::FoldedUnits
                                                                  : Comparison::Collator;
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
    std::sort(keyed.begin(), keyed.end(), [comparison](const Keyed& a, const Keyed& b) {
        return a.Compare(b, comparison) < 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i > 0 && keyed[i - 1].Compare(keyed[i], comparison) != 0) {
            ++rankCount_;
        }
        ranks_[*keyed[i].text] = rankCount_;
    }
    if (!keyed.empty()) {
        ++rankCount_;
    }
}

} // namespace velorin
