/*
 * Cuts a unit and its descendants out of a ten-unit feed with CopyBranch and checks the copy as
 * data and as a chart. Each row names a starting code and the codes expected, in order. The copy
 * is then compared with the source unit by unit and built, which shows that it works as a feed of
 * its own.
 */
#include "chart/build_fixtures.h"
#include "support/testenv.h"
#include <velorin/chart/branch_feed.h>

#include <QApplication>
#include <QTest>

using namespace velorin;

using namespace fixtures;

namespace {

// One unit of the feed as plain literals; `high` is the parent's code and type "01" makes a staff
// unit.
struct Row {
    const char* code;
    double level;
    const char* high;
    const char* type;
};

QStringList Codes(const TDataControl& feed) {
    QStringList codes;
    for (int i = 0; i < feed.NodeCount(); ++i) {
        codes << feed.NodeRef(i).Code;
    }
    return codes;
}

} // namespace

class TestBranchFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBranchIsItsUnitAndEverythingUnderIt_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("codes"); // empty: no such unit
        // G comes last although its parent D stands before E, so the copy does not go depth first.
        QTest::newRow("a middle unit, with its staff unit")
            << "B" << QStringList{"B", "S", "D", "E", "G"};
        QTest::newRow("a leaf") << "E" << QStringList{"E"};
        // X and Y name each other as parent and so hang under no root; they are not part of A's
        // branch.
        QTest::newRow("the root") << "A" << QStringList{"A", "B", "C", "S", "D", "E", "F", "G"};
        // X leads to Y and Y back to X, which must not be copied a second time.
        QTest::newRow("a circle stops") << "X" << QStringList{"X", "Y"};
        QTest::newRow("codes are exact") << "b" << QStringList{};
        QTest::newRow("no such unit") << "Q" << QStringList{};
    }
    void aBranchIsItsUnitAndEverythingUnderIt() {
        QFETCH(QString, code);
        QFETCH(QStringList, codes);
        const Row rows[] = {
            {"A", 1, "", "00"},  {"B", 2, "A", "00"}, {"C", 2, "A", "00"}, {"S", 3, "B", "01"},
            {"D", 3, "B", "00"}, {"E", 3, "B", "00"}, {"F", 3, "C", "00"}, {"G", 5, "D", "00"},
            {"X", 7, "Y", "00"}, {"Y", 8, "X", "00"},
        };
        TDataControl feed;
        feed.SetRootCode(QStringLiteral("A"));
        for (const Row& row : rows) {
            AddUnit(feed, QLatin1String(row.code), row.level, QLatin1String(row.high),
                    QLatin1String(row.type));
        }
        TDataControl branch;
        const bool found = CopyBranch(feed, code, branch);
        QCOMPARE(found, !codes.isEmpty());
        // For an unknown code the list is empty, so this also checks that a failed copy leaves no
        // units in the branch.
        QCOMPARE(Codes(branch), codes);
        if (!found) {
            return;
        }
        // The branch's unit is the root, on level 1; the levels under it
        // keep their distances.
        QCOMPARE(branch.RootCode(), code);
        QCOMPARE(branch.NodeRef(0).HighCode, QString());
        QCOMPARE(branch.NodeRef(0).Level, 1.0);
        // For B on level 2 the shift is 1: D goes from 3 to 2 and G from 5 to 4, still two levels
        // apart.
        const double shift = feed.NodeRef(static_cast<int>(Codes(feed).indexOf(code))).Level - 1.0;
        // Starts at 1 because the first unit is the one whose parent code was cleared.
        for (int i = 1; i < branch.NodeCount(); ++i) {
            const int at = static_cast<int>(Codes(feed).indexOf(branch.NodeRef(i).Code));
            QCOMPARE(branch.NodeRef(i).Level, feed.NodeRef(at).Level - shift);
            QCOMPARE(branch.NodeRef(i).HighCode, feed.NodeRef(at).HighCode);
            QCOMPARE(branch.NodeRef(i).DataInfo->SideBox(), feed.NodeRef(at).DataInfo->SideBox());
        }
        // And it builds into a chart of exactly these boxes.
        TOrgChart chart;
        chart.BuildChart(&branch, true);
        QCOMPARE(static_cast<int>(AllBoxes(chart).size()), codes.size());
    }
};

VELORIN_TEST_MAIN(TestBranchFeed)
#include "test_branch_feed.moc"
