/*
 * Checks the chart build from its rounding and key helpers up to finished charts. The layout tests
 * fill a small feed, call BuildChart and compare positions, parents and line groups with values
 * worked out from the grid: 25 pixels per level and 16 between neighbours in a row. Others follow
 * the busy panel, throw from the drawing callback in the middle of a build, or build again to see
 * that nothing is left over.
 */
#include "chart/build_fixtures.h"
#include "support/connector_joins.h"
#include "support/testenv.h"
#include <velorin/chart/layout_dump.h>
#include <velorin/chart/org_record.h>
#include <velorin/chart/rounding.h>

#include <QApplication>
#include <QLocale>
#include <QTest>

#include <algorithm>
#include <stdexcept>

using namespace velorin;

using namespace fixtures;

namespace {

// Records what the chart asks of its view.
class RecordingView : public ChartView {
public:
    // Holds a reference and reads the chart at each call, so the chart has to outlive the view.
    explicit RecordingView(TOrgChart& chart) : chart_(chart) {}
    struct Busy {
        bool visible;
        bool front;
    };
    std::vector<Busy> busy;
    int repaints = 0;
    void ScrollToOrigin() override {}
    void PageAreaChanged() override {}
    // Stores both flags as they are at the moment of the call, so a test can look at the first and
    // the last state of a build.
    void BusyChanged() override { busy.push_back({chart_.BusyVisible(), chart_.BusyInFront()}); }
    void RepaintPagePanel() override { ++repaints; }
    void BackgroundChanged() override {}

private:
    TOrgChart& chart_;
};

// Lists the main items in list order; side items are left out.
std::vector<QString> MainCodes(const TOrgList& list) {
    std::vector<QString> codes;
    for (const auto& e : list.MainList()) {
        codes.push_back(e.second->DataInfo().GetCode());
    }
    return codes;
}

// The pixel row of a level, four level steps below the chart's origin: level 1 gives (1 + 4) x 25
// = 125 and level 3 gives 175.
int LevelRow(const TOrgChart& chart, double level) {
    return RoundUpAbove04((level + 4) * 25) + chart.ChartOriginY();
}

} // namespace

