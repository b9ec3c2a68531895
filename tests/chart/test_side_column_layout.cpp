/*
 * Compares two ways of placing side columns: SideColumnLayout, which handles the whole chart in
 * one run, and a plain loop over the main boxes. Each test builds two charts from one seed, sends
 * them down different paths and compares their JSON dumps byte by byte. When the run refuses a
 * chart it returns false, and PlaceSideColumns has to reach the loop's result.
 */
#include "chart/build_fixtures.h"
#include "org_generator.h"
#include "support/testenv.h"
#include <velorin/chart/layout_dump.h>
#include <velorin/chart/side_column_layout.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <random>

using namespace velorin;

using namespace fixtures;

namespace {

// A built chart to which more side boxes are then given, the same in every
// copy made from the same seed.
std::unique_ptr<TOrgChart> ChartWithNewSideBoxes(std::uint32_t seed, bool showAll,
                                                 int negativeHeightAt = -1) {
    TDataControl feed;
    OrgGenerator(seed).Fill(feed, 150);
    feed.ShowAll = showAll;
    auto chart = std::make_unique<TOrgChart>();
    chart->SetupPageArea();
    chart->BuildChart(&feed, true);

    std::mt19937 rng(seed);
    const int boxes = chart->Boxes().MainCount();
    for (int i = 0; i < 25; ++i) {
        TOrgBase* parent = chart->Boxes().MainItem(int(rng() % unsigned(boxes)));
        TOrgBaseDataInfo info;
        // 25 boxes share 20 possible codes, so some codes are bound to repeat.
        FillDescription(info, QStringLiteral("S%1").arg(rng() % 20), true);
        TOrgBase* side = chart->AddBox(0, int(3000 + rng() % 800), info, false);
        // The box given the negative height draws no random number here, so the later draws shift;
        // two charts match only if both seed and index agree. The default of -1 picks no box.
        side->SetHeight(i == negativeHeightAt ? -300 : int(rng() % 120));
        parent->AddChild(side);
    }
    return chart;
}

void PlaceBoxByBox(TOrgChart& chart) {
    for (int i = 0; i < chart.Boxes().MainCount(); ++i) {
        TOrgBase* box = chart.Boxes().MainItem(i);
        if (box->Children().SideCount() > 0) {
            // Room is made before the column is put there, and each box starts from what the
            // earlier ones moved.
            chart.MakeRoomForColumn(box, box->Children());
            chart.PlaceSideColumn(box, box->Children());
        }
    }
}

} // namespace

// Placing all side columns in one pass gives what placing them box by box gives.
class TestSideColumnLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void sameAsBoxByBox_data() {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<bool>("showAll");
        for (uint seed = 1; seed <= 12; ++seed) {
            QTest::addRow("seed %u", seed) << seed << true;
        }
        // Without connectors only boxes can stand in a column's way.
        for (uint seed = 1; seed <= 4; ++seed) {
            QTest::addRow("seed %u without connectors", seed) << seed << false;
        }
    }
    void sameAsBoxByBox() {
        QFETCH(uint, seed);
        QFETCH(bool, showAll);
        auto byBox = ChartWithNewSideBoxes(seed, showAll);
        auto onePass = ChartWithNewSideBoxes(seed, showAll);
        // The charts must be equal before placing, or a later difference would say nothing about
        // the placement.
        QCOMPARE(LayoutDumpJson(*onePass), LayoutDumpJson(*byBox));
        PlaceBoxByBox(*byBox);
        QVERIFY(SideColumnLayout(*onePass).Run());
        const QByteArray expected = LayoutDumpJson(*byBox);
        QCOMPARE(LayoutDumpJson(*onePass), expected);
        QVERIFY(expected.contains("\"code\": \"S"));
    }

    void boxOfNegativeHeightIsLeftToBoxByBox() {
        auto byBox = ChartWithNewSideBoxes(3, true, 7);
        auto fallback = ChartWithNewSideBoxes(3, true, 7);
        // Run has to give up without moving anything, which the comparison with the untouched
        // chart confirms.
        QVERIFY(!SideColumnLayout(*fallback).Run());
        QCOMPARE(LayoutDumpJson(*fallback), LayoutDumpJson(*byBox));
        PlaceBoxByBox(*byBox);
        fallback->PlaceSideColumns();
        QCOMPARE(LayoutDumpJson(*fallback), LayoutDumpJson(*byBox));
    }
};

VELORIN_TEST_MAIN(TestSideColumnLayout)
#include "test_side_column_layout.moc"
