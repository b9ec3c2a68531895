/*
 * Holds the rows of one table or view in memory and moves a current row through them by step, by
 * row number or by key. SelectSql builds the statements for reading and single look-ups, and
 * BindRange must fill their first placeholders in the same order. Open comes first; it checks the
 * fields and reads the rows. The database's snapshot id and data version decide whether rows in
 * memory may be used again or Requery must fetch them. Rows can be released and are read back on
 * demand. A separate view model is filled only once asked for, and its refresh waits while
 * controls are disabled.
 */
#include "demo/db_table.h"

#include "demo/data_error.h"
#include "demo/demo_database.h"
#include "demo/sql_names.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQueryModel>

#include <algorithm>
#include <cmath>

namespace velorin {

namespace {

QString ValueText(const QVariant& value) {
    if (value.isNull()) {
        return QString();
    }
    if (value.typeId() == QMetaType::QByteArray) {
        return QString::fromUtf8(value.toByteArray());
    }
    return value.toString();
}

// Text is put in quotes so that a message tells the text "7" from the number 7.
QString ShownValue(const QVariant& value) {
    if (value.isNull()) {
        return QStringLiteral("NULL");
    }
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        return QLatin1Char('"') + ValueText(value) + QLatin1Char('"');
    }
    return ValueText(value);
}

// The number a text names when it is written exactly as that number would be
// (so "07" or " 7" name no number and stay text); null otherwise.
QVariant PlainNumber(const QVariant& value) {
    // A value that is not text gives null too. Bound as the second value of a key condition, null
    // matches nothing, so the value as given decides alone.
    if (value.typeId() != QMetaType::QString) {
        return QVariant();
    }
    const QString text = value.toString();
    // Both ways of writing a number begin with a digit or a minus sign; most
    // keys are codes that begin with neither, and converting them costs
    // thousands of instructions a key.
    if (text.isEmpty() || !(text.front().isDigit() || text.front() == QLatin1Char('-'))) {
        return QVariant();
    }
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    // Writing the number back and comparing is the test: "12" gives 12, while "07" comes back as
    // "7" and is refused. The same test below accepts "1.5" and refuses "1.50".
    if (ok && QString::number(whole) == text) {
        return whole;
    }
    const double real = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(real) &&
        QLocale::c().toString(real, 'g', QLocale::FloatingPointShortest) == text) {
        return real;
    }
    return QVariant();
}

QString Placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) {
        marks << QStringLiteral("?");
    }
    return marks.join(QLatin1Char(','));
}

} // namespace

// The database is used through this pointer by later calls, so it must stay alive as long as the
// table is in use.
DbTable::DbTable(DemoDatabase* database, QString tableName, QStringList keyFields, QObject* parent)
    : QObject(parent), database_(database), tableName_(std::move(tableName)),
      keyFields_(std::move(keyFields)), viewModel_(std::make_unique<QSqlQueryModel>()) {}

// Defined here, where QSqlQueryModel is a complete type, as deleting the view model requires.
DbTable::~DbTable() = default;

QString DbTable::Doing(const QString& what) const {
    return QStringLiteral("%1 table \"%2\"").arg(what, tableName_);
}

void DbTable::RequireActive() const {
    if (!active_) {
        throw DataError(QStringLiteral("Table \"%1\" of %2 is not open.")
                            .arg(tableName_, database_->QuotedPath()));
    }
}

void DbTable::Open() {
    database_->Open();
    const QSqlDatabase db = database_->Connection();

    QSqlQuery lookup(db);
    // The name is compared without regard to case, as SQLite itself compares table names.
    lookup.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                  "AND name = ? COLLATE NOCASE"));
    lookup.addBindValue(tableName_);
    if (!lookup.exec()) {
        throw DataError(
            database_->Explain(lookup.lastError(), Doing(QStringLiteral("looking for"))));
    }
    if (!lookup.next()) {
        // next() returns false both for no row and for a failed read. The error is asked for
        // first, so a failure is not reported as a missing table.
        if (lookup.lastError().isValid()) {
            throw DataError(
                database_->Explain(lookup.lastError(), Doing(QStringLiteral("looking for"))));
        }
        throw DataError(QStringLiteral("The database %1 has no table \"%2\".")
                            .arg(database_->QuotedPath(), tableName_));
    }

    QSqlQuery columns(db);
    // LIMIT 0 returns the columns without reading a row, and works for views as well as tables.
    if (!columns.exec(
            QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(QuotedIdentifier(tableName_)))) {
        throw DataError(database_->Explain(columns.lastError(), Doing(QStringLiteral("reading"))));
    }
    header_ = columns.record();
    fieldNames_.clear();
    for (int i = 0; i < header_.count(); ++i) {
        fieldNames_ << header_.fieldName(i);
    }
    // Checked before Requery() puts the keys into an ORDER BY, so that a missing one is reported
    // by its name.
    for (const QString& key : keyFields_) {
        if (header_.indexOf(key) < 0) {
            throw DataError(QStringLiteral("Table \"%1\" in %2 has no field \"%3\" (the field "
                                           "its rows are ordered by).")
                                .arg(tableName_, database_->QuotedPath(), key));
        }
    }
    active_ = true;
    Requery();
    RefreshViewModel();
    Notify();
}

