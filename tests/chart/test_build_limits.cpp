/*
 * Takes the chart build to its limits: a chain of 20000 units, levels that must be refused and
 * levels exactly at the bounds. Helpers turn a depth or a list of units into a feed, which is
 * built into a chart. Refused feeds must raise LevelRangeError and leave no box behind, while
 * accepted ones must keep their boxes on the page grid even at 200 % zoom.
 */
#include "chart/build_fixtures.h"
#include "support/testenv.h"
#include <velorin/chart/level_bounds.h>
#include <velorin/print/preview_printer.h>

#include <QApplication>
#include <QHash>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace velorin;

using namespace fixtures;

namespace {

// Pads to six digits, so 12 gives "C000012" and the codes sort in chain order.
QString ChainCode(int i) {
    return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A chain in which every unit is the only child of the one before.
std::unique_ptr<TDataControl> Chain(int depth) {
    auto feed = std::make_unique<TDataControl>();
    feed->SetRootCode(ChainCode(0));
    for (int i = 0; i < depth; ++i) {
        // Unit i stands on level i + 1 and only the first has no parent, so no level is skipped.
        AddUnit(*feed, ChainCode(i), i + 1, i == 0 ? QString() : ChainCode(i - 1));
    }
    return feed;
}

// One pass over the registered boxes makes each later lookup cheap. BoxOf scans the whole layer at
// every call, which would be far too slow for 20000 lookups. Side boxes are not in the map.
QHash<QString, const TOrgBase*> BoxesByCode(const TOrgChart& chart) {
    QHash<QString, const TOrgBase*> byCode;
    for (const auto& entry : chart.Boxes().MainList()) {
        byCode.insert(entry.second->DataInfo().GetCode(), entry.second);
    }
    return byCode;
}

// There is no type here, so AddUnit's default applies and every unit gets an ordinary box.
struct Unit {
    QString code;
    double level;
    QString high;
};
using Units = QList<Unit>;

std::unique_ptr<TDataControl> Feed(const Units& units) {
    auto feed = std::make_unique<TDataControl>();
    // The first unit's code becomes the root code, so the list must not be empty.
    feed->SetRootCode(units.first().code);
    for (const Unit& u : units) {
        AddUnit(*feed, u.code, u.level, u.high);
    }
    return feed;
}

} // namespace

// Lets a list of units be a column of test data; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Units)

class TestBuildLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every unit of a long chain hangs 25 pixels below its parent, centred
    // under it; the page grid reaches down to the last one.
    void deepChain() {
        // At this depth a walk that calls itself once per generation is in danger of running out
        // of stack.
        constexpr int kDepth = 20000;
        const auto feed = Chain(kDepth);
        TOrgChart chart;
        chart.SetupPageArea();
        chart.BuildChart(feed.get(), true);

        QCOMPARE(chart.Boxes().MainCount(), kDepth);
        // Every unit but the last is a parent, and each parent has one group.
        QCOMPARE(chart.LineGroups().GroupCount(), kDepth - 1);
        const QHash<QString, const TOrgBase*> byCode = BoxesByCode(chart);
        const TOrgBase* parent = byCode.value(ChainCode(0));
        QVERIFY(parent);
        for (int i = 1; i < kDepth; ++i) {
            const TOrgBase* box = byCode.value(ChainCode(i));
            QVERIFY(box);
            QCOMPARE(box->ParentBox(), parent);
            QCOMPARE(box->Top(), Bottom(parent) + 25);
            // The halves are rounded down one by one: widths 80 and 61 give 40 - 30 = 10, while
            // half of the difference, 19 / 2, would give 9.
            QCOMPARE(box->Left(), parent->Left() + parent->Width() / 2 - box->Width() / 2);
            parent = box;
        }
        const int pageHeight = chart.Metrics().pageHeightPx;
        const int gridBottom = chart.PanelOffsetY() + pageHeight * chart.PageControl().RowPages();
        QVERIFY(Bottom(parent) <= gridBottom);
        // `parent` is now the last box. It has to end within the last row of pages, so the grid
        // has no empty row below it.
        QVERIFY(Bottom(parent) > gridBottom - pageHeight);

        // Zooming walks the same chain again.
        chart.SetZoom(50);
        chart.ArrangePages();
        QVERIFY(byCode.value(ChainCode(kDepth - 1))->Top() >
                Bottom(byCode.value(ChainCode(kDepth - 2))));
    }

