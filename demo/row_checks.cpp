/*
 * Collects the organisation rows of a load and words warnings about those that look wrong. AddRow
 * and AddPersonNull word at once what a single row shows, and AddRow also keeps the row for later.
 * Settle copies those warnings and adds the ones that need all rows together, in passes that share
 * arrays indexed by a row's position in rows_. It changes no member, so it can be called again. It
 * also marks the lines that hold only after a full read, which RowWarnings::Lines leaves out for a
 * load that broke off.
 */
#include "demo/row_checks.h"

#include <algorithm>
#include <utility>

namespace velorin {

namespace {

QString Quote(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// True for a blank anywhere, also at either end. Control characters such as NUL count too, though
// isSpace does not cover them.
bool HasBlank(const QString& s) {
    for (const QChar c : s) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

QString RowList(const std::vector<int>& rows) {
    QStringList parts;
    for (const int r : rows) {
        parts << QString::number(r);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

RowChecks::RowChecks(QString table, Locator locator)
    : table_(std::move(table)), locator_(std::move(locator)) {}

QString RowChecks::Place(int row, const QString& field) const {
    return locator_ ? locator_(row, field) : QStringLiteral("row %1").arg(row);
}

QString RowChecks::Places(const std::vector<int>& rows, const QString& field) const {
    if (!locator_) {
        return QStringLiteral("rows ") + RowList(rows);
    }
    QStringList places;
    for (const int r : rows) {
        places << locator_(r, field);
    }
    return places.join(QStringLiteral("; "));
}

void RowChecks::ReserveRows(int count) {
    // A negative count, cast to size_t, would become a huge number and make reserve throw, so such
    // a count is ignored.
    if (count > 0) {
        rows_.reserve(static_cast<size_t>(count));
    }
}

void RowChecks::AddRow(int row, const QString& code, const QString& highCode, double level,
                       bool staff, const QStringList& nullFields) {
    // The flag for a NULL level is kept with the row so that Settle does not compare the 0 it was
    // read as with a real level.
    rows_.push_back(Row{row, code, highCode, level, staff,
                        nullFields.contains(QLatin1String("LEVEL"), Qt::CaseInsensitive)});
    const auto where = [&](const QString& field) {
        return QStringLiteral("%1 %2 (CODE %3)").arg(table_, Place(row, field), Quote(code));
    };
    for (const QString& field : nullFields) {
        rowWarnings_ << QStringLiteral("%1: field \"%2\" is NULL, read as %3.")
                            .arg(where(field), field,
                                 field.compare(QLatin1String("LEVEL"), Qt::CaseInsensitive) == 0
                                     ? QStringLiteral("0")
                                     : QStringLiteral("empty text"));
    }
    if (HasBlank(code)) {
        rowWarnings_ << QStringLiteral("%1: the code contains blanks; a parent link names it "
                                       "exactly or not at all.")
                            .arg(where(QStringLiteral("CODE")));
    }
    // Bytes that are not UTF-8 read as the replacement character, so two
    // codes that differ only in such bytes read alike.
    for (const auto& [field, value] : {std::pair{QStringLiteral("CODE"), code},
                                       std::pair{QStringLiteral("HIGH_CODE"), highCode}}) {
        if (value.contains(QChar::ReplacementCharacter)) {
            rowWarnings_ << QStringLiteral("%1: field \"%2\" is not valid UTF-8 text; it reads as "
                                           "%3, like any other value that differs only in the "
                                           "bytes that are not text.")
                                .arg(where(field), field, Quote(value));
        }
    }
}

void RowChecks::AddPersonNull(int row, const QString& code, const QString& personTable,
                              const QString& personId, const QStringList& nullFields) {
    // A person is remembered only once a NULL was reported, so the warning names the first row
    // that led to this person with NULL fields.
    if (nullFields.isEmpty() || personsReported_.contains(personId)) {
        return;
    }
    personsReported_.insert(personId);
    for (const QString& field : nullFields) {
        rowWarnings_ << QStringLiteral("%1 %2 (CODE %3): person %4 in %5 has NULL in field "
                                       "\"%6\", read as empty text.")
                            .arg(table_, Place(row, QStringLiteral("PERSON_ID")), Quote(code),
                                 Quote(personId), personTable, field);
    }
}

QStringList RowWarnings::Lines(bool readToEnd) const {
    if (readToEnd) {
        return lines_;
    }
    QStringList lines;
    size_t next = 0; // the next of the lines left out
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (next < onlyWhenReadToEnd_.size() && onlyWhenReadToEnd_[next] == i) {
            ++next;
            continue;
        }
        lines << lines_[i];
    }
    return lines;
}

// Settles and picks the lines in one step, for a caller that already knows how the load ended.
QStringList RowChecks::Finish(const QString& rangeNote, bool readToEnd,
                              const QString& rootCode) const {
    return Settle(rangeNote, rootCode).Lines(readToEnd);
}

RowWarnings RowChecks::Settle(const QString& rangeNote, const QString& rootCode) const {
    RowWarnings settled;
    QStringList& warnings = settled.lines_;
    warnings = rowWarnings_;
    // A warning that a parent is missing or that nothing was read holds only
    // when every row was read: the parent may lie in the rows not read.
    const auto onlyWhenReadToEnd = [&] { settled.onlyWhenReadToEnd_.push_back(warnings.size()); };
    const int count = static_cast<int>(rows_.size());

    // Rows are named by their index from here on: a load checks every row
    // of the table, and hashing each code once keeps that quick.
    QHash<QString, int> firstOf; // code -> index of its first row
    firstOf.reserve(count);
    std::vector<int> firsts; // the first row of each code, in reading order
    std::vector<bool> isFirst(static_cast<size_t>(count), false);
    std::vector<std::vector<int>> laterRows(static_cast<size_t>(count));
    // Codes A, B, A in rows 1 to 3 give firsts {0, 1} and laterRows[0] {3}. Note the mix:
    // laterRows holds row numbers for the messages, while firstOf and firsts hold indexes.
    for (int i = 0; i < count; ++i) {
        const auto found = firstOf.constFind(rows_[static_cast<size_t>(i)].code);
        if (found == firstOf.constEnd()) {
            firstOf.insert(rows_[static_cast<size_t>(i)].code, i);
            firsts.push_back(i);
            isFirst[static_cast<size_t>(i)] = true;
        } else {
            laterRows[static_cast<size_t>(*found)].push_back(rows_[static_cast<size_t>(i)].row);
        }
    }
    const auto rowOf = [&](int index) { return rows_[static_cast<size_t>(index)].row; };
    const auto codeOf = [&](int index) -> const QString& {
        return rows_[static_cast<size_t>(index)].code;
    };

    // Exact duplicates, in order of first appearance.
    for (const int first : firsts) {
        const auto& later = laterRows[static_cast<size_t>(first)];
        if (!later.empty()) {
            std::vector<int> rowsOfCode{rowOf(first)};
            rowsOfCode.insert(rowsOfCode.end(), later.begin(), later.end());
            warnings << QStringLiteral("%1: code %2 appears in %3.")
                            .arg(table_, Quote(codeOf(first)),
                                 Places(rowsOfCode, QStringLiteral("CODE")));
        }
    }

    // Codes that differ only in letter case, in order of first appearance.
    QHash<QString, int> groupOf; // folded code -> the first row of its first code
    groupOf.reserve(static_cast<qsizetype>(firsts.size()));
    std::vector<std::vector<int>> alike(static_cast<size_t>(count)); // later codes folding alike
    // Only the first row of each code takes part, so exact duplicates are not reported again here.
    // Codes a1, A1, a1 give one group, with A1 listed under a1.
    for (const int first : firsts) {
        QString folded = codeOf(first).toCaseFolded();
        const auto at = groupOf.constFind(folded);
        if (at == groupOf.constEnd()) {
            groupOf.insert(std::move(folded), first);
        } else {
            alike[static_cast<size_t>(*at)].push_back(first);
        }
    }
    for (const int first : firsts) {
        const auto& later = alike[static_cast<size_t>(first)];
        if (later.empty()) {
            continue;
        }
        const auto describe = [&](int code) {
            return QStringLiteral("%1 (%2)").arg(Quote(codeOf(code)),
                                                 Place(rowOf(code), QStringLiteral("CODE")));
        };
        QStringList described{describe(first)};
        for (const int code : later) {
            described << describe(code);
        }
        warnings << QStringLiteral("%1: codes %2 differ only in letter case; the chart's box "
                                   "lists take them for one.")
                        .arg(table_, described.join(QStringLiteral(", ")));
    }

    // Parent links that run in a circle. A parent is matched as the chart
    // matches it: the trimmed parent code against the code exactly; the first
    // row of a duplicated code counts.
    std::vector<int> parentOf(static_cast<size_t>(count), -1); // of first rows
    std::vector<bool> hasChild(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        // Only the parent code is trimmed, not the codes in firstOf. A parent written " A1 " finds
        // the code "A1", but a code that itself ends in a blank is never found.
        const int parent = firstOf.value(rows_[static_cast<size_t>(i)].highCode.trimmed(), -1);
        if (parent >= 0) {
            hasChild[static_cast<size_t>(parent)] = true;
        }
        // Every row marks its parent as having a child, but only the first row of a code gets a
        // parent link. Each code thus has at most one way up, which the walk below relies on.
        if (isFirst[static_cast<size_t>(i)]) {
            parentOf[static_cast<size_t>(i)] = parent;
        }
    }
    std::vector<bool> inCycle(static_cast<size_t>(count), false);
    std::vector<char> state(static_cast<size_t>(count), 0); // 1: on the current path, 2: done
    // Climbs from each code towards its root until it meets no parent or a row seen before.
    // Meeting state 1 closes a circle on the current path. Meeting state 2 means joining a path
    // already dealt with, whose circle, if it has one, is already reported. Each row is climbed
    // from once, so long chains stay cheap.
    for (const int start : firsts) {
        if (state[static_cast<size_t>(start)] != 0) {
            continue;
        }
        std::vector<int> path;
        int at = start;
        while (at >= 0 && state[static_cast<size_t>(at)] == 0) {
            state[static_cast<size_t>(at)] = 1;
            path.push_back(at);
            at = parentOf[static_cast<size_t>(at)];
        }
        if (at >= 0 && state[static_cast<size_t>(at)] == 1) {
            // The path may lead into the circle from outside, so only the part from the repeated
            // row on belongs to it. With D under A, A under B and B under A, a walk from D gives
            // the path D, A, B and stops at A; the warning shows "A" -> "B" -> "A" and D is not
            // marked. A unit that is its own parent shows as "A" -> "A".
            const auto begin = std::find(path.begin(), path.end(), at);
            QStringList quoted;
            std::vector<int> cycleRows;
            for (auto k = begin; k != path.end(); ++k) {
                quoted << Quote(codeOf(*k));
                inCycle[static_cast<size_t>(*k)] = true;
                cycleRows.push_back(rowOf(*k));
            }
            quoted << Quote(codeOf(at));
            QString places;
            if (locator_) {
                places =
                    QStringLiteral(" (%1)").arg(Places(cycleRows, QStringLiteral("HIGH_CODE")));
            }
            warnings << QStringLiteral("%1: the \"HIGH_CODE\" links run in a circle: %2%3; these "
                                       "units have no root above them.")
                            .arg(table_, quoted.join(QStringLiteral(" -> ")), places);
        }
        // Done for the whole path once the circle test is over. A row left at 1 would make a later
        // path that joins it look like a circle.
        for (const int k : path) {
            state[static_cast<size_t>(k)] = 2;
        }
    }

    // Parents that are not in the table, and children not below their
    // parent: the chart cannot join such a unit to its parent.
    for (int i = 0; i < count; ++i) {
        const Row& r = rows_[static_cast<size_t>(i)];
        const QString parent = r.highCode.trimmed();
        // Later rows of a duplicated code are skipped because their parentOf was left at -1, which
        // would read as a missing parent. Units in a circle were reported above, and the root or a
        // unit with an empty parent code needs no parent.
        if (!isFirst[static_cast<size_t>(i)] || inCycle[static_cast<size_t>(i)] ||
            parent.isEmpty() || r.code == rootCode) {
            continue;
        }
        const auto where = [&](const QString& field) {
            return QStringLiteral("%1 %2 (CODE %3)")
                .arg(table_, Place(r.row, field), Quote(r.code));
        };
        const int parentIndex = parentOf[static_cast<size_t>(i)];
        if (parentIndex < 0) {
            // Must come right before the line is appended, as it stores the index that line will
            // get: with five warnings so far it stores 5.
            onlyWhenReadToEnd();
            // A staff unit that some row names as its parent gets the second wording, like a unit
            // that is not staff.
            warnings << (r.staff && !hasChild[static_cast<size_t>(i)]
                             ? QStringLiteral("%1: the parent %2 is not in the table; the staff "
                                              "unit is not drawn.")
                                   .arg(where(QStringLiteral("HIGH_CODE")), Quote(parent))
                             : QStringLiteral("%1: the parent %2 is not in the table; the unit "
                                              "is drawn without a connection.")
                                   .arg(where(QStringLiteral("HIGH_CODE")), Quote(parent)));
        } else if (const Row& parentRow = rows_[static_cast<size_t>(parentIndex)];
                   !r.levelNull && !parentRow.levelNull && !(r.level > parentRow.level)) {
            // Equal levels are reported too: LEVEL 3 under LEVEL 3 is, LEVEL 4 under LEVEL 3 is
            // not. The negated comparison also catches a level that is not a number, for which
            // every comparison is false. A NULL level on either side skips the check.
            warnings << QStringLiteral("%1: LEVEL %2 is not below the level of its parent %3 "
                                       "(LEVEL %4); the unit is not drawn under it.")
                            .arg(where(QStringLiteral("LEVEL")), QString::number(r.level),
                                 Quote(parent), QString::number(parentRow.level));
        }
    }

    if (rows_.empty()) {
        // A load that failed before its first row has not shown that the table is empty, so this
        // line is marked as well.
        onlyWhenReadToEnd();
        warnings << (rangeNote.isEmpty()
                         ? QStringLiteral("%1 has no rows; the chart is empty.").arg(table_)
                         : QStringLiteral("%1 has no rows %2; the chart is empty.")
                               .arg(table_, rangeNote));
    }
    return settled;
}

} // namespace velorin
