#include "chart/build_fixtures.h"
#include "print/preview_printer.h"
#include "support/testenv.h"

#include <QApplication>
#include <QHash>
#include <QTest>

#include <memory>

using namespace fixtures;

namespace {

QString ChainCode(int i) {
    return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A chain in which every unit is the only child of the one before.
std::unique_ptr<TDataControl> Chain(int depth) {
    auto feed = std::make_unique<TDataControl>();
    feed->SetRootCode(ChainCode(0));
    for (int i = 0; i < depth; ++i) {
        AddUnit(*feed, ChainCode(i), i + 1, i == 0 ? QString() : ChainCode(i - 1));
    }
    return feed;
}

QHash<QString, const TOrgBase*> BoxesByCode(const TOrgChart& chart) {
    QHash<QString, const TOrgBase*> byCode;
    for (const auto& entry : chart.Boxes().MainList()) {
        byCode.insert(entry.second->DataInfo().GetCode(), entry.second);
    }
    return byCode;
}

} // namespace

class TestBuildLimits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { HidePrinters(); }

    // Every unit of a long chain hangs 25 pixels below its parent, centred
    // under it; the page grid reaches down to the last one.
    void deepChain() {
        constexpr int kDepth = 20000;
        const auto feed = Chain(kDepth);
        TOrgChart chart;
        chart.SetupPageArea();
        chart.BuildChart(feed.get(), true);

        QCOMPARE(chart.Boxes().MainCount(), kDepth);
        QCOMPARE(chart.LineGroups().GroupCount(), kDepth - 1);
        const QHash<QString, const TOrgBase*> byCode = BoxesByCode(chart);
        const TOrgBase* parent = byCode.value(ChainCode(0));
        QVERIFY(parent);
        for (int i = 1; i < kDepth; ++i) {
            const TOrgBase* box = byCode.value(ChainCode(i));
            QVERIFY(box);
            QCOMPARE(box->ParentBox(), parent);
            QCOMPARE(box->Top(), Bottom(parent) + 25);
            QCOMPARE(box->Left(), parent->Left() + parent->Width() / 2 - box->Width() / 2);
            parent = box;
        }
        const int pageHeight = chart.PrinterModel().PageHeightPx();
        const int gridBottom = chart.PanelOffsetY() + pageHeight * chart.PageControl().RowPages();
        QVERIFY(Bottom(parent) <= gridBottom);
        QVERIFY(Bottom(parent) > gridBottom - pageHeight);

        // Zooming walks the same chain again.
        chart.SetZoom(50);
        chart.ArrangePages();
        QVERIFY(byCode.value(ChainCode(kDepth - 1))->Top() >
                Bottom(byCode.value(ChainCode(kDepth - 2))));
    }
};

VELORIN_TEST_MAIN(TestBuildLimits)
#include "test_build_limits.moc"
