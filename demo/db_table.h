#pragma once

#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QSqlQueryModel;

namespace velorin {

class DemoDatabase;

// One table of the demo database seen the way the chart loader needs it: a
// cursor over the rows in the order of the table's key, fields read by name
// as text or as a number, a key look-up, a key range on the leading key
// fields, and views (a grid model and a data-change callback) whose
// notifications can be suspended while a load walks the rows.
//
// The table is only read. Every value that comes from the data or from the
// caller enters SQL as a bound value; the only names written into SQL are the
// table and key field names given to the constructor, and those are checked
// against the table before use (SQLite would take an unknown quoted name for
// a string). Operations that fail throw DataError with a message that names
// the file, the table and, where it applies, the field and the row.
class DbTable : public QObject {
    Q_OBJECT
public:
    // `keyFields`: the fields of the table's key, in index order. The
    // database is not owned and must outlive the table.
    DbTable(DemoDatabase* database, QString tableName, QStringList keyFields,
            QObject* parent = nullptr);
    ~DbTable() override;

    const QString& TableName() const { return tableName_; }
    // The field names as the table has them, in column order (after Open).
    const QStringList& FieldNames() const { return fieldNames_; }

    // Opens the database if needed, checks the table and its key fields and
    // moves to the first row.
    void Open();
    bool Active() const { return active_; }