class TestChartBuild : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void levelKeys_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("key");
        QTest::newRow("1") << 1.0 << "00000001.0";
        QTest::newRow("12") << 12.0 << "00000012.0";
        QTest::newRow("0") << 0.0 << "00000000.0";
        QTest::newRow("2.5") << 2.5 << "00000002.5";
        // The zeros go in front of the minus sign, so reading the key back takes more than a plain
        // number conversion.
        QTest::newRow("negative") << -1.0 << "000000-1.0";
        // Ten characters is the least width, not the largest: a longer number is kept whole.
        QTest::newRow("wide") << 123456789.0 << "123456789.0";
    }
    void levelKeys() {
        QFETCH(double, level);
        QFETCH(QString, key);
        // The level with one decimal, filled up with zeros on the left to ten characters.
        QCOMPARE(LevelKey(level), key);
        double back = 0;
        QVERIFY(ParseLevelKey(key, back));
        QCOMPARE(back, level);
    }

    void listKeys() {
        QCOMPARE(ByLevelKey(2, QStringLiteral("A0000")), QStringLiteral("00000002.0;A0000"));
        // The blank inside the code becomes a zero in the key, so "A 1" and "A01" cannot be told
        // apart by key.
        QCOMPARE(ByLevelKey(3, QStringLiteral("A 1")), QStringLiteral("00000003.0;A01"));
        // Blanks at the ends are turned into zeros too and not trimmed: five characters go in and
        // five come out.
        QCOMPARE(CodeKeyText(QStringLiteral(" A 1 ")), QStringLiteral("0A010"));
        // Trimming takes blanks, tabs and line ends off both ends but leaves the blank inside the
        // code.
        QCOMPARE(TrimCode(QStringLiteral(" \t A 1\r\n")), QStringLiteral("A 1"));
    }

    void levelKeysUseTheLocaleSeparator() {
        // A default-constructed QLocale is a copy of the current default, kept here to be put
        // back.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString key = LevelKey(1234.5);
        const QString byLevel = ByLevelKey(1, QStringLiteral("A0000"));
        double back = 0;
        const bool parsed = ParseLevelKey(key, back);
        // Put back before the first check, because a failing QCOMPARE returns at once and would
        // leave the German locale to the tests that follow. The keys are therefore made and parsed
        // above and compared only afterwards.
        QLocale::setDefault(saved);
        // The locale changes the decimal separator but adds no separator for thousands.
        QCOMPARE(key, QStringLiteral("00001234,5"));
        QCOMPARE(byLevel, QStringLiteral("00000001,0;A0000"));
        QVERIFY(parsed);
        QCOMPARE(back, 1234.5);
    }

    void levelsWithoutOneDecimal() {
        // A level that one decimal cannot hold never equals its key read back.
        double back = 0;
        QVERIFY(ParseLevelKey(LevelKey(1.25), back));
        // With one decimal the key can only hold 1.2 or 1.3.
        QVERIFY(back != 1.25);
        // A key text is made even for NaN and infinity; it is the parsing that refuses them.
        QVERIFY(!ParseLevelKey(LevelKey(qQNaN()), back));
        QVERIFY(!ParseLevelKey(LevelKey(qInf()), back));
    }

    void roundUpAbove04_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("result");
        // 0.4 goes up while 2.4 does not: in doubles 2.4 - 2 is slightly less than 0.4, so the two
        // land on different sides of the limit.
        QTest::newRow("0.4") << 0.4 << 1;
        QTest::newRow("2.4") << 2.4 << 2;
        QTest::newRow("2.41") << 2.41 << 3;
        QTest::newRow("2.5") << 2.5 << 3;
        // Cutting off towards zero gives -2, and the rest of -0.7 is not above the limit. Rounding
        // down or to the nearest would give -3.
        QTest::newRow("-2.7") << -2.7 << -2;
    }
    void roundUpAbove04() {
        QFETCH(double, value);
        QFETCH(int, result);
        QCOMPARE(RoundUpAbove04(value), result);
    }

    void gridPoint() {
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(2);
        chart.SetupPageArea();
        // The panel offset of 3015 plus one page width of 1090, because the chart begins on the
        // second column of pages.
        QCOMPARE(chart.ChartOriginX(), 4105);
        // One step is 16 pixels across and 25 down: 40 x 16 = 640 and 4 x 25 = 100.
        QCOMPARE(chart.GridPoint(40, 4), QPoint(4105 + 640, 3015 + 100));
        // Level 1.25 gives 5.25 x 25 = 131.25, and the fraction is too small to round up, so the
        // row is 131.
        QCOMPARE(chart.GridPoint(20, 1.25 + 4), QPoint(4105 + 320, 3015 + 131));
    }

    void emptyFeed() {
        TOrgChart chart;
        chart.SetupPageArea();
        RecordingView view(chart);
        chart.SetView(&view);
        // Three columns and 50 % are set beforehand to tell what a build resets from what it
        // leaves: with no boxes the zoom goes back to 100 % and the page columns stay.
        chart.PageControl().SetColPages(3);
        chart.ZoomPercent = 50;
        chart.ZoomScale = 0.5;
        TDataControl feed;
        chart.BuildChart(&feed, true);
        QCOMPARE(chart.Boxes().MainCount(), 0);
        QCOMPARE(chart.LineGroups().GroupCount(), 0);
        QCOMPARE(chart.ZoomPercent, 100);
        QCOMPARE(chart.ZoomScale, 1.0);
        QCOMPARE(chart.PageControl().ColPages(), 3);
        QVERIFY(!chart.BusyVisible());
        QVERIFY(!chart.BusyInFront());
        // No feed at all is accepted as well and gives the same empty chart.
        chart.BuildChart(nullptr, false);
        QCOMPARE(chart.ElementCount(), 0);
        QCOMPARE(chart.PageControl().ColPages(), 3);
    }

    void busyPanelCoversTheBuild() {
        TOrgChart chart;
        chart.SetupPageArea();
        RecordingView view(chart);
        chart.SetView(&view);
        TDataControl feed;
        AddUnit(feed, QStringLiteral("A0000"), 1, QString());
        chart.BuildChart(&feed, true);
        // The number of changes is left open. Only the ends are fixed: the panel is up and in
        // front at the first change, and gone at the last.
        QVERIFY(view.busy.size() >= 2);
        QVERIFY(view.busy.front().visible);
        QVERIFY(view.busy.front().front);
        QVERIFY(!view.busy.back().visible);
        QVERIFY(!view.busy.back().front);
        QVERIFY(view.repaints > 0);
        // The build holds back updates while it works and has to release them before it returns.
        QVERIFY(!chart.UpdatesSuspended());
    }

    void singleNode_data() {
        QTest::addColumn<int>("beginColPage");
        QTest::addColumn<double>("level");
        QTest::newRow("first column") << 1 << 1.0;
        QTest::newRow("second column") << 2 << 1.0;
        QTest::newRow("level 3") << 1 << 3.0;
    }
    void singleNode() {
        QFETCH(int, beginColPage);
        QFETCH(double, level);
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(beginColPage);
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("A0000"), level, QString());
        chart.BuildChart(&feed, true);
        QCOMPARE(chart.Boxes().MainCount(), 1);
        const TOrgBase* box = chart.Boxes().MainItem(0);
        // A unit without children stands at 640 + 16, one gap further right than a unit with a row
        // under it, which stands at 640.
        QCOMPARE(box->BaseLeft, chart.ChartOriginX() + 656);
        QCOMPARE(box->BaseTop, LevelRow(chart, level));
        QCOMPARE(chart.LineGroups().GroupCount(), 0);
    }

    void rootWithThreeChildren() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        // The children are added out of order, one of them even before its parent; the row must
        // still come out in code order.
        AddUnit(feed, QStringLiteral("B0003"), 2, QStringLiteral("A0000"));
        AddUnit(feed, QStringLiteral("A0000"), 1, QString());
        AddUnit(feed, QStringLiteral("B0001"), 2, QStringLiteral("A0000"));
        AddUnit(feed, QStringLiteral("B0002"), 2, QStringLiteral("A0000"));
        chart.BuildChart(&feed, true);

        const TOrgBase* root = BoxOf(chart, QStringLiteral("A0000"));
        QVERIFY(root);
        QCOMPARE(root->BaseLeft, chart.ChartOriginX() + 640);
        QCOMPARE(root->BaseTop, LevelRow(chart, 1));
        const TOrgBase* c[3] = {BoxOf(chart, QStringLiteral("B0001")),
                                BoxOf(chart, QStringLiteral("B0002")),
                                BoxOf(chart, QStringLiteral("B0003"))};
        // Three boxes and the two gaps of 16 pixels between them.
        const int rowWidth = c[0]->Width() + c[1]->Width() + c[2]->Width() + 32;
        // The row is centred under the root, with both halves rounded down separately.
        QCOMPARE(c[0]->Left(), root->Left() + root->Width() / 2 - rowWidth / 2);
        for (const TOrgBase* child : c) {
            // A child's top follows from its parent's bottom edge and not from the row of its
            // level.
            QCOMPARE(child->Top(), Bottom(root) + 25);
            QCOMPARE(child->ParentBox(), root);
        }
        QCOMPARE(c[1]->Left(), Right(c[0]) + 16);
        QCOMPARE(c[2]->Left(), Right(c[1]) + 16);

        QCOMPARE(chart.LineGroups().GroupCount(), 1);
        std::vector<QString> members = MainCodes(chart.LineGroups().GroupAt(0)->Members());
        // The parent always leads its group. The order of the children in the group is not part of
        // the check, so the codes are sorted before they are compared.
        QCOMPARE(members.front(), QStringLiteral("A0000"));
        std::sort(members.begin(), members.end());
        QCOMPARE(members, (std::vector<QString>{"A0000", "B0001", "B0002", "B0003"}));
        QCOMPARE(MainCodes(chart.Boxes()).size(), size_t(4));
    }

    void sideBoxes() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("A0000"), 1, QString());
        AddUnit(feed, QStringLiteral("B0001"), 2, QStringLiteral("A0000"));
        AddUnit(feed, QStringLiteral("S0001"), 2, QStringLiteral("A0000"), QStringLiteral("01"));
        AddUnit(feed, QStringLiteral("S0002"), 2, QStringLiteral("ZZZZZ"), QStringLiteral("01"));
        chart.BuildChart(&feed, true);

        const TOrgBase* root = chart.Boxes().FindBox(QStringLiteral("A0000"));
        QVERIFY(root);
        QCOMPARE(root->Children().SideCount(), 1);
        const TOrgBase* side = root->Children().SideItem(0);
        QCOMPARE(side->DataInfo().GetCode(), QStringLiteral("S0001"));
        QCOMPARE(side->ParentBox(), root);
        // The chart's registry holds main boxes only; a side box is reached through the children
        // of its parent.
        QVERIFY(!chart.Boxes().FindBox(QStringLiteral("S0001")));
        // A side unit whose parent is not in the feed gets no box at all.
        QVERIFY(!BoxOf(chart, QStringLiteral("S0002")));
        // Three boxes for four units: A0000, B0001 and S0001.
        QCOMPARE(int(AllBoxes(chart).size()), 3);
    }

    void twoRootsWithWideRows() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        for (const char* root : {"A", "B"}) {
            const QString r = QString::fromLatin1(root);
            AddWideUnit(feed, r, 1, QString());
            for (int i = 1; i <= 3; ++i) {
                AddWideUnit(feed, r + QString::number(i), 2, r);
            }
        }
        chart.BuildChart(&feed, true);
        const int ox = chart.ChartOriginX();
        const TOrgBase* a = BoxOf(chart, QStringLiteral("A"));
        const TOrgBase* b = BoxOf(chart, QStringLiteral("B"));
        const TOrgBase* a3 = BoxOf(chart, QStringLiteral("A3"));
        const TOrgBase* b1 = BoxOf(chart, QStringLiteral("B1"));
        // Where A's row ended before B's row pushed it: B stands right there.
        auto rowWidth = [&](const char* r) {
            // Two gaps of 16 pixels, to which the widths of the three boxes are added.
            int w = 32;
            for (int i = 1; i <= 3; ++i) {
                w += BoxOf(chart, QString::fromLatin1(r) + QString::number(i))->Width();
            }
            return w;
        };
        // Worked out from 640, where A stood at first, because A's present position already
        // includes the move to the left.
        const int aRowLeft = ox + 640 + a->Width() / 2 - rowWidth("A") / 2;
        const int aRowRight = aRowLeft + rowWidth("A");
        QVERIFY(aRowRight > ox + 640 + 80);
        QCOMPARE(b->BaseLeft, aRowRight);
        // B's row reaches into A's row, so A and its row move left until
        // 16 pixels separate the two rows.
        QCOMPARE(b1->BaseLeft, b->BaseLeft + b->Width() / 2 - rowWidth("B") / 2);
        QCOMPARE(a3->BaseLeft + a3->Width() + 16, b1->BaseLeft);
        // How far A's row has moved, measured at its right end. With boxes 128 wide a row takes
        // 416: A's row first ends at 640 + 64 - 208 + 416 = 912, where B is put. B's row then
        // starts at 912 + 64 - 208 = 768, so A's row has to end at 752, a shift of 160.
        const int shift = aRowRight - (a3->BaseLeft + a3->Width());
        QVERIFY(shift > 0);
        // The root moves by the same distance as its row, which keeps the row centred under it.
        QCOMPARE(a->BaseLeft, ox + 640 - shift);
        QCOMPARE(a->BaseTop, b->BaseTop);
    }

    void nodeAboveItsParentsLevel() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("P"), 2, QString());
        // X names P as its parent but lies one level above it.
        AddUnit(feed, QStringLiteral("X"), 1, QStringLiteral("P"));
        AddUnit(feed, QStringLiteral("Y"), 3, QStringLiteral("P"));
        chart.BuildChart(&feed, true);
        const TOrgBase* p = BoxOf(chart, QStringLiteral("P"));
        const TOrgBase* x = BoxOf(chart, QStringLiteral("X"));
        const TOrgBase* y = BoxOf(chart, QStringLiteral("Y"));
        // X takes the row of its own level, since it cannot hang below P. It also gets no parent
        // link and no place in P's group, so no connector is drawn up to it.
        QCOMPARE(x->BaseTop, LevelRow(chart, 1));
        QVERIFY(!x->ParentBox());
        QCOMPARE(y->ParentBox(), p);
        QCOMPARE(chart.LineGroups().GroupCount(), 1);
        const TOrgList& members = chart.LineGroups().GroupAt(0)->Members();
        QVERIFY(!members.FindBox(QStringLiteral("X")));
        QVERIFY(members.FindBox(QStringLiteral("Y")));
    }

    void levelWithoutOneDecimal() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("R"), 1, QString());
        // K and Z share a level that its one-decimal key does not give back. K still gets a box
        // through its parent R, while Z has no parent to be reached from and gets none.
        AddUnit(feed, QStringLiteral("K"), 1.25, QStringLiteral("R"));
        AddUnit(feed, QStringLiteral("Z"), 1.25, QString());
        chart.BuildChart(&feed, true);
        const TOrgBase* k = BoxOf(chart, QStringLiteral("K"));
        QVERIFY(k);
        QCOMPARE(k->ParentBox(), BoxOf(chart, QStringLiteral("R")));
        QVERIFY(!BoxOf(chart, QStringLiteral("Z")));
    }

    void parentWithOnlySideChildren() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("P"), 1, QString());
        AddUnit(feed, QStringLiteral("P1"), 2, QStringLiteral("P"), QStringLiteral("01"));
        AddUnit(feed, QStringLiteral("Q"), 1, QString());
        chart.BuildChart(&feed, true);
        // A staff unit counts as a child here: P stands at 640 like any unit with children, not at
        // 656 like one without.
        QCOMPARE(BoxOf(chart, QStringLiteral("P"))->BaseLeft, chart.ChartOriginX() + 640);
        // The empty row moves neither the next x nor the right edge.
        QCOMPARE(BoxOf(chart, QStringLiteral("Q"))->BaseLeft, chart.ChartOriginX() + 656);
    }

    void showAllOff() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        feed.ShowAll = false;
        feed.SetRootCode(QStringLiteral("A0000"));
        AddUnit(feed, QStringLiteral("A0000"), 1, QString());
        // Differs from the root code in case only, so it must be hidden like the rest: the
        // comparison with the root code is exact.
        AddUnit(feed, QStringLiteral("a0000"), 2, QStringLiteral("A0000"));
        AddUnit(feed, QStringLiteral("B0001"), 2, QStringLiteral("A0000"));
        AddUnit(feed, QStringLiteral("C0001"), 3, QStringLiteral("B0001"));
        chart.BuildChart(&feed, true);
        for (TOrgBase* box : AllBoxes(chart)) {
            // All units get their boxes, but only the root's is visible.
            QCOMPARE(box->Visible(), box->DataInfo().GetCode() == QLatin1String("A0000"));
        }
        for (int g = 0; g < chart.LineGroups().GroupCount(); ++g) {
            // Groups may exist, but with their boxes hidden they must hold no line segments.
            QCOMPARE(chart.LineGroups().GroupAt(g)->LineCount(), 0);
        }
    }

    void codesWithBlanks() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("A 1"), 1, QString());
        // The parent code has blanks around it and must still find "A 1"; the blank inside the
        // code is part of it.
        AddUnit(feed, QStringLiteral("B 1"), 2, QStringLiteral(" A 1 "));
        AddUnit(feed, QStringLiteral("B 2"), 2, QStringLiteral("A 1"));
        AddUnit(feed, QStringLiteral("C 1"), 3, QStringLiteral("B 2"));
        chart.BuildChart(&feed, true);
        const TOrgBase* root = BoxOf(chart, QStringLiteral("A 1"));
        QVERIFY(root);
        QCOMPARE(BoxOf(chart, QStringLiteral("B 1"))->ParentBox(), root);
        QCOMPARE(BoxOf(chart, QStringLiteral("B 2"))->ParentBox(), root);
        QCOMPARE(BoxOf(chart, QStringLiteral("C 1"))->ParentBox(),
                 BoxOf(chart, QStringLiteral("B 2")));
        // One group for "A 1" with its two children and one for "B 2" with "C 1".
        QCOMPARE(chart.LineGroups().GroupCount(), 2);
    }

    // Staff units of staff units: a side box has no column of its own, so
    // the whole chain stands in the column of the nearest ordinary box,
    // each unit drawn and joined to it.
    void staffUnitsOfStaffUnits_data() {
        QTest::addColumn<int>("chain");
        QTest::newRow("two") << 2;
        QTest::newRow("two hundred") << 200;
    }
    void staffUnitsOfStaffUnits() {
        QFETCH(int, chain);
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("R"), 1, QString());
        AddUnit(feed, QStringLiteral("C"), 2, QStringLiteral("R"));
        QString parent = QStringLiteral("R");
        for (int i = 1; i <= chain; ++i) {
            const QString code = QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0'));
            // Each staff unit names the one before as its parent, so only S001 hangs on R
            // directly.
            AddUnit(feed, code, i + 1, parent, QStringLiteral("01"));
            parent = code;
        }
        chart.BuildChart(&feed, true);

        // A stray box is one on the layer that no registered box leads to; here the whole chain is
        // reached from R.
        QCOMPARE(chart.StrayBoxCount(), 0);
        const TOrgBase* root = chart.Boxes().FindBox(QStringLiteral("R"));
        QVERIFY(root);
        const TOrgList& column = root->Children();
        QCOMPARE(column.SideCount(), chain);
        for (int i = 0; i < chain; ++i) {
            const TOrgBase* side = column.SideItem(i);
            // The column keeps the order of the chain from top to bottom.
            QCOMPARE(side->DataInfo().GetCode(),
                     QStringLiteral("S%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            // All side boxes share one left edge, 16 pixels right of the root, and stand 10 pixels
            // apart.
            QCOMPARE(side->Left(), Right(root) + 16);
            if (i > 0) {
                QCOMPARE(side->Top(), Bottom(column.SideItem(i - 1)) + 10);
            }
        }
        const QStringList faults = connector_joins::Faults(LayoutDumpJson(chart));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void strayBoxesBelongToTheChart() {
        // A side unit with children stands on its level row but is never
        // registered; its own side child is in nobody's registered list.
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("S"), 1, QString(), QStringLiteral("01"));
        AddUnit(feed, QStringLiteral("T"), 2, QStringLiteral("S"), QStringLiteral("01"));
        AddUnit(feed, QStringLiteral("U"), 2, QStringLiteral("S"));
        chart.BuildChart(&feed, true);
        QCOMPARE(int(AllBoxes(chart).size()), 3);
        // Only U, the ordinary unit, is registered. S and T are the two strays, which the chart
        // has to free itself.
        QCOMPARE(chart.Boxes().MainCount(), 1);
        QCOMPARE(chart.StrayBoxCount(), 2);
        chart.BuildChart(&feed, true);
        // Strays that outlived the second build would make this six.
        QCOMPARE(int(AllBoxes(chart).size()), 3);
        chart.ClearChart();
        QCOMPARE(chart.ElementCount(), 0);
        QCOMPARE(chart.StrayBoxCount(), 0);
    }

    void labelsAcrossRebuilds() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("A0000"), 1, QString());
        feed.TextsInfo.AddText(10, 20, QStringLiteral("Title"));
        // Three builds show that labels do not pile up and that the panel offset is not added
        // again and again.
        for (int build = 0; build < 3; ++build) {
            chart.BuildChart(&feed, true);
            QCOMPARE(chart.TextsInfo().TextCount(), 1);
            const TOrgLabel* label = chart.TextsInfo().TextAt(0);
            QCOMPARE(label->Left(), chart.PanelOffsetX() + 10);
            QCOMPARE(label->Top(), chart.PanelOffsetY() + 20);
            // The base position is the placed one, with the panel offset already in it.
            QCOMPARE(label->BaseLeft, label->Left());
            QCOMPARE(label->Parent(), &chart);
        }
        // The feed's own label keeps its position, so the chart must have moved a copy.
        QCOMPARE(feed.TextsInfo.TextAt(0)->Left(), 10);
    }

    void failureCleansUp() {
        TOrgChart chart;
        chart.SetupPageArea();
        // Five columns are far more than this feed needs, so finding one column after the failure
        // shows that the pages were fitted.
        chart.PageControl().SetColPages(5);
        TDataControl feed;
        AddUnit(feed, QStringLiteral("R"), 1, QString());
        for (const char* child : {"C1", "C2"}) {
            const QString c = QString::fromLatin1(child);
            AddUnit(feed, c, 2, QStringLiteral("R"));
            AddUnit(feed, c + QStringLiteral("1"), 3, c);
            AddUnit(feed, c + QStringLiteral("2"), 3, c);
        }
        int drawn = 0;
        chart.OnOrgDrawing = [&](TOrgBase*, TOrgBaseDataInfo&) {
            // Throws at the fifth call, when part of the chart is already built.
            if (++drawn == 5) {
                throw std::runtime_error("drawing failed");
            }
        };
        // The exception has to reach the caller; the build tidies up but does not swallow it.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, chart.BuildChart(&feed, true));
        QVERIFY(!chart.BusyVisible());
        QVERIFY(!chart.BusyInFront());
        QVERIFY(!chart.UpdatesSuspended());
        // The boxes made so far stay, and the pages were fitted to them.
        QCOMPARE(chart.Boxes().MainCount(), 3);
        // One box more than is registered: it was on the layer when the build broke off, and
        // ClearChart has to free it as well.
        QCOMPARE(int(AllBoxes(chart).size()), 4);
        QCOMPARE(chart.PageControl().ColPages(), 1);
        chart.ClearChart();
        QCOMPARE(chart.ElementCount(), 0);

        chart.OnOrgDrawing = nullptr;
        chart.BuildChart(&feed, true);
        // R, its two children and their four children: the failed build leaves nothing that
        // hinders a full one.
        QCOMPARE(chart.Boxes().MainCount(), 7);
    }

    void rebuildGivesTheSameChart() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddUnit(feed, QStringLiteral("A0000"), 1, QString());
        for (int i = 0; i < 5; ++i) {
            const QString child = QStringLiteral("B%1").arg(i);
            AddUnit(feed, child, 2, QStringLiteral("A0000"));
            // B0 gets one child and B4 gets five, so the rows differ in width and neighbouring
            // branches have to make room for each other.
            for (int j = 0; j <= i; ++j) {
                AddUnit(feed, child + QString::number(j), 3, child);
            }
        }
        AddUnit(feed, QStringLiteral("S0001"), 2, QStringLiteral("B3"), QStringLiteral("01"));
        chart.BuildChart(&feed, true);
        const QByteArray first = LayoutDumpJson(chart);
        const int elements = chart.ElementCount();
        chart.BuildChart(&feed, true);
        QCOMPARE(LayoutDumpJson(chart), first);
        // Boxes or segments left over from the first build would raise this count.
        QCOMPARE(chart.ElementCount(), elements);
    }
};

VELORIN_TEST_MAIN(TestChartBuild)
#include "test_chart_build.moc"
