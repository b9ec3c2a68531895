/*
 * Checks how rows of the unit and person tables become the chart's data. FeedReader::Describe
 * fills one box description from a unit and an optional person, and ReadRows walks the open unit
 * table and adds a node with its own description for each row. RowChecks gathers facts about the
 * rows during the walk and turns them into warnings at the end. The first tests call Describe
 * alone, the others use a real database file or feed RowChecks by hand.
 */
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include "demo/data_error.h"
#include "demo/db_table.h"
#include "demo/demo_database.h"
#include "demo/feed_reader.h"
#include "demo/row_checks.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_data_info.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

using namespace orgfixture;

namespace {

// What is expected of one line in a box. Font name, colour and the missing italics are the same
// for each line, so CompareLines checks them without an entry here.
struct LineFacts {
    QString text;
    int size;
    bool bold;
    bool underline;
    int alignment;
};

// Compares the lines in order, text and style. A failed check returns from this function only, so
// the calling test runs on although it is already marked as failed.
void CompareLines(const TOrgBaseDataInfo& d, const std::vector<LineFacts>& expected) {
    const TOrgItemList& items = d.ContentInfo().Items;
    // This has to come first: it stops the function on a different count, so the loop cannot index
    // past the end of expected.
    QCOMPARE(items.LineCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < items.LineCount(); ++i) {
        const TItemStyle* line = items.Line(i);
        const LineFacts& e = expected[static_cast<size_t>(i)];
        QCOMPARE(line->Text, e.text);
        QCOMPARE(line->Font.Size(), e.size);
        QCOMPARE(line->Font.Bold(), e.bold);
        QCOMPARE(line->Font.Underline(), e.underline);
        QCOMPARE(line->Font.Italic(), false);
        QCOMPARE(line->Font.Name(), QStringLiteral("Arial"));
        QCOMPARE(line->Font.Color(), clBlack);
        QCOMPARE(static_cast<int>(line->Alignment), e.alignment);
    }
}

} // namespace

