#include "chart/build_fixtures.h"
#include "org_generator.h"
#include "support/connector_joins.h"
#include "support/testenv.h"
#include <velorin/chart/layout_dump.h>

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace velorin;

using namespace fixtures;

namespace {

// The zoom chooser's choices.
const int kZooms[] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200};

// The faults of the chart as built and at every zoom of the chooser, each
// line led by the zoom it was seen at.
QStringList FaultsAtEveryZoom(TOrgChart& chart) {
    QStringList faults;
    for (const int zoom : kZooms) {
        chart.SetZoom(zoom);
        chart.ArrangePages();
        const QByteArray dump = LayoutDumpJson(chart);
        const QStringList found = connector_joins::Faults(dump);
        for (const QString& f : found) {
            faults << QStringLiteral("%1 %: %2").arg(zoom).arg(f);
        }
        // The dump is left for a look when something falls apart.
        if (!found.isEmpty()) {
            QFile out(testenv::artifactDir() +
                      QStringLiteral("/connector_faults_%1_%2.json")
                          .arg(QString::fromUtf8(QTest::currentDataTag()).replace(' ', '_'))
                          .arg(zoom));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(dump);
            }
        }
    }
    chart.SetZoom(100);
    chart.ArrangePages();
    return faults;
}

QByteArray Explain(const QStringList& faults) {
    return faults.mid(0, 12).join(QLatin1Char('\n')).toUtf8();
}

// One unit per entry: code, parent code, level and type, as the demo reads them.
struct Unit {
    const char* code;
    const char* parent;
    double level;
    const char* type;
};

void Fill(TDataControl& feed, const QList<Unit>& units) {
    for (const Unit& u : units) {
        AddWideUnit(feed, QString::fromUtf8(u.code), u.level, QString::fromUtf8(u.parent),
                    QString::fromLatin1(u.type));
    }
}

} // namespace

Q_DECLARE_METATYPE(QList<Unit>)

// Whether every connector group of a chart is one joined drawing from the
// parent's bottom edge to each child's top and each side box's edge, at
// every zoom of the chooser.
class TestConnectorJoins : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The check itself sees a connector that lost a piece.
    void checkFindsABrokenConnector_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("lift");
        QTest::newRow("drop short of its child") << QStringLiteral("U") << 3;
        QTest::newRow("bar off its drops") << QStringLiteral("MID_LINE") << 2;
    }
    void checkFindsABrokenConnector() {
        QFETCH(QString, role);
        QFETCH(int, lift);
        TDataControl feed;
        Fill(feed, {{"A", "", 1, "00"}, {"B", "A", 2, "00"}, {"C", "A", 2, "00"}});
        TOrgChart chart;
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        QCOMPARE(connector_joins::Faults(LayoutDumpJson(chart)), QStringList());

        TOrgLineGroup* group = chart.LineGroups().GroupAt(0);
        for (int i = 0; i < group->LineCount(); ++i) {
            if (group->LineName(i) == role) {
                TOrgLine* line = group->LineAt(i);
                line->SetBounds(line->Left(), line->Top() - lift, line->Width(), line->Height());
                break;
            }
        }
        QVERIFY(!connector_joins::Faults(LayoutDumpJson(chart)).isEmpty());
    }

    // Parents with staff units: the column beside the parent moves the rows
    // below it down, and the connectors crossing that move stay joined.
    void staffUnits_data() {
        QTest::addColumn<QList<Unit>>("units");
        QTest::newRow("two staff units and one child")
            << QList<Unit>{{"Board", "", 1, "00"},
                           {"Sales", "Board", 2, "00"},
                           {"AuditStaff", "Sales", 3, "01"},
                           {"LegalStaff", "Sales", 3, "01"},
                           {"FieldSales", "Sales", 3, "00"}};
        QTest::newRow("staff units only") << QList<Unit>{{"Board", "", 1, "00"},
                                                         {"Sales", "Board", 2, "00"},
                                                         {"AuditStaff", "Sales", 3, "01"},
                                                         {"LegalStaff", "Sales", 3, "01"}};
        QTest::newRow("one staff unit beside a single child") << QList<Unit>{
            {"Board", "", 1, "00"}, {"AuditStaff", "Board", 2, "01"}, {"Sales", "Board", 2, "00"}};
        // A neighbour's column moves a single child's row down, cutting
        // its parent's connector between the parent and the child.
        QTest::newRow("a neighbour's column cuts a single child's connector") << QList<Unit>{
            {"A", "", 1, "00"},         {"B1", "A", 2, "00"},        {"B2", "A", 2, "00"},
            {"B1Staff", "B1", 3, "01"}, {"B1Staff2", "B1", 3, "01"}, {"C1", "B1", 3, "00"},
            {"C2", "B2", 3, "00"},      {"D2", "C2", 4, "00"},       {"E2", "D2", 5, "00"}};
    }
    void staffUnits() {
        QFETCH(QList<Unit>, units);
        TDataControl feed;
        Fill(feed, units);
        TOrgChart chart;
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        const QStringList faults = FaultsAtEveryZoom(chart);
        QVERIFY2(faults.isEmpty(), Explain(faults));
    }

    // The golden layouts the other tests compare with.
    void goldens_data() {
        QTest::addColumn<QString>("file");
        const QDir data(testenv::dataDir());
        for (const QString& name : data.entryList({QStringLiteral("layout_*.json")})) {
            QTest::newRow(qPrintable(name)) << data.filePath(name);
        }
    }
    void goldens() {
        QFETCH(QString, file);
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // A file may hold several dumps one after another.
        const QByteArray text = in.readAll();
        const QByteArray start("{\"zoomPercent\"");
        QStringList faults;
        for (qsizetype from = text.indexOf(start); from >= 0;) {
            const qsizetype next = text.indexOf(start, from + 1);
            const QByteArray dump = text.mid(from, next < 0 ? -1 : next - from);
            faults << connector_joins::Faults(dump);
            from = next;
        }
        QVERIFY2(faults.isEmpty(), Explain(faults));
    }

    // Generated organisations, as built and at every zoom.
    void generated_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<uint>("seed");
        QTest::newRow("300 units") << 300 << 7u;
        QTest::newRow("1000 units") << 1000 << 11u;
        QTest::newRow("1000 units, another seed") << 1000 << 23u;
    }
    void generated() {
        QFETCH(int, units);
        QFETCH(uint, seed);
        TDataControl feed;
        OrgGenerator(seed).Fill(feed, units);
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(2);
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        const QStringList faults = FaultsAtEveryZoom(chart);
        QVERIFY2(faults.isEmpty(), Explain(faults));
    }
};

VELORIN_TEST_MAIN(TestConnectorJoins)
#include "test_connector_joins.moc"