// The range's placeholders come first and those of `extraCondition` last; whoever binds values
// relies on this order. With keys LEVEL and CODE and a range from 2 to 3, the condition is
// `(LEVEL) >= (?) AND (LEVEL) <= (?)`, ordered by LEVEL, then CODE.
QString DbTable::SelectSql(const QString& extraCondition) const {
    QStringList keys;
    for (const QString& key : keyFields_) {
        keys << QuotedIdentifier(key);
    }
    QStringList conditions;
    if (HasRange()) {
        QStringList rangeKeys;
        for (qsizetype i = 0; i < rangeStart_.size(); ++i) {
            // Compared as text, "10" lies before "9"; the cast makes the range compare 10 with 9.
            rangeKeys << (numericKeys_.contains(keyFields_[i], Qt::CaseInsensitive)
                              ? QStringLiteral("CAST(%1 AS REAL)").arg(keys[i])
                              : keys[i]);
        }
        if (SingleKeyRange()) {
            // One key: matched as a look-up matches it, so a master-detail
            // link finds a number stored as text or as a number alike.
            for (const QString& key : rangeKeys) {
                // Each key takes two placeholders here, the value and the number it names, which
                // BindRange fills in pairs.
                conditions << QStringLiteral("(%1 = ? OR %1 = ?)").arg(key);
            }
        } else {
            const QString prefix = rangeKeys.join(QLatin1Char(','));
            const QString marks = Placeholders(rangeStart_.size());
            // SQLite compares such lists from left to right: a row (2, 0) is above a start of (1,
            // 5), because the first values already differ. Comparing each key on its own would
            // lose that row.
            conditions << QStringLiteral("(%1) >= (%2)").arg(prefix, marks)
                       << QStringLiteral("(%1) <= (%2)").arg(prefix, marks);
        }
    }
    if (!extraCondition.isEmpty()) {
        conditions << extraCondition;
    }
    QString sql = QStringLiteral("SELECT * FROM %1").arg(QuotedIdentifier(tableName_));
    if (!conditions.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    if (!keys.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + keys.join(QLatin1Char(','));
    }
    return sql;
}

// Also true for several key values when start and end agree in all of them; each key is then
// matched by equality.
bool DbTable::SingleKeyRange() const {
    return HasRange() && rangeStart_ == rangeEnd_;
}

// Returns the first free position, where the caller goes on with its own values. This must follow
// the two shapes of SelectSql.
int DbTable::BindRange(QSqlQuery& query) const {
    int position = 0;
    if (SingleKeyRange()) {
        for (const QVariant& v : rangeStart_) {
            query.bindValue(position++, v);
            // The key "12" binds "12" and 12; the key "A1" binds "A1" and null, and a comparison
            // with null is never true.
            query.bindValue(position++, PlainNumber(v));
        }
        return position;
    }
    for (const QVariant& v : rangeStart_) {
        query.bindValue(position++, v);
    }
    for (const QVariant& v : rangeEnd_) {
        query.bindValue(position++, v);
    }
    return position;
}

// `sql` must come from SelectSql, since the range's values are bound before `extra`. The returned
// query has been run but stands before its first row.
QSqlQuery DbTable::Execute(const QString& sql, const QVariantList& extra, const QString& doing,
                           bool forwardOnly) const {
    QSqlQuery query(database_->Connection());
    query.setForwardOnly(forwardOnly);
    if (!query.prepare(sql)) {
        throw DataError(database_->Explain(query.lastError(), doing));
    }
    int position = BindRange(query);
    for (const QVariant& v : extra) {
        query.bindValue(position++, v);
    }
    if (!query.exec()) {
        throw DataError(database_->Explain(query.lastError(), doing));
    }
    return query;
}

// Forgets rows, position and prefetched keys, then reads again and stands on the first row. It
// neither refreshes the view model nor notifies; callers do that.
void DbTable::Requery() {
    rows_.clear();
    rowsReleased_ = false;
    DropPrefetch();
    rowsSnapshot_ = 0;
    rowsVersion_ = -1;
    pendingError_.clear();
    hasCurrent_ = false;
    current_.clear();
    recNo_ = -1;
    eof_ = true;

    // Read before the query and compared after it: only equal versions prove that the rows belong
    // to one state of the file.
    const qint64 versionBefore = database_->DataVersion();
    // Rows are copied out as they come; the query need not keep its own.
    QSqlQuery query = Execute(SelectSql(QString()), {}, Doing(QStringLiteral("reading")), true);
    header_ = query.record();
    while (query.next()) {
        rows_.push_back(RowValues(query, header_.count()));
    }
    if (query.lastError().isValid()) {
        // Rows read before the failure stay usable. The message is kept for Next(), which throws
        // it on stepping past the last good row; with no good row it is thrown at once.
        pendingError_ = database_->Explain(
            query.lastError(),
            QStringLiteral("reading row %1 of table \"%2\"").arg(rows_.size() + 1).arg(tableName_));
        if (rows_.empty()) {
            throw DataError(pendingError_);
        }
    }
    rowsSnapshot_ = database_->SnapshotId();
    // Without a snapshot, nothing may have changed the file during the read.
    if (pendingError_.isEmpty() && versionBefore >= 0 &&
        database_->DataVersion() == versionBefore) {
        // Otherwise the version stays -1, and RowsStillCurrent() answers false.
        rowsVersion_ = versionBefore;
    }
    Rewind();
    if (ControlsDisabled()) {
        viewStale_ = true;
    }
}

// The current row stays readable, because it is a copy. A table whose view model was asked for
// keeps its rows.
void DbTable::ReleaseRowsUnlessShown() {
    if (viewWanted_ || rowsReleased_) {
        return;
    }
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<QVariantList>().swap(rows_);
    DropPrefetch();
    rowsSnapshot_ = 0;
    rowsVersion_ = -1;
    rowsReleased_ = true;
}

// Requery() moves to the first row, so the current row and position are saved around it.
void DbTable::EnsureRows() {
    if (!rowsReleased_) {
        return;
    }
    const QVariantList current = current_;
    const bool hasCurrent = hasCurrent_;
    const int recNo = recNo_;
    const bool eof = eof_;
    Requery();
    current_ = current;
    hasCurrent_ = hasCurrent;
    // If the table has shrunk, say from 10 rows to 5 with row 7 current, the position no longer
    // exists. The values stay, but the row counts as unplaced.
    recNo_ = recNo < static_cast<int>(rows_.size()) ? recNo : -1;
    eof_ = eof;
}

bool DbTable::RowsStillCurrent() const {
    return rowsVersion_ >= 0 && database_->DataVersion() == rowsVersion_;
}

void DbTable::Rewind() {
    hasCurrent_ = false;
    current_.clear();
    recNo_ = -1;
    eof_ = true;
    if (!rows_.empty()) {
        MakeCurrent(0);
    }
}

// The values of the query's current row. A row keeps only its values: the
// field names are the table's, and a whole record per row would cost several
// times the memory of its values.
QVariantList DbTable::RowValues(const QSqlQuery& query, int fields, int first) {
    QVariantList values;
    values.reserve(fields);
    for (int i = 0; i < fields; ++i) {
        values.push_back(query.value(first + i));
    }
    return values;
}

void DbTable::MakeCurrent(int row) {
    // A copy, so that the row outlives a release of `rows_`. The caller has checked that `row` is
    // in range.
    current_ = rows_[static_cast<size_t>(row)];
    hasCurrent_ = true;
    recNo_ = row;
    eof_ = false;
}

void DbTable::First() {
    RequireActive();
    // Zero stands for no snapshot, and two zeros must not count as a match.
    if (rowsSnapshot_ != 0 && rowsSnapshot_ == database_->SnapshotId()) {
        // Read under the snapshot that still holds the file: the rows are
        // what the file holds, so reading them again would give them back.
        Rewind();
    } else {
        Requery();
    }
    Notify();
}

// Stepping past the last row sets only `eof_`: the last row stays current and nobody is notified.
// After a key look-up there is no position to step from, so the first call ends the walk.
void DbTable::Next() {
    RequireActive();
    if (eof_) {
        return;
    }
    EnsureRows();
    const int next = recNo_ + 1;
    if (recNo_ >= 0 && next < static_cast<int>(rows_.size())) {
        MakeCurrent(next);
        Notify();
        return;
    }
    eof_ = true;
    // `eof_` is already set, so the error is thrown once; a further call returns at the top.
    if (recNo_ >= 0 && !pendingError_.isEmpty()) {
        throw DataError(pendingError_);
    }
}

bool DbTable::MoveTo(int row) {
    RequireActive();
    EnsureRows();
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return false;
    }
    // After Next() ran off the end, `recNo_` still names the last row. Without the test of `eof_`,
    // moving back to it would leave the table at its end.
    if (row == recNo_ && !eof_) {
        return true;
    }
    MakeCurrent(row);
    Notify();
    return true;
}

