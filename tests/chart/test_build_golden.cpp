/*
 * Compares JSON layout dumps byte for byte with stored goldens through MatchesGolden. The
 * generators start from fixed seeds, so a difference points to the layout or to a generator. After
 * an intended change the goldens have to be written again with VELORIN_UPDATE_GOLDENS=1.
 */
#include "chart/awkward_feeds.h"
#include "chart/build_fixtures.h"
#include "org_generator.h"
#include "support/testenv.h"
#include <velorin/chart/layout_dump.h>

#include <QApplication>
#include <QTest>

using namespace velorin;

using namespace fixtures;

// Whole layouts of generated organisations and of awkward feeds, kept as
// golden dumps: any change to how the build places boxes and segments shows.
class TestBuildGolden : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void generated_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<uint>("seed");
        QTest::newRow("300 units") << 300 << 7u;
        QTest::newRow("1000 units") << 1000 << 11u;
    }
    void generated() {
        QFETCH(int, units);
        QFETCH(uint, seed);
        TDataControl feed;
        OrgGenerator generator(seed);
        generator.Fill(feed, units);
        // The golden's name carries the number of units, so the generator must have made exactly
        // that many.
        QCOMPARE(feed.NodeCount(), units);
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(2);
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        QVERIFY(MatchesGolden(QStringLiteral("layout_generated_%1.json").arg(units),
                              LayoutDumpJson(chart)));
    }

    void awkward() {
        QByteArray dumps;
        // All forty feeds go through this one chart, and their dumps are joined in seed order.
        // Anything a build leaves behind for the next one can therefore change the golden too.
        TOrgChart chart;
        chart.SetupPageArea();
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            TDataControl feed;
            FeedGenerator(seed).Fill(feed);
            chart.BuildChart(&feed, true);
            dumps += LayoutDumpJson(chart);
        }
        QVERIFY(MatchesGolden(QStringLiteral("layout_awkward.json"), dumps));
    }
};

VELORIN_TEST_MAIN(TestBuildGolden)
#include "test_build_golden.moc"
