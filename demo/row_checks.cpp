#include "demo/row_checks.h"

#include <map>
#include <utility>

namespace velorin {

namespace {

QString Quote(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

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

void RowChecks::AddRow(int row, const QString& code, const QString& highCode, double level,
                       bool staff, const QStringList& nullFields) {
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

QStringList RowChecks::Finish(const QString& rangeNote, bool readToEnd,
                              const QString& rootCode) const {
    QStringList warnings = rowWarnings_;

    // Exact duplicates, in order of first appearance.
    std::map<QString, std::vector<int>> byCode;
    QStringList codeOrder;
    for (const Row& r : rows_) {
        auto& rowsOfCode = byCode[r.code];
        if (rowsOfCode.empty()) {
            codeOrder << r.code;
        }
        rowsOfCode.push_back(r.row);
    }
    for (const QString& code : codeOrder) {
        const auto& rowsOfCode = byCode[code];
        if (rowsOfCode.size() > 1) {
            warnings << QStringLiteral("%1: code %2 appears in %3.")
                            .arg(table_, Quote(code), Places(rowsOfCode, QStringLiteral("CODE")));
        }
    }

    // Codes that differ only in letter case.
    std::map<QString, QStringList> byFolded;
    QStringList foldedOrder;
    for (const QString& code : codeOrder) {
        const QString folded = code.toCaseFolded();
        auto& variants = byFolded[folded];
        if (variants.isEmpty()) {
            foldedOrder << folded;
        }
        variants << code;
    }
    for (const QString& folded : foldedOrder) {
        const QStringList& variants = byFolded[folded];
        if (variants.size() > 1) {
            QStringList described;
            for (const QString& code : variants) {
                described << QStringLiteral("%1 (%2)").arg(
                    Quote(code), Place(byCode[code].front(), QStringLiteral("CODE")));
            }
            warnings << QStringLiteral("%1: codes %2 differ only in letter case; the chart's box "
                                       "lists take them for one.")
                            .arg(table_, described.join(QStringLiteral(", ")));
        }
    }

    // Parent links that run in a circle. A parent is matched as the chart
    // matches it: the trimmed parent code against the code exactly; the first
    // row of a duplicated code counts.
    QHash<QString, QString> parentOf;
    QHash<QString, const Row*> firstRow;
    QSet<QString> parents;
    for (const Row& r : rows_) {
        if (!parentOf.contains(r.code)) {
            parentOf.insert(r.code, r.highCode.trimmed());
            firstRow.insert(r.code, &r);
        }
        parents.insert(r.highCode.trimmed());
    }
    QSet<QString> inCycle;
    QHash<QString, int> state; // 1: on the current path, 2: done
    for (const QString& start : codeOrder) {
        if (state.value(start) != 0) {
            continue;
        }
        QStringList path;
        QString code = start;
        while (parentOf.contains(code) && state.value(code) == 0) {
            state.insert(code, 1);
            path << code;
            code = parentOf.value(code);
        }
        if (parentOf.contains(code) && state.value(code) == 1) {
            const qsizetype begin = path.indexOf(code);
            QStringList cycle = path.mid(begin);
            cycle << code;
            QStringList quoted;
            for (const QString& c : cycle) {
                quoted << Quote(c);
                inCycle.insert(c);
            }
            QString places;
            if (locator_) {
                std::vector<int> cycleRows;
                for (qsizetype k = 0; k + 1 < cycle.size(); ++k) {
                    cycleRows.push_back(firstRow.value(cycle[k])->row);
                }
                places =
                    QStringLiteral(" (%1)").arg(Places(cycleRows, QStringLiteral("HIGH_CODE")));
            }
            warnings << QStringLiteral("%1: the \"HIGH_CODE\" links run in a circle: %2%3; these "
                                       "units have no root above them.")
                            .arg(table_, quoted.join(QStringLiteral(" -> ")), places);
        }
        for (const QString& c : path) {
            state.insert(c, 2);
        }
    }

    // Parents that are not in the table, and children not below their
    // parent: the chart cannot join such a unit to its parent.
    for (const Row& r : rows_) {
        const QString parent = r.highCode.trimmed();
        if (firstRow.value(r.code) != &r || inCycle.contains(r.code) || parent.isEmpty() ||
            r.code == rootCode) {
            continue;
        }
        const auto where = [&](const QString& field) {
            return QStringLiteral("%1 %2 (CODE %3)")
                .arg(table_, Place(r.row, field), Quote(r.code));
        };
        const Row* parentRow = firstRow.value(parent);
        if (!parentRow) {
            if (!readToEnd) {
                continue; // the parent may lie in the rows not read
            }
            warnings << (r.staff && !parents.contains(r.code)
                             ? QStringLiteral("%1: the parent %2 is not in the table; the staff "
                                              "unit is not drawn.")
                                   .arg(where(QStringLiteral("HIGH_CODE")), Quote(parent))
                             : QStringLiteral("%1: the parent %2 is not in the table; the unit "
                                              "is drawn without a connection.")
                                   .arg(where(QStringLiteral("HIGH_CODE")), Quote(parent)));
        } else if (!r.levelNull && !parentRow->levelNull && !(r.level > parentRow->level)) {
            warnings << QStringLiteral("%1: LEVEL %2 is not below the level of its parent %3 "
                                       "(LEVEL %4); the unit is not drawn under it.")
                            .arg(where(QStringLiteral("LEVEL")), QString::number(r.level),
                                 Quote(parent), QString::number(parentRow->level));
        }
    }

    if (rows_.empty() && readToEnd) {
        warnings << (rangeNote.isEmpty()
                         ? QStringLiteral("%1 has no rows; the chart is empty.").arg(table_)
                         : QStringLiteral("%1 has no rows %2; the chart is empty.")
                               .arg(table_, rangeNote));
    }
    return warnings;
}

} // namespace velorin
