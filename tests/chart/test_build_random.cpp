/*
 * Puts awkward feeds through CheckBuild, which asks for what must hold whatever the feed looks
 * like: no unit drawn twice, parent links that end, joined connectors at every zoom, the same
 * chart after a rebuild and an empty layer after clearing. Some feeds are written out by hand, and
 * the others come from a seeded generator and share one chart.
 */
#include "chart/awkward_feeds.h"
#include "chart/build_fixtures.h"
#include "support/connector_joins.h"
#include "support/testenv.h"
#include <velorin/chart/layout_dump.h>

#include <QApplication>
#include <QTest>

#include <cstdint>
#include <set>

using namespace velorin;

using namespace fixtures;

namespace {

// Follows parent links; false when they run in a circle.
bool ParentChainsEnd(const TOrgChart& chart) {
    // A chain that ends can visit each box once at most, so taking more steps than there are boxes
    // proves a circle.
    const std::vector<TOrgBase*> boxes = AllBoxes(chart);
    for (const TOrgBase* box : boxes) {
        size_t steps = 0;
        for (const TOrgBase* a = box; a; a = a->ParentBox()) {
            if (++steps > boxes.size()) {
                return false;
            }
        }
    }
    return true;
}

// A failed QVERIFY or QCOMPARE only leaves this function, so a caller with more to do must ask
// QTest::currentTestFailed(). The chart may still hold an earlier feed on entry and is empty after
// a full pass.
void CheckBuild(TOrgChart& chart, const TDataControl& feed) {
    chart.BuildChart(&feed, true);
    const QByteArray first = LayoutDumpJson(chart);
    const int elements = chart.ElementCount();

    const std::vector<TOrgBase*> boxes = AllBoxes(chart);
    // Fewer boxes than units is allowed, since the build may leave units out; more would mean a
    // unit was drawn twice.
    QVERIFY(int(boxes.size()) <= feed.NodeCount());
    std::set<const TOrgBase*> registered;
    for (const auto& e : chart.Boxes().MainList()) {
        // A box registered twice would make insert() report false here.
        QVERIFY(registered.insert(e.second).second);
        QVERIFY(!e.second->DataInfo().SideBox());
    }
    QVERIFY(ParentChainsEnd(chart));

    // Every connector is one joined drawing, as built and at every zoom of
    // the chooser; the zoom then goes back to 100 % as built.
    QStringList faults;
    // Zero stands for the chart as built, before SetZoom has been called at all.
    for (const int zoom : {0, 20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200}) {
        if (zoom > 0) {
            chart.SetZoom(zoom);
        }
        const QByteArray dump = zoom > 0 ? LayoutDumpJson(chart) : first;
        const QStringList found = connector_joins::Faults(dump);
        // The first dump that falls apart is left for a look.
        if (!found.isEmpty() && faults.isEmpty()) {
            QFile out(testenv::artifactDir() + QStringLiteral("/random_feed_faults.json"));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(dump);
            }
        }
        for (const QString& f : found) {
            faults << (zoom > 0 ? QStringLiteral("%1 %: %2").arg(zoom).arg(f) : f);
        }
    }
    // Shows the first eight faults only, to keep the message readable.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 8).join(QLatin1Char('\n'))));
    chart.SetZoom(100);

    chart.BuildChart(&feed, true);
    // The second build starts from a chart that was zoomed through the whole list, and must still
    // give the first dump to the byte.
    QCOMPARE(LayoutDumpJson(chart), first);
    QCOMPARE(chart.ElementCount(), elements);

    // Every box and segment belongs to the chart: clearing it and its
    // labels leaves nothing on the layer.
    chart.ClearChart();
    chart.TextsInfo().Clear();
    QCOMPARE(chart.ElementCount(), 0);
}

} // namespace

class TestBuildRandom : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void awkwardFeeds_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("parents");
        QTest::addColumn<QList<double>>("levels");
        // Each unit names the next as its parent and D names A, so the feed has no unit without a
        // parent.
        QTest::newRow("ring") << QStringList{"A", "B", "C", "D"} << QStringList{"B", "C", "D", "A"}
                              << QList<double>{1, 2, 3, 4};
        QTest::newRow("ring on one level")
            << QStringList{"A", "B", "C"} << QStringList{"C", "A", "B"} << QList<double>{1, 1, 1};
        QTest::newRow("own parents")
            << QStringList{"A", "B"} << QStringList{"A", "B"} << QList<double>{1, 2};
        // Four units share one code, and the last one names a parent that is not in the feed.
        QTest::newRow("one code") << QStringList{"A", "A", "A", "A"}
                                  << QStringList{"", "A", "A", "X"} << QList<double>{1, 2, 2, 3};
        QTest::newRow("case only")
            << QStringList{"a1", "A1", "b1", "B1"} << QStringList{"", "a1", "A1", "a1"}
            << QList<double>{1, 2, 3, 3};
        // Blanks in a code become zeros in the list keys, so "A 1" and "A01" give the same key
        // text although the codes differ.
        QTest::newRow("blanks") << QStringList{"A 1", "A01", " A1", "B 1"}
                                << QStringList{"", "A 1", "A01", "A 1 "}
                                << QList<double>{1, 2, 2, 3};
        // C is a child of B but lies far above it, at -12.5 against -1, and on half a level.
        QTest::newRow("negative levels") << QStringList{"A", "B", "C"} << QStringList{"", "A", "B"}
                                         << QList<double>{-2, -1, -12.5};
    }
    void awkwardFeeds() {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, parents);
        QFETCH(QList<double>, levels);
        TDataControl feed;
        for (int i = 0; i < codes.size(); ++i) {
            AddUnit(feed, codes[i], levels[i], parents[i]);
        }
        TOrgChart chart;
        chart.SetupPageArea();
        CheckBuild(chart, feed);
    }

    // One chart takes feed after feed, as a window rebuilds its chart.
    void randomFeeds() {
        TOrgChart chart;
        chart.SetupPageArea();
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            TDataControl feed;
            FeedGenerator(seed).Fill(feed);
            CheckBuild(chart, feed);
            // Stops at the first bad feed and names its seed, so that this one feed can be built
            // again by itself.
            if (QTest::currentTestFailed()) {
                qWarning("feed of seed %u", seed);
                return;
            }
        }
    }
};

VELORIN_TEST_MAIN(TestBuildRandom)
#include "test_build_random.moc"
