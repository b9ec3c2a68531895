/*
 * Checks that ItemModelFeed turns Qt item models into chart data: a flat SQL model with the parent
 * in a column, a tree model with parents from the nesting, and a table edited while a feed watches
 * it. Each test maps fields to columns and roles in ItemModelFields, then calls MakeFeed. Results
 * are compared as whole layouts through Dump, as code, level and parent through Nodes, or node by
 * node.
 */
#include "support/testenv.h"

#include "demo/chart_pipeline.h"
#include "demo/org_loader.h"
#include "demo/sample_database.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/item_model_feed.h>
#include <velorin/chart/layout_dump.h>
#include <velorin/chart/org_chart.h>
#include <velorin/print/chart_printing.h>
#include <velorin/print/preview_printer.h>

#include <QApplication>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

namespace {

// Lays out whichever feed it gets under the same page settings and printer metrics, so two dumps
// can differ only through their feeds.
QByteArray Dump(const TDataControl& feed) {
    TOrgChart chart;
    TPreviewPrinter printer;
    ApplyDemoPageSettings(chart.PageControl());
    ApplyPrinterMetrics(chart, printer);
    chart.BuildChart(&feed, true);
    return LayoutDumpJson(chart);
}

// "CODE level parent" of every node, in feed order.
QStringList Nodes(const TDataControl& feed) {
    QStringList nodes;
    for (int i = 0; i < feed.NodeCount(); ++i) {
        const TOrgDataInfo& node = feed.NodeRef(i);
        nodes << QStringLiteral("%1 %2 %3").arg(node.Code).arg(node.Level).arg(node.HighCode);
    }
    return nodes;
}

// The items are bare pointers that a model takes over in appendRow; a row that is not appended
// would leak.
QList<QStandardItem*> Row(const QStringList& cells) {
    QList<QStandardItem*> items;
    for (const QString& cell : cells) {
        items << new QStandardItem(cell);
    }
    return items;
}

} // namespace

class TestItemModelFeed : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString sample_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sample_ = dir_.filePath(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
    }

    // The sample read through a query model charts exactly as the demo's
    // loader charts the database, when the rows come in the database's
    // order (siblings stand in the order of their rows).
    void sqlQueryModelGivesTheSampleLayout() {
        TDataControl fromTables;
        LoadOrganisation(sample_, fromTables);
        const QString connection = QStringLiteral("model-feed");
        {
            // This block ends the life of the model, its query and this handle before
            // removeDatabase below, because Qt expects no open query on a connection being
            // removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(sample_);
            QVERIFY(db.open());
            QSqlQueryModel model;
            // Without LEVEL among the columns: levels follow the parent links.
            model.setQuery(QStringLiteral("SELECT o.CODE, o.HIGH_CODE, o.NAME, p.DUTY_NAME, "
                                          "p.NAME, o.TYPE FROM ORGANIZATION_BASE o LEFT JOIN "
                                          "SaWonList p ON p.PERSON_ID = o.PERSON_ID ORDER BY "
                                          "o.LEVEL, o.CODE"),
                           db);
            // SQLite does not report the size of a result, so the query model loads rows in
            // portions and rowCount counts just those fetched so far.
            while (model.canFetchMore()) {
                model.fetchMore();
            }
            QCOMPARE(model.rowCount(), fromTables.NodeCount());
            ItemModelFields fields;
            // Columns count from 0 in the order of the SELECT, so DUTY_NAME is 3 and the person's
            // NAME is 4; reordering the SELECT means renumbering here.
            fields.code = {0};
            fields.parent = {1};
            fields.name = {2};
            fields.duty = {3};
            fields.person = {4};
            fields.type = {5};
            ItemModelFeed feed(&model, fields);
            feed.SetRootCode(QStringLiteral("A0000"));
            const auto fromModel = feed.MakeFeed();
            QCOMPARE(fromModel->NodeCount(), fromTables.NodeCount());
            QCOMPARE(Dump(*fromModel), Dump(fromTables));
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // A tree model: parents from the tree, levels from the depth, fields
    // read through their own roles.
    void treeModelGivesParentsAndLevels() {
        QStandardItemModel model;
        const int codeRole = Qt::UserRole + 1;
        const auto unit = [&](const QString& code, const QString& name) {
            auto* item = new QStandardItem(name);
            item->setData(code, codeRole);
            return item;
        };
        QStandardItem* top = unit(QStringLiteral("T"), QStringLiteral("Top"));
        QStandardItem* a = unit(QStringLiteral("A"), QStringLiteral("Alpha"));
        a->appendRow(unit(QStringLiteral("A1"), QStringLiteral("Alpha one")));
        top->appendRow(a);
        top->appendRow(unit(QStringLiteral("B"), QStringLiteral("Beta")));
        model.appendRow(top);
        ItemModelFields fields;
        fields.code = {0, codeRole};
        fields.name = {0, Qt::DisplayRole};
        // The ItemModelFeed is a temporary, gone at the end of this statement, so the checks below
        // need the data it made to outlive it.
        const auto feed = ItemModelFeed(&model, fields).MakeFeed();
        // Depth first: A's child A1 comes before A's sibling B. T has no parent, so its entry ends
        // in the space before an empty code.
        QCOMPARE(Nodes(*feed), (QStringList{"T 1 ", "A 2 T", "A1 3 A", "B 2 T"}));
        QCOMPARE(feed->NodeRef(2).DataInfo->ContentInfo().Items.Line(0)->Text,
                 QStringLiteral("Alpha one"));
    }

    // Changes reach the host once per batch, however many rows changed.
    void rowChangesAreReportedOncePerBatch() {
        QStandardItemModel model(0, 3);
        ItemModelFields fields;
        fields.code = {0};
        fields.parent = {1};
        fields.name = {2};
        ItemModelFeed feed(&model, fields);
        QSignalSpy changed(&feed, &ItemModelFeed::Changed);

        model.appendRow(Row({"R", "", "Root"}));
        for (int i = 0; i < 200; ++i) {
            model.appendRow(Row({QStringLiteral("C%1").arg(i), "R", "Child"}));
        }
        QCOMPARE(changed.size(), 0); // nothing before the event loop runs
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(feed.MakeFeed()->NodeCount(), 201);

        model.setData(model.index(5, 2), QStringLiteral("Renamed"));
        // Row 0 is R and row i + 1 is Ci, so this takes out rows 10 to 29, C9 to C28, and leaves
        // 201 - 20 = 181. Rows 3 and 5 lie before the gap and keep their places.
        model.removeRows(10, 20);
        // Row 3 is C2. Its parent changes from R to C0, which is on level 2, so C2 moves to level
        // 3.
        model.item(3, 1)->setText(QStringLiteral("C0"));
        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 2);
        const auto after = feed.MakeFeed();
        QCOMPARE(after->NodeCount(), 181);
        QCOMPARE(after->NodeRef(3).Level, 3.0); // under C0 now
        QCOMPARE(after->NodeRef(5).Name, QStringLiteral("Renamed"));

        QCoreApplication::processEvents();
        QCOMPARE(changed.size(), 2); // no change, no report
    }
};

VELORIN_TEST_MAIN(TestItemModelFeed)
#include "test_item_model_feed.moc"
