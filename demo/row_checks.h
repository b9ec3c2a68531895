#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace velorin {

// Finds organisation rows that load but look wrong, so the user can mend the
// data: NULL fields (which read as empty text or 0), codes that appear twice,
// codes that differ only in letter case (box lists treat them as one), codes
// with blanks, codes that are not valid text, parent links that run in a
// circle, parents that are not in the table, units whose level is not below
// their parent's, and a load without rows. It only reports; the rows load as
// they are.
class RowChecks {
public:
    // `table` names the organisation table in the warnings.
    explicit RowChecks(QString table);

    // One organisation row as read. `row` counts from 1 in reading order;
    // `nullFields` are the fields that held NULL; `staff`: a unit of the
    // staff type.
    void AddRow(int row, const QString& code, const QString& highCode, double level, bool staff,
                const QStringList& nullFields);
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

private:
    struct Row {
        int row = 0;
        QString code;
        QString highCode;
        double level = 0.0;
        bool staff = false;
        bool levelNull = false; // already reported; its 0 says nothing
    };

    QString table_;
    std::vector<Row> rows_;
    QStringList rowWarnings_;
    QSet<QString> personsReported_;
};

} // namespace velorin