class TestFeedReader : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private Q_SLOTS:
    void unitWithPersonHasFiveCentredLines() {
        TOrgBaseDataInfo d;
        // CompareLines wants black lines, so the description's own font gets that colour before
        // the lines are made.
        d.ContentInfo().Font.SetColor(clBlack);
        const PersonLines person{QStringLiteral("팀장"), QStringLiteral("강민지")};
        FeedReader::Describe(d, QStringLiteral("A1100"), QStringLiteral("인사팀"),
                             QStringLiteral("00"), &person);
        QCOMPARE(d.GetCode(), QStringLiteral("A1100"));
        QVERIFY(!d.SideBox());
        CompareLines(d, {{"인사팀", 10, true, false, 2},
                         {" ", 9, false, false, 1},
                         {"팀장", 9, true, true, 2},
                         {" ", 9, false, false, 1},
                         {"강민지", 9, false, false, 2}});
        const TOrgContentInfo& c = d.ContentInfo();
        QCOMPARE(c.MinWidthChars, 12);
        QCOMPARE(c.MaxWidthChars, 20);
        // Equal limits give the box a fixed height of six lines, one more than the five it is
        // filled with. The width may vary between 12 and 20 characters.
        QCOMPARE(c.MinLines, 6);
        QCOMPARE(c.MaxLines, 6);
        QCOMPARE(c.Font.Size(), 9);
        // The frame keeps its defaults.
        const TOrgBaseDataInfo defaults;
        // Comparing with a fresh object keeps the default values themselves out of the test.
        QCOMPARE(d.BoxInfo().HeaderColor, defaults.BoxInfo().HeaderColor);
        QCOMPARE(d.BoxInfo().HeaderHeight, defaults.BoxInfo().HeaderHeight);
    }

    void unitWithoutPersonShowsNaLinesAndReusedDescriptionForgetsOldLines() {
        TOrgBaseDataInfo d;
        d.ContentInfo().Font.SetColor(clBlack);
        const PersonLines person{QStringLiteral("CEO"), QStringLiteral("Kim")};
        FeedReader::Describe(d, QStringLiteral("A0000"), QStringLiteral("Head"),
                             QStringLiteral("01"), &person);
        // The same object is described again, this time with type "00" and no person. The code,
        // the staff mark set by "01" and the old lines must all be replaced; lines that were
        // merely added would give ten.
        FeedReader::Describe(d, QStringLiteral("A2100"), QStringLiteral("Lab"),
                             QStringLiteral("00"), nullptr);
        QCOMPARE(d.GetCode(), QStringLiteral("A2100"));
        QVERIFY(!d.SideBox());
        CompareLines(d, {{"Lab", 10, true, false, 2},
                         {" ", 9, false, false, 1},
                         {"NA", 9, false, false, 1},
                         {"NA", 9, false, false, 1},
                         {"NA", 9, false, false, 1}});
    }

    void onlyTypeExactly01IsAStaffUnit_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("side");
        // The type is compared as a whole text, with no trimming and no conversion to a number, so
        // " 01" and "1" are ordinary units.
        QTest::newRow("01") << "01" << true;
        QTest::newRow("leading blank") << " 01" << false;
        QTest::newRow("trailing blank") << "01 " << false;
        QTest::newRow("1") << "1" << false;
        QTest::newRow("001") << "001" << false;
        QTest::newRow("letter O") << "O1" << false;
        QTest::newRow("00") << "00" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyTypeExactly01IsAStaffUnit() {
        QFETCH(QString, type);
        QFETCH(bool, side);
        TOrgBaseDataInfo d;
        FeedReader::Describe(d, QStringLiteral("X"), QStringLiteral("X"), type, nullptr);
        QCOMPARE(d.SideBox(), side);
    }

    void readsEveryRowIntoTheFeed() {
        const QString path = dir_.filePath(QStringLiteral("small.db"));
        QCOMPARE(WriteDatabase(path, SmallOrg(), SmallStaff()), QString());
        DemoDatabase db(path);
        // The listed fields set the row order, level first and then code. This gives A0000, A0010,
        // A1000, A2000, A1100, A2100, A1110, and the node numbers used below count from 0 in that
        // order.
        DbTable org(&db, QStringLiteral("ORGANIZATION_BASE"),
                    {QStringLiteral("LEVEL"), QStringLiteral("CODE")});
        DbTable person(&db, QStringLiteral("SaWonList"), {QStringLiteral("PERSON_ID")});
        person.Open();
        org.Open();
        TDataControl feed;
        feed.SetRootCode(QStringLiteral("A0000"));
        // One description serves as a work area for all rows, so each node needs a copy of its own
        // before the next row overwrites it.
        TOrgBaseDataInfo scratch;
        RowChecks checks(QStringLiteral("ORGANIZATION_BASE"));
        FeedReader(org, person).ReadRows(feed, scratch, &checks);

        QCOMPARE(feed.NodeCount(), 7);
        const TOrgDataInfo secretariat = feed.GetNode(1);
        QCOMPARE(secretariat.Code, QStringLiteral("A0010"));
        QCOMPARE(secretariat.Name, QStringLiteral("Secretariat"));
        // The feed holds the level as a floating point number, although the table gives a whole
        // one.
        QCOMPARE(secretariat.Level, 2.0);
        QCOMPARE(secretariat.HighCode, QStringLiteral("A0000"));
        QCOMPARE(secretariat.TypeCode, QStringLiteral("01"));
        QVERIFY(secretariat.DataInfo->SideBox());
        QCOMPARE(secretariat.DataInfo->ContentInfo().Items.LineText(4),
                 QStringLiteral("Lee Sujin"));
        const TOrgDataInfo lab = feed.GetNode(5);
        QCOMPARE(lab.Code, QStringLiteral("A2100"));
        QCOMPARE(lab.DataInfo->ContentInfo().Items.LineText(2), QStringLiteral("NA"));
        // Each node has its own description, the last one the scratch's state.
        QVERIFY(feed.GetNode(0).DataInfo != feed.GetNode(1).DataInfo);
        // Six more rows went through the work area after the first one. If nodes shared it, this
        // would read as the last unit's person.
        QCOMPARE(feed.GetNode(0).DataInfo->ContentInfo().Items.LineText(4),
                 QStringLiteral("Kim Taeho"));
        // A clean organisation gives no warnings (the root's empty parent included).
        QCOMPARE(checks.Finish(), QStringList());
    }

    void warningsSettleForEitherEndOfTheLoad() {
        RowChecks checks(QStringLiteral("ORG"));
        // Four rows with three faults: row 2 names a parent that does not exist, row 3 repeats the
        // code of row 2, and row 4 has level 1 although its parent A0000 is on level 1 too.
        checks.AddRow(1, QStringLiteral("A0000"), QString(), 1, false, {});
        checks.AddRow(2, QStringLiteral("A1000"), QStringLiteral("Z9"), 2, false, {});
        checks.AddRow(3, QStringLiteral("A1000"), QStringLiteral("A0000"), 2, false, {});
        checks.AddRow(4, QStringLiteral("A2000"), QStringLiteral("A0000"), 1, false, {});
        const RowWarnings settled = checks.Settle(QString(), QStringLiteral("A0000"));
        // The argument tells whether the load reached the end of the table. With true, all three
        // warnings are given, in the order checked below.
        const QStringList whole = settled.Lines(true);
        QCOMPARE(whole.size(), 3);
        QVERIFY(whole[0].contains(QStringLiteral("appears in rows 2, 3")));
        QVERIFY(whole[1].contains(QStringLiteral("the parent \"Z9\" is not in the table")));
        QVERIFY(whole[2].contains(QStringLiteral("LEVEL 1 is not below")));
        // A load that stopped early may not have read the missing parent.
        QCOMPARE(settled.Lines(false), (QStringList{whole[0], whole[2]}));

        const RowWarnings none = RowChecks(QStringLiteral("ORG")).Settle();
        QCOMPARE(none.Lines(true),
                 QStringList{QStringLiteral("ORG has no rows; the chart is empty.")});
        // After a load that stopped early, having seen no rows does not prove that the table is
        // empty, so nothing is said.
        QCOMPARE(none.Lines(false), QStringList());
    }

    void aRowThatCannotBeReadKeepsTheRowsBeforeIt() {
        const QString path = dir_.filePath(QStringLiteral("badlevel.db"));
        std::vector<Unit> units = SmallOrg();
        // The level is text and not a number. In the sort by level this row comes after the seven
        // good ones, which makes it row 8.
        units.push_back({"Z9999", "Broken", "P01", "00", "two", "A0000"});
        QCOMPARE(WriteDatabase(path, units, SmallStaff()), QString());
        DemoDatabase db(path);
        DbTable org(&db, QStringLiteral("ORGANIZATION_BASE"),
                    {QStringLiteral("LEVEL"), QStringLiteral("CODE")});
        DbTable person(&db, QStringLiteral("SaWonList"), {QStringLiteral("PERSON_ID")});
        person.Open();
        org.Open();
        // The feed is declared outside the try block so that its nodes can still be counted after
        // the exception.
        TDataControl feed;
        TOrgBaseDataInfo scratch;
        try {
            // Called without the checks, which are optional.
            FeedReader(org, person).ReadRows(feed, scratch);
            // Reached only when ReadRows returns without throwing.
            QFAIL("a level of \"two\" was accepted");
        } catch (const DataError& e) {
            // The message must give both the row number and the code, so that a user can find the
            // bad row in the table.
            QVERIFY2(e.Message().contains(QStringLiteral("row 8")), qPrintable(e.Message()));
            QVERIFY(e.Message().contains(QStringLiteral("\"Z9999\"")));
        }
        // The exception must not undo what was already read: the seven nodes before the bad row
        // stay in the feed.
        QCOMPARE(feed.NodeCount(), 7);
    }
};

VELORIN_TEST_MAIN(TestFeedReader)
#include "test_feed_reader.moc"
