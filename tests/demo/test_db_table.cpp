/*
 * Checks how DbTable orders, limits, finds and reports the rows of an SQLite table, using database
 * files that the tests write into one temporary directory. The organisation file is written once,
 * before the tests run. Tests that use it directly read it through their own DemoDatabase and
 * DbTable, so no cursor or range carries over from one to the next. Tests that need odd values,
 * other schemas or a change to the data make a separate file. Look-ups prepared with PrefetchKeys
 * run inside a ReadSnapshot and are compared with plain look-ups or known names.
 */
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include "demo/data_error.h"
#include "demo/db_table.h"
#include "demo/demo_database.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

using namespace orgfixture;

namespace {

// Moves the table's own cursor: afterwards the table is at Eof, whatever row was current before.
// With an empty range First already leaves it at Eof, so the list comes back empty.
QStringList WalkCodes(DbTable& table) {
    QStringList codes;
    for (table.First(); !table.Eof(); table.Next()) {
        codes << table.FieldAsString(QStringLiteral("CODE"));
    }
    return codes;
}

} // namespace

// Qt Test runs initTestCase before the other slots, and runs a slot once for each row added by the
// slot of the same name ending in _data.
class TestDbTable : public QObject {
    Q_OBJECT

private:
    // Removes the directory and its files when the test object is destroyed. The tests share it,
    // so each file made here needs a name of its own.
    QTemporaryDir dir_;
    QString path_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("org.db"));
        // Rows go in out of key order, so the order read proves the key order.
        std::vector<Unit> units = SmallOrg();
        std::reverse(units.begin(), units.end());
        // The result is a text, empty on success, so comparing it with an empty string prints the
        // reason when the write fails.
        QCOMPARE(WriteDatabase(path_, units, SmallStaff()), QString());
    }

    void rowsComeInKeyOrderAndRangesLimitThem() {
        DemoDatabase db(path_);
        DbTable org(&db, QStringLiteral("ORGANIZATION_BASE"),
                    {QStringLiteral("LEVEL"), QStringLiteral("CODE")});
        org.Open();
        // LEVEL sorts before CODE: A2000 on level 2 comes ahead of A1100 on level 3, which an
        // order by code alone would reverse.
        const QStringList all{"A0000", "A0010", "A1000", "A2000", "A1100", "A2100", "A1110"};
        QCOMPARE(WalkCodes(org), all);
        QVERIFY(org.Eof());
        // Past the end the last row stays current.
        QCOMPARE(org.FieldAsString(QStringLiteral("code")), QStringLiteral("A1110"));

        // Bounds may cover just the leading key field, here LEVEL, and both ends are included.
        // Levels 1 to 2 give A0000, A0010, A1000 and A2000, the first four rows.
        org.SetRange({1}, {2});
        QCOMPARE(WalkCodes(org), all.mid(0, 4));
        QCOMPARE(org.ViewModel()->rowCount(), 4);
        org.SetRange({3}, {3});
        QCOMPARE(WalkCodes(org), (QStringList{"A1100", "A2100"}));
        // No unit has a level from 7 to 9. The table must then be at Eof at once and read fields
        // as empty text, not keep showing A2100 from the range before.
        org.SetRange({7}, {9});
        QCOMPARE(WalkCodes(org), QStringList());
        QVERIFY(org.Eof());
        QCOMPARE(org.FieldAsString(QStringLiteral("CODE")), QString());
        org.CancelRange();
        QCOMPARE(WalkCodes(org), all);
        QCOMPARE(org.ViewModel()->rowCount(), all.size());
    }

    void releasedRowsAreReadAgainWhenNeeded() {
        DemoDatabase db(path_);
        DbTable org(&db, QStringLiteral("ORGANIZATION_BASE"),
                    {QStringLiteral("LEVEL"), QStringLiteral("CODE")});
        org.Open();
        org.Next();
        org.Next();
        // The cursor must outlive the rows. Two steps from row 0 give RecNo 2, counted from zero,
        // and the next field read has to bring back A1000, the third code in key order.
        org.ReleaseRowsUnlessShown();
        QCOMPARE(org.RecNo(), 2);
        QCOMPARE(org.FieldAsString(QStringLiteral("CODE")), QStringLiteral("A1000"));
        org.Next();
        QCOMPARE(org.FieldAsString(QStringLiteral("CODE")), QStringLiteral("A2000"));
        org.ReleaseRowsUnlessShown();
        // FindRow answers with a position counted from zero in key order, so the last of the seven
        // rows is 6. It has to work straight after a release, as do MoveTo and a full walk below.
        QCOMPARE(org.FindRow(QStringLiteral("CODE"), QStringLiteral("A1110")), 6);
        org.ReleaseRowsUnlessShown();
        QVERIFY(org.MoveTo(4));
        QCOMPARE(org.FieldAsString(QStringLiteral("CODE")), QStringLiteral("A1100"));
        org.ReleaseRowsUnlessShown();
        QCOMPARE(WalkCodes(org).size(), 7);
    }

    void findKeyLooksUpBoundValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::newRow("present") << "P04" << true << "Sarah Kim";
        QTest::newRow("absent") << "P99" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("case differs") << "p04" << false << "";
        // Pasted into the statement's text, this value would make the condition true for every
        // row. As a bound value it is merely an id that nobody has.
        QTest::newRow("SQL in the value") << "P04' OR '1'='1" << false << "";
        QTest::newRow("statement in the value")
            << "x\"; DROP TABLE \"SaWonList\"; --" << false << "";
    }
    void findKeyLooksUpBoundValues() {
        QFETCH(QString, key);
        QFETCH(bool, found);
        QFETCH(QString, name);
        // Taken before the database is opened and compared after the inner block has destroyed the
        // table and the connection, so a write made as late as closing would still show.
        const QByteArray before = Checksum(path_);
        {
            DemoDatabase db(path_);
            DbTable person(&db, QStringLiteral("SaWonList"), {QStringLiteral("PERSON_ID")});
            person.Open();
            QCOMPARE(person.FindKey({key}), found);
            // A failed look-up must leave no person readable: NAME is then empty, not the name
            // from the row that was current before.
            QCOMPARE(person.FieldAsString(QStringLiteral("NAME")), name);
            // The table is still whole.
            person.CancelRange();
            int rows = 0;
            for (person.First(); !person.Eof(); person.Next()) {
                ++rows;
            }
            QCOMPARE(rows, 6);
        }
        QCOMPARE(Checksum(path_), before);
    }

    // Keys looked up ahead, many in one statement, find what one look-up each
    // finds, whatever the id column's type and collation.
    void keysLookedUpAheadMatchAsOneByOne_data() {
        QTest::addColumn<QString>("schema");
        // Without a declared type SQLite stores values as they are bound, so the number 7 and the
        // text "07" stay different ids.
        QTest::newRow("untyped") << "CREATE TABLE P (ID, NAME)";
        QTest::newRow("text") << "CREATE TABLE P (ID TEXT, NAME)";
        // Integer affinity turns the text "07" into 7, so two rows share the id 7. Both ways of
        // looking up must then settle on the same one.
        QTest::newRow("integer") << "CREATE TABLE P (ID INTEGER, NAME)";
        QTest::newRow("real") << "CREATE TABLE P (ID REAL, NAME)";
        QTest::newRow("without case") << "CREATE TABLE P (ID TEXT COLLATE NOCASE, NAME)";
        QTest::newRow("indexed text") << "CREATE TABLE P (ID TEXT PRIMARY KEY, NAME) WITHOUT ROWID";
    }
    void keysLookedUpAheadMatchAsOneByOne() {
        QFETCH(QString, schema);
        const QString path =
            dir_.filePath(QStringLiteral("ahead-%1.db").arg(QTest::currentDataTag()));
        QStringList statements{schema};
        // Starts with one empty list for the CREATE statement, which has no parameters, so that
        // statements and bindings stay paired by index.
        std::vector<QVariantList> bindings{{}};
        // Mixes numbers, texts that look like numbers, letters in both cases, an empty text and a
        // null. The empty text and the null are separate ids.
        const QVariantList ids{7,
                               QStringLiteral("07"),
                               2.5,
                               QStringLiteral("P7"),
                               QStringLiteral("q7"),
                               QString(""),
                               QVariant(),
                               QStringLiteral(" 8"),
                               9.0};
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // OR IGNORE is needed for the table without rowid: its primary key refuses the null
            // id, and that row is skipped instead of failing the whole set-up.
            statements << QStringLiteral("INSERT OR IGNORE INTO P VALUES (?, ?)");
            // The name carries the index of the id, so comparing NAME shows which row was found,
            // not just that one was. The id "P7" is at index 3 and gets "name 3".
            bindings.push_back({ids[i], QStringLiteral("name %1").arg(i)});
        }
        QCOMPARE(Execute(path, statements, bindings), QString());

        // Several keys are equal as numbers but not as text, such as "7", "7.0" and "07", or
        // differ from a stored id in case alone, such as "Q7" and "q7".
        const QStringList keys{"7",  "7.0", "07", " 7", "2.5", "2.50", "P7", "p7",
                               "Q7", "",    "8",  " 8", "9",   "9.0",  "x"};
        DemoDatabase db(path);
        // This table never prefetches, so its answers serve as the reference. No expected results
        // are written out, because they vary with the column's type and collation.
        DbTable oneByOne(&db, QStringLiteral("P"), {QStringLiteral("ID")});
        DbTable ahead(&db, QStringLiteral("P"), {QStringLiteral("ID")});
        oneByOne.Open();
        ahead.Open();
        const ReadSnapshot snapshot(db);
        // A batch where no key names a number is looked up without the
        // numbers' arm.
        const QStringList noNumbers{"P7", "p7", "Q7", "", " 8", " 7", "x"};
        for (const QStringList& batch : {keys, noNumbers}) {
            ahead.PrefetchKeys(batch);
            for (const QString& key : batch) {
                const bool found = oneByOne.FindKey({key});
                QCOMPARE(ahead.FindKey({key}), found);
                QCOMPARE(ahead.FieldAsString(QStringLiteral("NAME")),
                         oneByOne.FieldAsString(QStringLiteral("NAME")));
            }
        }
        // A key is answered again, and a key that is not text is looked up on its own.
        QCOMPARE(ahead.FindKey({QStringLiteral("P7")}), true);
        QCOMPARE(ahead.FindKey({7}), oneByOne.FindKey({7}));
    }

    // A person whose row cannot be read fails its own look-up, at its own
    // unit, and not the look-ups of the units around it.
    void aFailingRowFailsOnlyItsOwnLookUp() {
        const QString path = dir_.filePath(QStringLiteral("failing.db"));
        // The subtraction yields the smallest 64-bit integer, which has no positive counterpart,
        // so abs() raises an error. Inside the view it is evaluated when P9's name is read, so
        // creating the file succeeds and P1 and P2 stay readable.
        QCOMPARE(
            Execute(path, {QStringLiteral("CREATE TABLE P0 (ID TEXT PRIMARY KEY, NAME TEXT)"),
                           QStringLiteral("INSERT INTO P0 VALUES ('P1', 'one'), ('P2', 'two'), "
                                          "('P9', 'nine')"),
                           // Reading P9's name overflows an integer.
                           QStringLiteral("CREATE VIEW P AS SELECT ID, CASE WHEN ID = 'P9' THEN "
                                          "abs(-9223372036854775807 - 1) ELSE NAME END AS NAME "
                                          "FROM P0")}),
            QString());
        DemoDatabase db(path);
        DbTable person(&db, QStringLiteral("P"), {QStringLiteral("ID")});
        person.Open(); // rows in key order: P9's comes last, and fails
        const ReadSnapshot snapshot(db);
        // P9 stands between the two good keys, so the failure falls in the middle of the batch.
        // The prefetch itself must not throw; the error is due when P9 is looked up.
        person.PrefetchKeys({QStringLiteral("P1"), QStringLiteral("P9"), QStringLiteral("P2")});
        QVERIFY(person.FindKey({QStringLiteral("P1")}));
        QCOMPARE(person.FieldAsString(QStringLiteral("NAME")), QStringLiteral("one"));
        QVERIFY_THROWS_EXCEPTION(DataError, person.FindKey({QStringLiteral("P9")}));
        // Comes after the exception on purpose: the table must remain usable and still find a key
        // that shared the batch with the failing one.
        QVERIFY(person.FindKey({QStringLiteral("P2")}));
        QCOMPARE(person.FieldAsString(QStringLiteral("NAME")), QStringLiteral("two"));
    }

    void suspendedViewsHearNothingUntilResumed() {
        DemoDatabase db(path_);
        DbTable org(&db, QStringLiteral("ORGANIZATION_BASE"),
                    {QStringLiteral("LEVEL"), QStringLiteral("CODE")});
        int changes = 0;
        QList<int> viewRows;
        org.OnDataChange = [&] { ++changes; };
        connect(&org, &DbTable::ViewRowChanged, this, [&](int row) { viewRows << row; });
        // A grid takes the model before the table opens.
        QSqlQueryModel* grid = org.ViewModel();
        org.Open();
        QCOMPARE(grid->rowCount(), 7);
        // Opening counts as one change, and so does each step of the cursor while the controls are
        // enabled.
        QCOMPARE(changes, 1);
        org.Next();
        QCOMPARE(changes, 2);
        QCOMPARE(viewRows.last(), 1);

        // Suspensions nest: two calls to DisableControls need two calls to EnableControls before
        // anything is reported.
        org.DisableControls();
        org.DisableControls();
        org.SetRange({1}, {1});
        WalkCodes(org);
        // The grid still shows the rows it showed before the suspension.
        QCOMPARE(org.ViewModel()->rowCount(), 7);
        org.EnableControls();
        QCOMPARE(changes, 2);
        // The last EnableControls reports the new range and the whole walk as a single change,
        // taking the count from 2 to 3. The model now has the one unit of level 1, current at row
        // 0.
        org.EnableControls();
        QCOMPARE(changes, 3);
        QCOMPARE(org.ViewModel()->rowCount(), 1);
        QCOMPARE(viewRows.last(), 0);
        // Moving a grid to a row makes it current.
        org.CancelRange();
        QVERIFY(org.MoveTo(4));
        QCOMPARE(org.FieldAsString(QStringLiteral("CODE")), QStringLiteral("A1100"));
        // Rows run from 0 to 6, so 7 is one past the end and is refused.
        QVERIFY(!org.MoveTo(7));
    }

    void rowsReadBeforeAChangeAreReadAgain() {
        const QString path = dir_.filePath(QStringLiteral("changing.db"));
        // The rename below must not reach the shared file, whose names other tests compare.
        QVERIFY(QFile::copy(path_, path));
        DemoDatabase db(path);
        DbTable person(&db, QStringLiteral("SaWonList"), {QStringLiteral("PERSON_ID")});
        person.Open();
        const auto names = [&person] {
            QStringList all;
            for (person.First(); !person.Eof(); person.Next()) {
                all << person.FieldAsString(QStringLiteral("NAME"));
            }
            return all;
        };
        QStringList before;
        {
            // The snapshot ends with this block, before the rename, so that the second load runs
            // in a snapshot of its own.
            const ReadSnapshot snapshot(db);
            person.CancelRange();
            before = names();
        }
        QVERIFY(before.contains(QStringLiteral("Sarah Kim")));

        // Another program renames a person between two loads.
        {
            // A named connection leaves Qt's default one alone. Both it and the query must be gone
            // before removeDatabase, which otherwise warns that the connection is still in use;
            // hence the block.
            QSqlDatabase writer =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(path);
            QVERIFY(writer.open());
            QSqlQuery rename(writer);
            QVERIFY(rename.exec(
                QStringLiteral("UPDATE SaWonList SET NAME = 'Sarah Lee' WHERE PERSON_ID = 'P04'")));
            QCOMPARE(rename.numRowsAffected(), 1);
            writer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));

        const ReadSnapshot snapshot(db);
        person.CancelRange();
        QStringList after = before;
        // The name is swapped in place because the rows are ordered by PERSON_ID, which the rename
        // does not touch. The check above makes sure that indexOf finds it.
        after.replace(after.indexOf(QStringLiteral("Sarah Kim")), QStringLiteral("Sarah Lee"));
        QCOMPARE(names(), after);
    }

    void fieldsReadAsTextOrNumber() {
        const QString path = dir_.filePath(QStringLiteral("values.db"));
        // The levels are the numbers 1 and 2.5 and the texts "3" and "abc". SQLite sorts numbers
        // before text, so the rows are read in the order A0000 to A0003.
        QCOMPARE(WriteDatabase(path,
                               {{"A0000", "Root", QVariant(), "00", 1, QVariant()},
                                {"A0001", "Half", 1001, "01", 2.5, "A0000"},
                                {"A0002", "Text level", "P1", "01", "3", "A0000"},
                                {"A0003", "Bad level", "P1", "01", "abc", "A0000"}},
                               {},
                               // No column types, so the values stay as written.
                               QStringLiteral("CREATE TABLE ORGANIZATION_BASE (CODE, NAME, "
                                              "PERSON_ID, TYPE, LEVEL, HIGH_CODE, Extra)"),
                               QString()),
                 QString());
        DemoDatabase db(path);
        DbTable org(&db, QStringLiteral("ORGANIZATION_BASE"),
                    {QStringLiteral("LEVEL"), QStringLiteral("CODE")});
        org.Open();
        QCOMPARE(org.FieldNames().size(), 7); // the extra column is there for the grid
        QCOMPARE(org.ViewModel()->record().fieldName(6), QStringLiteral("Extra"));

        // A null reads as empty text, so FieldIsNull is what tells the two apart. Field names
        // match in any case, as "Person_ID" and "level" show.
        QVERIFY(org.FieldIsNull(QStringLiteral("PERSON_ID")));
        QCOMPARE(org.FieldAsString(QStringLiteral("Person_ID")), QString());
        QCOMPARE(org.FieldAsDouble(QStringLiteral("level")), 1.0);
        org.Next();
        QCOMPARE(org.FieldAsString(QStringLiteral("PERSON_ID")), QStringLiteral("1001"));
        QCOMPARE(org.FieldAsDouble(QStringLiteral("LEVEL")), 2.5);
        org.Next(); // text sorts after numbers
        // Text that spells a number is converted, so "3" reads as 3.0; "abc" in the next row has
        // to throw instead of passing for zero.
        QCOMPARE(org.FieldAsDouble(QStringLiteral("LEVEL")), 3.0);
        org.Next();
        try {
            org.FieldAsDouble(QStringLiteral("LEVEL"));
            QFAIL("a level of \"abc\" was read as a number");
        } catch (const DataError& e) {
            // The message counts rows from one, unlike RecNo: the fourth row has index 3. It also
            // names the unit, field, value and file, so that a user can find the bad entry.
            QVERIFY2(e.Message().contains(QStringLiteral("row 4")), qPrintable(e.Message()));
            QVERIFY(e.Message().contains(QStringLiteral("\"A0003\"")));
            QVERIFY(e.Message().contains(QStringLiteral("\"LEVEL\"")));
            QVERIFY(e.Message().contains(QStringLiteral("\"abc\"")));
            QVERIFY(e.Message().contains(QStringLiteral("values.db")));
        }
        try {
            // An unknown field throws, where a null one reads as empty text, so a misspelt or
            // absent column cannot pass for missing data.
            org.FieldAsString(QStringLiteral("DUTY"));
            QFAIL("a missing field was read");
        } catch (const DataError& e) {
            QVERIFY(e.Message().contains(QStringLiteral("\"ORGANIZATION_BASE\"")));
            QVERIFY(e.Message().contains(QStringLiteral("\"DUTY\"")));
        }
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a source file, and it
// must follow the class definition.
VELORIN_TEST_MAIN(TestDbTable)
#include "test_db_table.moc"
