#include "chart/build_fixtures.h"
#include "demo/org_loader.h"
#include "org_database_writer.h"
#include "org_generator.h"
#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/layout_dump.h>
#include <velorin/chart/org_chart.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velorin;

using namespace fixtures;

// Whole layouts of large generated organisations read from SQLite files the
// way the demo reads them: several roots, staff units beside their parents,
// units a level lower than their parent's next level, units without a
// person. Kept as golden dumps, so that no change to the build's speed moves
// a box or a segment.
class TestGeneratedGolden : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void layout_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<uint>("seed");
        QTest::newRow("1000 units") << 1000 << 31u;
        QTest::newRow("10000 units") << 10000 << 37u;
    }
    void layout() {
        QFETCH(int, units);
        QFETCH(uint, seed);
        OrgGenerator generator(seed);
        const OrgTables tables = generator.Tables(units, OrgShape{true, true});
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("org.db"));
        WriteOrgDatabase(tables, path);

        TDataControl feed;
        LoadOrganisation(path, feed);
        QCOMPARE(feed.NodeCount(), units);
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(2);
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        const QByteArray dump = LayoutDumpJson(chart);
        QVERIFY(MatchesGolden(QStringLiteral("layout_generated_db_%1.json").arg(units), dump));
        // Written to a file in pieces, the dump is the same text.
        QBuffer written;
        QVERIFY(written.open(QIODevice::WriteOnly));
        QVERIFY(WriteLayoutJson(chart, written));
        QCOMPARE(written.data(), dump);
        QBuffer readOnly;
        QVERIFY(readOnly.open(QIODevice::ReadOnly));
        QVERIFY(!WriteLayoutJson(chart, readOnly));

        // Built from a feed it uses up, the chart is the same.
        auto usedUp = std::make_unique<TDataControl>();
        LoadOrganisation(path, *usedUp);
        TOrgChart other;
        other.PageControl().SetBeginColPage(2);
        other.SetupPageArea();
        other.BuildChart(std::move(usedUp));
        QCOMPARE(LayoutDumpJson(other), dump);
    }

    // The shapes the dumps above rely on are really there.
    void shape() {
        OrgGenerator generator(37u);
        const OrgTables tables = generator.Tables(10000, OrgShape{true, true});
        int roots = 0;
        int staff = 0;
        int gaps = 0;
        int withoutPerson = 0;
        QHash<QString, int> levels;
        for (const OrgUnitRow& row : tables.Units) {
            levels.insert(row.Code, row.Level);
        }
        for (const OrgUnitRow& row : tables.Units) {
            roots += row.HighCode.isEmpty() ? 1 : 0;
            staff += row.Type == QLatin1String("01") ? 1 : 0;
            gaps += !row.HighCode.isEmpty() && row.Level > levels.value(row.HighCode) + 1 ? 1 : 0;
            withoutPerson += row.PersonId.isEmpty() || row.PersonId.startsWith(QLatin1Char('X'));
        }
        QVERIFY2(roots >= 2, qPrintable(QString::number(roots)));
        QVERIFY2(staff >= 400 && staff <= 600, qPrintable(QString::number(staff)));
        QVERIFY2(gaps >= 50, qPrintable(QString::number(gaps)));
        QVERIFY2(withoutPerson >= 700 && withoutPerson <= 1300,
                 qPrintable(QString::number(withoutPerson)));
        QCOMPARE(int(tables.Persons.size()) + withoutPerson, 10000);
    }
};

VELORIN_TEST_MAIN(TestGeneratedGolden)
#include "test_generated_golden.moc"