    // Row navigation within the current range, in key order. Past the last
    // row, Eof is true and the last row stays current.
    void First();
    void Next();
    bool Eof() const { return eof_; }
    // 0-based position of the current row within the range; -1 when the range
    // is empty or the current row was found by FindKey (Next then ends the walk).
    int RecNo() const { return recNo_; }
    // The rows read, as a walk from First meets them.
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Makes row `row` of the range current (a grid's row); false outside.
    bool MoveTo(int row);
    // The first row of the range whose field `name` reads as `text`; -1 when
    // none. A field the table does not have throws.
    int FindRow(const QString& name, const QString& text);

    // Fields of the current row, found by name without regard to case. With
    // no current row a field reads as NULL. A field the table does not have
    // throws.
    bool FieldIsNull(const QString& name) const;
    QString FieldAsString(const QString& name) const; // NULL reads as empty text
    double FieldAsDouble(const QString& name) const;  // NULL reads as 0; throws unless a number
    // The same, by the field's place in the table's rows (as FieldIndex
    // gives it), for a walk that reads the same fields in every row.
    bool FieldIsNull(int index) const;
    QString FieldAsString(int index) const;
    double FieldAsDouble(int index) const;
    // The place of field `name` in the table's rows; throws when missing.
    int FieldIndex(const QString& name) const;
    // Throws, as reading it would, when the table lacks one of the fields.
    void RequireFields(std::initializer_list<QLatin1String> names) const;

    // Finds the first row of the range whose leading key fields equal
    // `keyValues` and makes it current; false (and no current row) when none.
    // A text value that is a number written plainly ("7", "2.5") also finds
    // that number, so a key matches whether the file stores it as text or
    // as a number.
    bool FindKey(const QVariantList& keyValues);
    // Looks up, in a few statements instead of one each, the rows FindKey
    // would find for each of `keys` (text values of the first key field).
    // Until the rows, the range or the snapshot change, FindKey answers those
    // keys from what was found. It only looks ahead under a ReadSnapshot and
    // without a range: elsewhere each look-up must see the file as it is.
    // Where looking ahead fails, FindKey looks up each key itself and
    // reports its own failure, at the row it fails on.
    void PrefetchKeys(const QStringList& keys);
    // The text (as FieldAsString reads it) of field `index` in up to `count`
    // rows after the current one of a walk; none when no row of the range
    // is current.
    QStringList UpcomingStrings(int index, int count) const;
    // Limits the rows to those whose leading key fields lie from `start` to
    // `end` inclusive (compared as SQLite compares the stored values) and
    // moves to the first of them. A range of one key value (start equal to
    // end) matches as FindKey does, numbers written as text included.
    void SetRange(const QVariantList& start, const QVariantList& end);
    void CancelRange();
    bool HasRange() const { return !rangeStart_.isEmpty(); }
    // Ranges compare this key field's values as numbers, also where the
    // file stores them as text (where text would sort after every number).
    void CompareAsNumbers(const QString& keyField);

    // Frees the rows a walk has read, unless a grid shows the table (its rows
    // then stay in step with the grid's). The current row stays; an
    // operation that needs the rows again reads them again.
    void ReleaseRowsUnlessShown();

    // While suspended, moves and range changes reach no view; resuming the
    // last suspension refreshes the views and raises OnDataChange once.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return suspended_ > 0; }

    // What grids show: every field of the rows of the current range, read-only.
    // The model is filled from the first call on, so a table that no grid
    // shows reads its rows once, not twice.
    QSqlQueryModel* ViewModel();

    // Called whenever the current row changes while views are not suspended
    // (also on open and on resume). May throw; the exception reaches the
    // caller of the operation that moved the row.
    std::function<void()> OnDataChange;

Q_SIGNALS:
    // The row the views should show as current (-1: none); emitted with
    // OnDataChange, before it.
    void ViewRowChanged(int row);

private:
    void RequireActive() const;
    // "row 5 (LEVEL 2, CODE "A1100")" for messages.
    QString DescribeCurrentRow() const;
    QString SelectSql(const QString& extraCondition) const;
    bool SingleKeyRange() const;
    // Binds the range's start and end values from the first placeholder on;
    // returns the number bound, where further values go.
    int BindRange(QSqlQuery& query) const;
    QSqlQuery Execute(const QString& sql, const QVariantList& extra, const QString& doing,
                      bool forwardOnly = false) const;
    void Requery();
    // Whether the rows read last are still what the file holds, so that
    // reading them again would give them back.
    bool RowsStillCurrent() const;
    bool PrefetchValid() const;
    void DropPrefetch();
    // Reads the rows again after ReleaseRowsUnlessShown, keeping the position.
    void EnsureRows();
    void MakeCurrent(int row);
    // Makes the first row read current (none when there is none).
    void Rewind();
    // The values of `fields` columns of the query's current row, from column
    // `first` on.
    static QVariantList RowValues(const QSqlQuery& query, int fields, int first = 0);
    void RefreshViewModel();
    void Notify();
    QString Doing(const QString& what) const;

    DemoDatabase* database_;
    QString tableName_;
    QStringList keyFields_;
    QStringList fieldNames_;
    bool active_ = false;

    // The rows of the current range, read whole so that no read transaction
    // stays open between operations; a failure part-way keeps the rows read
    // before it and is raised when the walk reaches it.
    QSqlRecord header_;
    std::vector<QVariantList> rows_;
    int rowsSnapshot_ = 0;    // the database's snapshot the rows were read under
    qint64 rowsVersion_ = -1; // the file's data version the rows were read at; -1: unknown
    bool rowsReleased_ = false;
    QString pendingError_;
    QVariantList current_;
    bool hasCurrent_ = false;
    bool eof_ = true;
    int recNo_ = -1;

    QVariantList rangeStart_;
    QVariantList rangeEnd_;
    QStringList numericKeys_;

    // The prepared look-up of FindKey, for this many key values and range
    // values.
    std::unique_ptr<QSqlQuery> findQuery_;
    int findKeyCount_ = 0;
    int findRangeSize_ = 0;
    bool findSingleRange_ = false;

    // What PrefetchKeys found: for each key, the index of its row in
    // prefetchedRows_, or -1 when it has none.
    QHash<QString, int> prefetched_;
    std::vector<QVariantList> prefetchedRows_;
    int prefetchSnapshot_ = 0;
    std::unique_ptr<QSqlQuery> prefetchQuery_;
    int prefetchQuerySize_ = 0;
    bool prefetchQueryNumbers_ = false; // whether it matches the keys' numbers too

    int suspended_ = 0;
    bool viewStale_ = false;
    bool viewWanted_ = false;
    std::unique_ptr<QSqlQueryModel> viewModel_;
};

} // namespace velorin
