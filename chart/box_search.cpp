#include <velorin/chart/box_search.h>

#include <velorin/chart/box_navigation.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>

#include <algorithm>

namespace velorin {

namespace {

// Between the folded code and lines: folding turns it into a blank in a
// query, so no match runs from one line into the next.
constexpr char16_t kSeparator = u'\n';

} // namespace

QString FoldForSearch(const QString& text) {
    // Plain ASCII and precomposed Hangul syllables compose to themselves (with
    // no jamo or combining mark beside them nothing can join them), and only
    // the ASCII letters fold, by lowering. Most codes and Latin and Korean
    // names take this way, which keeps making the search index quick.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x80 || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3);
    });
    if (plain) {
        QString lowered = text.toLower();
        for (QChar& c : lowered) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                c = QLatin1Char(' ');
            }
        }
        return lowered;
    }
    QString folded = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar& c : folded) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char(' ');
        }
    }
    // Folding can leave a letter before a combining mark it would compose with.
    return folded.normalized(QString::NormalizationForm_C);
}

BoxFinder::BoxFinder(const TOrgChart& chart) {
    std::vector<TOrgBase*> boxes = ChartBoxes(chart);
    std::erase_if(boxes, [](const TOrgBase* box) { return !box->Visible(); });
    std::sort(boxes.begin(), boxes.end(), [](const TOrgBase* a, const TOrgBase* b) {
        if (a->BaseTop != b->BaseTop) {
            return a->BaseTop < b->BaseTop;
        }
        if (a->BaseLeft != b->BaseLeft) {
            return a->BaseLeft < b->BaseLeft;
        }
        return a->DataInfo().CodeRef() < b->DataInfo().CodeRef();
    });
    entries_.reserve(boxes.size());
    for (TOrgBase* box : boxes) {
        QString text = FoldForSearch(box->DataInfo().CodeRef());
        text += kSeparator;
        const TOrgItemList& lines = box->DataInfo().ContentInfo().Items;
        for (int i = 0; i < lines.LineCount(); ++i) {
            text += FoldForSearch(lines.LineText(i));
            text += kSeparator;
        }
        entries_.push_back({box, std::move(text)});
    }
}

std::vector<TOrgBase*> BoxFinder::Find(const QString& query) {
    std::vector<TOrgBase*> found;
    const QString folded = FoldForSearch(query).trimmed();
    std::vector<int> matches;
    if (!folded.isEmpty()) {
        // Whatever holds the new text holds the last one too.
        const bool narrowing = !lastQuery_.isEmpty() && folded.contains(lastQuery_);
        const auto test = [&](int index) {
            if (entries_[static_cast<size_t>(index)].folded.contains(folded)) {
                matches.push_back(index);
            }
        };
        if (narrowing) {
            for (const int index : lastMatches_) {
                test(index);
            }
        } else {
            for (int index = 0; index < static_cast<int>(entries_.size()); ++index) {
                test(index);
            }
        }
    }
    found.reserve(matches.size());
    for (const int index : matches) {
        found.push_back(entries_[static_cast<size_t>(index)].box);
    }
    lastQuery_ = folded;
    lastMatches_ = std::move(matches);
    return found;
}

} // namespace velorin