// Searches from the first row and compares exactly, case included. The current row does not move;
// -1 means not found.
int DbTable::FindRow(const QString& name, const QString& text) {
    RequireActive();
    const int field = FieldIndex(name);
    EnsureRows();
    for (size_t row = 0; row < rows_.size(); ++row) {
        const QVariantList& values = rows_[row];
        // A null converts to an empty string, so without the null test an empty `text` would find
        // it.
        if (field < values.size() && !values[field].isNull() && values[field].toString() == text) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

// The index can be kept and passed to the overloads below, which saves the search by name for each
// row.
int DbTable::FieldIndex(const QString& name) const {
    const int index = header_.indexOf(name);
    if (index < 0) {
        throw DataError(QStringLiteral("Table \"%1\" in %2 has no field \"%3\".")
                            .arg(tableName_, database_->QuotedPath(), name));
    }
    return index;
}

void DbTable::RequireFields(std::initializer_list<QLatin1String> names) const {
    for (const QLatin1String name : names) {
        // Only the exception matters here; the index is dropped.
        FieldIndex(name);
    }
}

bool DbTable::FieldIsNull(const QString& name) const {
    return FieldIsNull(FieldIndex(name));
}

QString DbTable::FieldAsString(const QString& name) const {
    return FieldAsString(FieldIndex(name));
}

double DbTable::FieldAsDouble(const QString& name) const {
    return FieldAsDouble(FieldIndex(name));
}

bool DbTable::FieldIsNull(int index) const {
    // No current row reads as null, and so does an index outside the row.
    return !hasCurrent_ || current_.value(index).isNull();
}

QString DbTable::FieldAsString(int index) const {
    return hasCurrent_ ? ValueText(current_.value(index)) : QString();
}

// Null and no current row both give 0; a caller that must tell them from a real zero asks
// FieldIsNull().
double DbTable::FieldAsDouble(int index) const {
    if (!hasCurrent_) {
        return 0.0;
    }
    const QVariant value = current_.value(index);
    if (value.isNull()) {
        return 0.0;
    }
    bool ok = false;
    double number = 0.0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        number = value.toDouble(&ok);
        break;
    case QMetaType::QString:
        // Read in the C locale, so the result does not depend on the user's settings: " 2.5 "
        // gives 2.5.
        number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        break;
    default:
        break;
    }
    // Blobs and other types reach this with `ok` still false. A text such as "inf" does convert,
    // so finiteness is tested too.
    if (!ok || !std::isfinite(number)) {
        throw DataError(QStringLiteral("Table \"%1\" in %2, %3: field \"%4\" holds %5, which is "
                                       "not a number.")
                            .arg(tableName_, database_->QuotedPath(), DescribeCurrentRow(),
                                 header_.fieldName(index), ShownValue(value)));
    }
    return number;
}

QString DbTable::DescribeCurrentRow() const {
    QStringList keys;
    for (const QString& key : keyFields_) {
        const int index = header_.indexOf(key);
        if (index >= 0 && hasCurrent_) {
            keys << QStringLiteral("%1 %2").arg(key, ShownValue(current_.value(index)));
        }
    }
    if (!hasCurrent_) {
        return QStringLiteral("no current row");
    }
    // A row found by key has no number and is named by its keys alone. Otherwise the count starts
    // at 1: `recNo_` 2 is shown as row 3.
    if (recNo_ < 0) {
        return QStringLiteral("the row with %1").arg(keys.join(QStringLiteral(", ")));
    }
    return QStringLiteral("row %1 (%2)").arg(recNo_ + 1).arg(keys.join(QStringLiteral(", ")));
}

// Makes the first row with these leading key values current, within the range if one is set, and
// returns false when there is none. The row gets no position among `rows_`, so `recNo_` becomes
// -1.
bool DbTable::FindKey(const QVariantList& keyValues) {
    RequireActive();
    if (keyValues.isEmpty() || keyValues.size() > keyFields_.size()) {
        throw std::invalid_argument("DbTable::FindKey: wrong number of key values");
    }
    if (keyValues.size() == 1 && keyValues.front().typeId() == QMetaType::QString &&
        PrefetchValid()) {
        const auto it = prefetched_.constFind(keyValues.front().toString());
        if (it != prefetched_.constEnd()) {
            // A stored -1 records that the key was looked for and is absent, so a known miss needs
            // no query either.
            hasCurrent_ = *it >= 0;
            current_ = hasCurrent_ ? prefetchedRows_[static_cast<size_t>(*it)] : QVariantList();
            recNo_ = -1;
            eof_ = !hasCurrent_;
            Notify();
            return hasCurrent_;
        }
    }
    const QString doing = Doing(QStringLiteral("looking up a row of"));
    // A load looks up one row per unit: the statement is prepared once for a
    // key size and range, and only its values change.
    const int rangeSize = static_cast<int>(rangeStart_.size());
    // The kind of range counts as well as its size: with two keys both kinds have four
    // placeholders, but equality expects value and number in pairs, the other kind two starts and
    // then two ends.
    if (!findQuery_ || findKeyCount_ != keyValues.size() || findRangeSize_ != rangeSize ||
        findSingleRange_ != SingleKeyRange()) {
        // Dropped before the new one is prepared. If that throws, the next call finds no statement
        // and prepares again.
        findQuery_.reset();
        // Each key field equals the value as given or the number it names.
        QStringList conditions;
        for (qsizetype i = 0; i < keyValues.size(); ++i) {
            conditions << QStringLiteral("(%1 = ? OR %1 = ?)").arg(QuotedIdentifier(keyFields_[i]));
        }
        const QString condition = conditions.join(QStringLiteral(" AND "));
        auto query = std::make_unique<QSqlQuery>(database_->Connection());
        query->setForwardOnly(true);
        if (!query->prepare(SelectSql(condition) + QStringLiteral(" LIMIT 1"))) {
            throw DataError(database_->Explain(query->lastError(), doing));
        }
        findQuery_ = std::move(query);
        findKeyCount_ = static_cast<int>(keyValues.size());
        findRangeSize_ = rangeSize;
        findSingleRange_ = SingleKeyRange();
    }
    QSqlQuery& query = *findQuery_;
    int position = BindRange(query);
    for (const QVariant& v : keyValues) {
        query.bindValue(position++, v);
        query.bindValue(position++, PlainNumber(v));
    }
    if (!query.exec()) {
        throw DataError(database_->Explain(query.lastError(), doing));
    }
    // Cleared before the row is fetched, so that neither a miss nor a failed read leaves the
    // former row current.
    hasCurrent_ = false;
    current_.clear();
    recNo_ = -1;
    eof_ = true;
    if (query.next()) {
        current_ = RowValues(query, header_.count());
        hasCurrent_ = true;
        eof_ = false;
    } else if (query.lastError().isValid()) {
        // finish() resets the query's error, so it is copied first.
        const QSqlError error = query.lastError();
        query.finish();
        throw DataError(database_->Explain(error, doing));
    }
    // No statement stays open between operations.
    query.finish();
    Notify();
    return hasCurrent_;
}

// Prefetched rows were chosen without a range, so they may not answer while one is set.
bool DbTable::PrefetchValid() const {
    return prefetchSnapshot_ != 0 && prefetchSnapshot_ == database_->SnapshotId() && !HasRange();
}

void DbTable::DropPrefetch() {
    prefetched_.clear();
    prefetchedRows_.clear();
    prefetchSnapshot_ = 0;
}

// Looks up many values of the first key field at once, so that later FindKey() calls need no
// query. It is only a shortcut: on a failure everything prefetched is dropped without an error,
// and FindKey() asks the database itself.
void DbTable::PrefetchKeys(const QStringList& keys) {
    RequireActive();
    DropPrefetch();
    const int snapshot = database_->SnapshotId();
    // Without a snapshot nothing ties the fetched rows to the state of the file that a later
    // look-up would see.
    if (snapshot == 0 || HasRange() || keys.isEmpty()) {
        return;
    }
    // At most two bound values a key, well within the smallest limit any
    // SQLite has.
    constexpr qsizetype kKeysAStatement = 256;
    QVariantList numbers;
    for (qsizetype start = 0; start < keys.size(); start += kKeysAStatement) {
        // 600 keys make batches of 256, 256 and 88.
        const int n = static_cast<int>(std::min(kKeysAStatement, keys.size() - start));
        numbers.clear();
        bool anyNumber = false;
        for (int i = 0; i < n; ++i) {
            numbers << PlainNumber(keys[start + i]);
            anyNumber = anyNumber || !numbers.back().isNull();
        }
        // The text depends only on the batch size and on whether numbers are bound, so full
        // batches of the same kind share one statement.
        if (!prefetchQuery_ || prefetchQuerySize_ != n || prefetchQueryNumbers_ != anyNumber) {
            prefetchQuery_.reset();
            // The slots are this loop's own counts, so they go into the text
            // and only the keys are bound: Qt's binding costs thousands of
            // instructions a value.
            QStringList tuples;
            // Two keys without numbers give `(0,?),(1,?)`; the slot leads from a result row back
            // to its key.
            for (int i = 0; i < n; ++i) {
                tuples
                    << (anyNumber ? QStringLiteral("(%1,?,?)") : QStringLiteral("(%1,?)")).arg(i);
            }
            const QString key = QStringLiteral("t.") + QuotedIdentifier(keyFields_.front());
            // Each key matches as FindKey's statement matches its bound values:
            // the unary plus takes the affinity off the listed values, so the
            // column's affinity and collation decide, as they do against a
            // bound value. Where no key of the batch names a number, the
            // number's arm could never match, and leaving it out spares
            // SQLite an OR that it answers through a temporary table cleared
            // for every key. Rows of one key come in the table's key order,
            // the first of them being FindKey's row.
            const QString columns =
                anyNumber ? QStringLiteral("slot, k, num") : QStringLiteral("slot, k");
            const QString match = anyNumber ? QStringLiteral("(%1 = +wanted.k OR %1 = +wanted.num)")
                                            : QStringLiteral("%1 = +wanted.k");
            const QString sql =
                QStringLiteral("WITH wanted(%1) AS (VALUES %2) SELECT wanted.slot, t.* "
                               "FROM wanted JOIN %3 AS t ON %4 ORDER BY wanted.slot, %5")
                    .arg(columns, tuples.join(QLatin1Char(',')), QuotedIdentifier(tableName_),
                         match.arg(key), key);
            auto query = std::make_unique<QSqlQuery>(database_->Connection());
            query->setForwardOnly(true);
            if (!query->prepare(sql)) {
                return DropPrefetch();
            }
            prefetchQuery_ = std::move(query);
            prefetchQuerySize_ = n;
            prefetchQueryNumbers_ = anyNumber;
        }
        QSqlQuery& query = *prefetchQuery_;
        int position = 0;
        for (int i = 0; i < n; ++i) {
            query.bindValue(position++, keys[start + i]);
            if (anyNumber) {
                query.bindValue(position++, numbers[i]);
            }
        }
        if (!query.exec()) {
            return DropPrefetch();
        }
        // A slot that no row fills keeps -1, which FindKey() reads as absent.
        std::vector<int> rowOfSlot(static_cast<size_t>(n), -1);
        int lastSlot = -1;
        while (query.next()) {
            const int slot = query.value(0).toInt();
            // Rows come ordered by slot, so those of one key stand together and comparing with the
            // last slot is enough.
            if (slot == lastSlot || slot < 0 || slot >= n) {
                continue; // a later row of the same key
            }
            lastSlot = slot;
            rowOfSlot[static_cast<size_t>(slot)] = static_cast<int>(prefetchedRows_.size());
            // The table's fields follow the slot.
            prefetchedRows_.push_back(RowValues(query, header_.count(), 1));
        }
        // Asked before finish(), which would clear the error.
        const bool failed = query.lastError().isValid();
        query.finish();
        if (failed) {
            return DropPrefetch();
        }
        for (int i = 0; i < n; ++i) {
            prefetched_.insert(keys[start + i], rowOfSlot[static_cast<size_t>(i)]);
        }
    }
    // Set last: until every batch has succeeded, PrefetchValid() stays false.
    prefetchSnapshot_ = snapshot;
}

// Gives the texts of one field in the rows after the current one, without moving. The list is
// empty after a key look-up or while the rows are released; they are not read back for this.
QStringList DbTable::UpcomingStrings(int index, int count) const {
    QStringList values;
    if (recNo_ < 0 || !hasCurrent_) {
        return values;
    }
    // With 8 rows, `recNo_` 4 and a count of 10, `end` is 8, so rows 5, 6 and 7 are read. A
    // negative count is taken as 0.
    const size_t end = std::min(rows_.size(), static_cast<size_t>(recNo_) + 1 + std::max(count, 0));
    for (size_t row = static_cast<size_t>(recNo_) + 1; row < end; ++row) {
        values << ValueText(rows_[row].value(index));
    }
    return values;
}

// Both ends belong to the range, and they may name just the leading key fields.
void DbTable::SetRange(const QVariantList& start, const QVariantList& end) {
    RequireActive();
    if (start.isEmpty() || start.size() != end.size() || start.size() > keyFields_.size()) {
        throw std::invalid_argument("DbTable::SetRange: start and end need 1..key-size values");
    }
    rangeStart_ = start;
    rangeEnd_ = end;
    Requery();
    if (!ControlsDisabled()) {
        RefreshViewModel();
    }
    Notify();
}

void DbTable::CancelRange() {
    RequireActive();
    if (!HasRange() && RowsStillCurrent()) {
        // The whole table again, and the file has not changed since it was
        // read (a load cancels the range that opening the table never set).
        rowsSnapshot_ = database_->SnapshotId();
        Rewind();
        if (ControlsDisabled()) {
            viewStale_ = true;
        }
    } else {
        rangeStart_.clear();
        rangeEnd_.clear();
        Requery();
    }
    if (!ControlsDisabled()) {
        RefreshViewModel();
    }
    Notify();
}

// Concerns how range conditions are built from now on; rows already read stay as they are.
void DbTable::CompareAsNumbers(const QString& keyField) {
    if (!numericKeys_.contains(keyField, Qt::CaseInsensitive)) {
        numericKeys_ << keyField;
    }
}

// Calls nest: two calls here need two of EnableControls() before notifications start again.
void DbTable::DisableControls() {
    ++suspended_;
}

void DbTable::EnableControls() {
    // A surplus call is ignored, so the count cannot fall below zero.
    if (suspended_ == 0) {
        return;
    }
    --suspended_;
    if (suspended_ > 0 || !active_) {
        return;
    }
    // Changes made meanwhile end in one refresh at most and one notification.
    if (viewStale_) {
        RefreshViewModel();
    }
    Notify();
}

// The first call marks the model as wanted for good; from then on ReleaseRowsUnlessShown() keeps
// the rows.
QSqlQueryModel* DbTable::ViewModel() {
    if (!viewWanted_) {
        viewWanted_ = true;
        if (active_ && !ControlsDisabled()) {
            RefreshViewModel();
        } else {
            // A table not yet open has nothing stale: Open() fills the model itself.
            viewStale_ = active_;
        }
    }
    return viewModel_.get();
}

void DbTable::RefreshViewModel() {
    if (!viewWanted_) {
        viewStale_ = true;
        return;
    }
    viewStale_ = false;
    // Left able to move backwards, because QSqlQueryModel does not accept a forward-only query.
    QSqlQuery query = Execute(SelectSql(QString()), {}, Doing(QStringLiteral("reading")));
    viewModel_->setQuery(std::move(query));
    // Reading every row at once ends the statement, so no read lock stays
    // behind to hold off writers of the file.
    while (viewModel_->canFetchMore()) {
        viewModel_->fetchMore();
    }
}

// The signal goes out before the callback. It carries -1 when there is no current row or when the
// row was found by key.
void DbTable::Notify() {
    if (ControlsDisabled()) {
        return;
    }
    Q_EMIT ViewRowChanged(recNo_);
    if (OnDataChange) {
        OnDataChange();
    }
}

} // namespace velorin
