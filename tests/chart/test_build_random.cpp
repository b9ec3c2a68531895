#include "chart/build_fixtures.h"
#include "chart/layout_dump.h"
#include "support/testenv.h"

#include <QApplication>
#include <QTest>

#include <cstdint>
#include <random>
#include <set>

using namespace fixtures;

namespace {

// Random but reproducible feeds full of what real tables should not hold:
// parents that do not exist, cycles of parent codes, duplicate codes, codes
// that differ only in case or in blanks, levels such as 1.25 or negative,
// side units without parents and side flags that disagree with the type.
class FeedGenerator {
public:
    explicit FeedGenerator(std::uint32_t seed) : rng_(seed) {}

    void Fill(TDataControl& feed) {
        const int count = Below(40);
        feed.ShowAll = Below(5) != 0;
        std::vector<QString> codes;
        for (int i = 0; i < count; ++i) {
            codes.push_back(Code(count));
        }
        if (Below(2) == 0 && count > 0) {
            feed.SetRootCode(codes[size_t(Below(count))]);
        }
        for (int i = 0; i < count; ++i) {
            QString high;
            switch (Below(6)) {
            case 0:
                break; // a root
            case 1:
                high = QStringLiteral("NOWHERE");
                break;
            case 2:
                high = codes[size_t(i)]; // its own parent
                break;
            case 3:
                high = QStringLiteral(" ") + codes[size_t(Below(count))] + QStringLiteral("\t");
                break;
            default:
                high = codes[size_t(Below(count))];
                break;
            }
            const QString type = Below(6) == 0 ? QStringLiteral("01") : QStringLiteral("00");
            TOrgBaseDataInfo info;
            FillDescription(info, codes[size_t(i)],
                            (type == QLatin1String("01")) != (Below(12) == 0));
            for (int l = Below(4); l > 0; --l) {
                info.ContentInfo().Items.AddLine(QStringLiteral("line %1").arg(l));
            }
            feed.AddNode(codes[size_t(i)], codes[size_t(i)], Level(), high, type, &info);
        }
        for (int l = Below(3); l > 0; --l) {
            feed.TextsInfo.AddText(Below(500), Below(300), QStringLiteral("label %1").arg(l));
        }
    }

private:
    int Below(int n) { return n <= 0 ? 0 : int(rng_() % std::uint32_t(n)); }

    QString Code(int count) {
        static const char* const prefixes[] = {"A", "a", "B", "b", "A 0", "A00", " C", "C ", "가"};
        return QString::fromUtf8(prefixes[Below(9)]) + QString::number(Below(count / 2 + 1));
    }

    double Level() {
        static const double odd[] = {1.25, -1, 0, 2.5, -3.5, 7, 1e-9};
        return Below(3) == 0 ? odd[Below(7)] : double(1 + Below(5));
    }

    std::mt19937 rng_;
};

// Follows parent links; false when they run in a circle.
bool ParentChainsEnd(const TOrgChart& chart) {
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

void CheckBuild(TOrgChart& chart, const TDataControl& feed) {
    chart.BuildChart(&feed, true);
    const QByteArray first = LayoutDumpJson(chart);
    const int elements = chart.ElementCount();

    const std::vector<TOrgBase*> boxes = AllBoxes(chart);
    QVERIFY(int(boxes.size()) <= feed.NodeCount());
    std::set<const TOrgBase*> registered;
    for (const auto& e : chart.Boxes().MainList()) {
        QVERIFY(registered.insert(e.second).second);
        QVERIFY(!e.second->DataInfo().SideBox());
    }
    QVERIFY(ParentChainsEnd(chart));

    chart.BuildChart(&feed, true);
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
    void initTestCase() { HidePrinters(); }

    void awkwardFeeds_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("parents");
        QTest::addColumn<QList<double>>("levels");
        QTest::newRow("ring") << QStringList{"A", "B", "C", "D"} << QStringList{"B", "C", "D", "A"}
                              << QList<double>{1, 2, 3, 4};
        QTest::newRow("ring on one level")
            << QStringList{"A", "B", "C"} << QStringList{"C", "A", "B"} << QList<double>{1, 1, 1};
        QTest::newRow("own parents")
            << QStringList{"A", "B"} << QStringList{"A", "B"} << QList<double>{1, 2};
        QTest::newRow("one code") << QStringList{"A", "A", "A", "A"}
                                  << QStringList{"", "A", "A", "X"} << QList<double>{1, 2, 2, 3};
        QTest::newRow("case only")
            << QStringList{"a1", "A1", "b1", "B1"} << QStringList{"", "a1", "A1", "a1"}
            << QList<double>{1, 2, 3, 3};
        QTest::newRow("blanks") << QStringList{"A 1", "A01", " A1", "B 1"}
                                << QStringList{"", "A 1", "A01", "A 1 "}
                                << QList<double>{1, 2, 2, 3};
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
            if (QTest::currentTestFailed()) {
                qWarning("feed of seed %u", seed);
                return;
            }
        }
    }
};

VELORIN_TEST_MAIN(TestBuildRandom)
#include "test_build_random.moc"
