#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace velorin {

// The warnings of a load's rows, settled once for either way the load may
// end: some hold only when it read every row.
class RowWarnings {
public:
    // The warnings for a load that read to its end, or did not.
    QStringList Lines(bool readToEnd) const;

private:
    friend class RowChecks;
    QStringList lines_;
    std::vector<qsizetype> onlyWhenReadToEnd_; // indexes into lines_, rising
};

// Finds organisation rows that load but look wrong, so the user can mend the
// data: NULL fields (which read as empty text or 0), codes that appear twice,
// codes that differ only in letter case (box lists treat them as one), codes
// with blanks, codes that are not valid text, parent links that run in a
// circle, parents that are not in the table, units whose level is not below
// their parent's, and a load without rows. It only reports; the rows load as
// they are.
class RowChecks {
public:
    // Names where a field of a row lies, e.g. "line 7, column 3", for data
    // whose rows have a place of their own (a text file's lines).
    using Locator = std::function<QString(int row, const QString& field)>;

    // `table` names the organisation table in the warnings. Without a
    // locator a row is named by its number ("row 5").
    explicit RowChecks(QString table, Locator locator = {});

    // One organisation row as read. `row` counts from 1 in reading order;
    // `nullFields` are the fields that held NULL; `staff`: a unit of the
    // staff type.
    void AddRow(int row, const QString& code, const QString& highCode, double level, bool staff,
                const QStringList& nullFields);
    // Makes room for `count` rows in all.
    void ReserveRows(int count);
    // NULL fields of the person found for an organisation row; each person
    // is reported once.
    void AddPersonNull(int row, const QString& code, const QString& personTable,
                       const QString& personId, const QStringList& nullFields);

    // The warnings, one line each, in a stable order: row by row as read,
    // then duplicates, case clashes, cycles, missing parents, levels not
    // below the parent's and an empty load. `rangeNote`
    // describes a level limit for the empty-load warning ("" for none);
    // `readToEnd` false (a load that failed) leaves that warning out.
    // `rootCode` is the code of the unit that needs no parent.
    QStringList Finish(const QString& rangeNote = QString(), bool readToEnd = true,
                       const QString& rootCode = QString()) const;
    // The same warnings for either value of `readToEnd`, so that the rows
    // may be freed before it is known.
    RowWarnings Settle(const QString& rangeNote = QString(),
                       const QString& rootCode = QString()) const;

private:
    struct Row {
        int row = 0;
        QString code;
        QString highCode;
        double level = 0.0;
        bool staff = false;
        bool levelNull = false; // already reported; its 0 says nothing
    };

    // "row 5", or the locator's text for `field` of row 5.
    QString Place(int row, const QString& field) const;
    // "rows 3, 7", or the locator's places joined.
    QString Places(const std::vector<int>& rows, const QString& field) const;

    QString table_;
    Locator locator_;
    std::vector<Row> rows_;
    QStringList rowWarnings_;
    QSet<QString> personsReported_;
};

} // namespace velorin