    // Levels a chart cannot lay out are refused before any box is made,
    // with a message that names the unit (both units, for a gap) and the bound.
    void absurdLevelsRefused_data() {
        QTest::addColumn<Units>("units");
        // Texts the message must contain, compared without regard to case.
        QTest::addColumn<QStringList>("named");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("child far below") << Units{{"A", 1, ""}, {"B", 100000000, "A"}}
                                         << QStringList{"\"B\"", "100000000", "1000000"};
        QTest::newRow("child far above") << Units{{"A", 1, ""}, {"B", -100000000, "A"}}
                                         << QStringList{"\"B\"", "-100000000", "-1000000 to"};
        QTest::newRow("root far out")
            << Units{{"A", 10000000, ""}} << QStringList{"\"A\"", "10000000"};
        QTest::newRow("infinite") << Units{{"A", 1, ""}, {"B", inf, "A"}}
                                  << QStringList{"\"B\"", "inf"};
        // NaN is neither above nor below any bound, so plain range comparisons alone would not
        // catch it.
        QTest::newRow("not a number")
            << Units{{"A", 1, ""}, {"B", nan, "A"}} << QStringList{"\"B\"", "nan"};
        // From B to C it is 1003 - 2 = 1001 levels, one more than allowed; the steps A to B and C
        // to D are fine.
        QTest::newRow("gap")
            << Units{{"A", 1, ""}, {"B", 2, "A"}, {"C", 1003, "B"}, {"D", 1004, "C"}}
            << QStringList{"unit \"B\" (level 2)", "unit \"C\" (level 1003)", "1000 levels"};
        // 5000 is well within the range of levels, but a first unit that far from level 0 is too
        // wide a gap as well.
        QTest::newRow("far from level 0")
            << Units{{"A", 5000, ""}} << QStringList{"level 0", "unit \"A\" (level 5000)"};
    }
    void absurdLevelsRefused() {
        QFETCH(Units, units);
        QFETCH(QStringList, named);
        const auto feed = Feed(units);
        TOrgChart chart;
        chart.SetupPageArea();
        // Stays empty when nothing is thrown, and the first text looked for then fails the test.
        QString message;
        try {
            chart.BuildChart(feed.get(), true);
        } catch (const LevelRangeError& e) {
            message = e.Message();
        }
        for (const QString& part : named) {
            QVERIFY2(message.contains(part, Qt::CaseInsensitive), qPrintable(message));
        }
        QCOMPARE(chart.Boxes().MainCount(), 0);
        // Counts the boxes on the layer as well, since a box can stand there without being
        // registered.
        QCOMPARE(AllBoxes(chart).size(), size_t(0));
    }

    // Levels at the bounds are laid out, and nothing overflows on the way
    // from the build to printer pixels at the largest zoom.
    void levelsAtTheBounds_data() {
        QTest::addColumn<Units>("units");
        // Both steps, 1 to 1001 and 1001 to 2001, are exactly 1000 levels. B has no parent, so the
        // gap is a matter of levels and not of links.
        QTest::newRow("gap") << Units{{"A", 1, ""}, {"B", 1001, ""}, {"C", 2001, "B"}};
        QTest::newRow("far from level 0") << Units{{"A", 1000, ""}};
        QTest::newRow("below level 0")
            << Units{{"A", -1000, ""}, {"B", -999, "A"}, {"C", -1000, ""}};
        Units ladder;
        // L0 to L1000 make 1001 units, each 1000 levels below the one before, ending on level
        // 1000000.
        for (int i = 0; i <= 1000; ++i) {
            ladder.push_back({QStringLiteral("L%1").arg(i), i * 1000.0,
                              i == 0 ? QString() : QStringLiteral("L%1").arg(i - 1)});
        }
        QTest::newRow("ladder to the largest level") << ladder;
    }
    void levelsAtTheBounds() {
        QFETCH(Units, units);
        const auto feed = Feed(units);
        TOrgChart chart;
        chart.SetupPageArea();
        chart.BuildChart(feed.get(), true);
        QCOMPARE(chart.Boxes().MainCount(), int(units.size()));
        chart.SetZoom(200);
        chart.ArrangePages();
        chart.RenderPages();
        QCOMPARE(int(chart.PagePictures().size()),
                 chart.PageControl().ColPages() * chart.PageControl().RowPages());
        // Every box stands on the page grid, so every one is printed.
        const QRect grid(chart.PanelOffsetX(), chart.PanelOffsetY(),
                         chart.Metrics().pageWidthPx * chart.PageControl().ColPages(),
                         chart.Metrics().pageHeightPx * chart.PageControl().RowPages());
        for (const TOrgBase* box : AllBoxes(chart)) {
            QVERIFY2(grid.contains(box->BoundsRect()), qPrintable(box->DataInfo().GetCode()));
        }
    }
};

VELORIN_TEST_MAIN(TestBuildLimits)
#include "test_build_limits.moc"
