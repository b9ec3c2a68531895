#include "demo/row_checks.h"

#include <map>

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

RowChecks::RowChecks(QString table) : table_(std::move(table)) {}

void RowChecks::AddRow(int row, const QString& code, const QString& highCode,
                       const QStringList& nullFields) {
    rows_.push_back(Row{row, code, highCode});
    const QString where =
        QStringLiteral("%1 row %2 (CODE %3)").arg(table_).arg(row).arg(Quote(code));
    for (const QString& field : nullFields) {
        rowWarnings_ << QStringLiteral("%1: field \"%2\" is NULL, read as %3.")
                            .arg(where, field,
                                 field.compare(QLatin1String("LEVEL"), Qt::CaseInsensitive) == 0
                                     ? QStringLiteral("0")
                                     : QStringLiteral("empty text"));
    }
    if (HasBlank(code)) {
        rowWarnings_ << QStringLiteral("%1: the code contains blanks; a parent link names it "
                                       "exactly or not at all.")
                            .arg(where);
    }
}

void RowChecks::AddPersonNull(int row, const QString& code, const QString& personTable,
                              const QString& personId, const QStringList& nullFields) {
    if (nullFields.isEmpty() || personsReported_.contains(personId)) {
        return;
    }
    personsReported_.insert(personId);
    for (const QString& field : nullFields) {
        rowWarnings_ << QStringLiteral("%1 row %2 (CODE %3): person %4 in %5 has NULL in field "
                                       "\"%6\", read as empty text.")
                            .arg(table_)
                            .arg(row)
                            .arg(Quote(code), Quote(personId), personTable, field);
    }
}

QStringList RowChecks::Finish(const QString& rangeNote, bool readToEnd) const {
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
            warnings << QStringLiteral("%1: code %2 appears in rows %3.")
                            .arg(table_, Quote(code), RowList(rowsOfCode));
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
                described
                    << QStringLiteral("%1 (row %2)").arg(Quote(code)).arg(byCode[code].front());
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
    for (const Row& r : rows_) {
        if (!parentOf.contains(r.code)) {
            parentOf.insert(r.code, r.highCode.trimmed());
        }
    }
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
            }
            warnings << QStringLiteral("%1: the \"HIGH_CODE\" links run in a circle: %2; these "
                                       "units have no root above them.")
                            .arg(table_, quoted.join(QStringLiteral(" -> ")));
        }
        for (const QString& c : path) {
            state.insert(c, 2);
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
