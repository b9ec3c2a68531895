/*
 * Drives the demo's main form inside the test process and checks its layout, its two linked grids,
 * the level and zoom choosers and the page line button. Each test builds its own form, so that no
 * state passes from one to the next; what they share is the small database written in
 * initTestCase. A load reads the units into the chart and leaves one unit current, and that unit
 * decides which persons the second grid shows. Tests that need data either show the window or call
 * FormShow before touching a chooser.
 */
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include "demo/db_table.h"
#include "demo/shaded_strip.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/chart/layout_dump.h>
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSplitter>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace velorin;

using namespace orgfixture;

namespace {

// Chooses an item the way a user does: the item becomes current and the
// chooser reports the choice.
void Choose(QComboBox* box, const QString& text) {
    const int index = box->findText(text);
    // A failed check leaves only this helper. The test is marked as failed, but its caller goes on
    // with the old choice.
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent by hand.
    // It also goes out when the item was already current, which lets a test choose "All levels"
    // again to force a reload.
    Q_EMIT box->activated(index);
}

// QSqlRecord gives an invalid value for a field it does not have, so a misspelt field name reads
// as an empty string here and not as an error.
QString Cell(const QSqlQueryModel* model, int row, const QString& field) {
    return model->record(row).value(field).toString();
}

// Reads the rows in the order the model holds them, so a comparison checks the sorting as well as
// the values. A QSqlQueryModel may count only the rows fetched so far, which makes no difference
// for the few rows used here.
QStringList Column(const QSqlQueryModel* model, const QString& field) {
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row) {
        values << Cell(model, row, field);
    }
    return values;
}

} // namespace

class TestDemoWindow : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString small_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        small_ = dir_.filePath(QStringLiteral("small.db"));
        // WriteDatabase reports trouble as text, so comparing with an empty string also prints the
        // reason when it fails.
        QCOMPARE(WriteDatabase(small_, SmallOrg(), SmallStaff()), QString());
    }

    void windowIsLaidOutAsDescribed() {
        TVelorinDemoFm fm(small_, true);
        QCOMPARE(fm.objectName(), QStringLiteral("VelorinDemoFm"));
        QCOMPARE(fm.windowTitle(), QStringLiteral("Velorin Demo"));
        QCOMPARE(fm.size(), QSize(1000, 660));
        QCOMPARE(fm.pos(), QPoint(100, 170));
        // QFont::family gives the name that was asked for, so this holds even where Arial is not
        // installed and another font is drawn.
        QCOMPARE(fm.font().family(), QStringLiteral("Arial"));
        QCOMPARE(fm.font().pointSize(), 9);

        // The stored page settings of the chart control.
        TPageControl& pages = fm.OrgControl1->PageControl();
        QCOMPARE(pages.RowPages(), 2);
        QCOMPARE(pages.ColPages(), 4);
        QCOMPARE(pages.BeginColPage(), 2);
        QCOMPARE(pages.BeginRowPage(), 1);
        QVERIFY(pages.PageOutLine());
        QCOMPARE(pages.BackgroundColor(), clWhite);
        // The outline setting is held in two places, the page control and the chart's grid, and
        // both have to start switched on.
        QVERIFY(fm.OrgControl1->Chart().OutlineGrid().ShowOutline);

        QStringList levels;
        for (int i = 0; i < fm.ComboBox2->count(); ++i) {
            levels << fm.ComboBox2->itemText(i);
        }
        // "All levels" takes index 0, so index n stands for "n levels" from 1 to 6. Other tests
        // choose by index and rely on this.
        QCOMPARE(levels, (QStringList{"All levels", "1 levels", "2 levels", "3 levels", "4 levels",
                                      "5 levels", "6 levels"}));
        QCOMPARE(fm.ComboBox2->currentIndex(), 0);
        QStringList zooms;
        for (int i = 0; i < fm.ZomComboBox->count(); ++i) {
            zooms << fm.ZomComboBox->itemText(i);
        }
        QCOMPARE(zooms, (QStringList{"20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%",
                                     "150%", "200%"}));
        QCOMPARE(fm.ZomComboBox->currentText(), QStringLiteral("100%"));
        QVERIFY(fm.ComboBox2->font().bold());
        QVERIFY(fm.ZomComboBox->font().bold());

        QCOMPARE(fm.PrintPreviewBtn->geometry(), QRect(3, 2, 26, 26));
        QCOMPARE(fm.PrintBtn->geometry(), QRect(31, 2, 26, 26));
        QCOMPARE(fm.PageLineShowBtn->geometry(), QRect(389, 3, 97, 26));
        // The caption names what a click will do, so it reads "Hide" while the lines are visible.
        QCOMPARE(fm.PageLineShowBtn->text(), QStringLiteral("Page line Hide"));
        QVERIFY(!fm.PrintBtn->icon().isNull());
        QVERIFY(!fm.PrintPreviewBtn->icon().isNull());
        QCOMPARE(fm.Label4->text(), QStringLiteral("Level"));
        QCOMPARE(fm.Label3->text(), QStringLiteral("Auto Width Page"));
        QCOMPARE(fm.Label1->text(), QStringLiteral("Data"));
        QCOMPARE(fm.Splitter1->handleWidth(), 5);
        QCOMPARE(fm.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(fm.DBGrid2->editTriggers(), QAbstractItemView::NoEditTriggers);

        const QImage& strip = ShadedStrip::Strip();
        QCOMPARE(strip.size(), QSize(6, 30));
        QCOMPARE(QColor(strip.pixel(0, 0)), QColor(255, 255, 255));
        // Column 5 and row 29 are the last ones of a 6 by 30 picture, so the two samples are
        // opposite corners and span the whole shading.
        QCOMPARE(QColor(strip.pixel(5, 29)), QColor(175, 175, 174));
    }

    void splitterSharesTheWidthAndGridsFollowThePanel() {
        // Created before the form so that it is in place while the form is built and is destroyed
        // after it. The test ends by requiring that no message was collected.
        CapturedMessages messages;
        TVelorinDemoFm fm(small_, true);
        fm.show();
        // The sizes below are settled by the layout, which is only sure to have run once the
        // window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        QCOMPARE(fm.Panel1->geometry(), QRect(0, 0, 1000, 31));
        QCOMPARE(fm.Panel2->width(), 248);
        // The left panel's 248 pixels and the 5 pixel splitter handle put the chart at 253.
        QCOMPARE(fm.OrgControl1->geometry().left(), 253);
        // QRect::right is the last column inside the rectangle, so a window 1000 wide ends at 999.
        QCOMPARE(fm.OrgControl1->geometry().right(), 999);
        QCOMPARE(fm.DBGrid1->geometry().topLeft(), QPoint(1, 31));
        QCOMPARE(fm.DBGrid2->height(), 267);
        // bottom is the last row inside the grid. A panel of height H has rows 0 to H - 1, so H -
        // 3 leaves two rows free below the grid.
        QCOMPARE(fm.DBGrid2->geometry().bottom(), fm.Panel2->height() - 3);

        // The two sizes ask for more than the window has. The left panel must still get its 300,
        // and the chart takes the rest after the handle, from 305 to 999.
        fm.Splitter1->setSizes({300, 1000});
        QCOMPARE(fm.Panel2->width(), 300);
        QCOMPARE(fm.OrgControl1->geometry().left(), 305);
        QCOMPARE(fm.OrgControl1->geometry().right(), 999);
        QCOMPARE(fm.DBGrid1->width(), 296);

        const int grid1Height = fm.DBGrid1->height();
        fm.resize(1000, 760);
        // The window grows from 660 to 760, and the upper grid must take all 100 pixels while the
        // lower one stays at 267. The check is retried because the new layout may arrive through
        // the event loop.
        QTRY_COMPARE(fm.DBGrid1->height(), grid1Height + 100);
        QCOMPARE(fm.DBGrid2->height(), 267);
        QCOMPARE(fm.DBGrid2->geometry().bottom(), fm.Panel2->height() - 3);
        QCOMPARE(fm.Image1->width(), fm.Panel1->width() + 2);
        QCOMPARE(messages.texts, QStringList());
    }

    void showingTheWindowLoadsOnceAndSelectsTheFirstUnitsPerson() {
        CapturedMessages messages;
        TVelorinDemoFm fm(small_, true);
        fm.show();
        fm.hide();
        // Showing the window again must leave the data as the first load left it: seven units,
        // with the first one still current.
        fm.show();
        QCOMPARE(fm.Failures(), QStringList());
        QCOMPARE(fm.LoadedUnits(), 7);
        QCOMPARE(fm.OrgTable().RecNo(), 0);
        QCOMPARE(fm.DBGrid1->currentIndex().row(), 0);
        QCOMPARE(fm.DataSource1()->rowCount(), 7);
        QCOMPARE(Column(fm.DataSource2(), QStringLiteral("PERSON_ID")), QStringList{"P01"});
        QCOMPARE(Cell(fm.DataSource2(), 0, QStringLiteral("NAME")), QStringLiteral("Kim Taeho"));
        const TOrgChart& chart = fm.OrgControl1->Chart();
        // Here the codes run in ascending order, with A1110 ahead of A2000. The unit grid sorts by
        // level first and has these two the other way round.
        QCOMPARE(ChartCodes(chart),
                 (QStringList{"A0000", "A0010", "A1000", "A1100", "A1110", "A2000", "A2100"}));
        const TOrgBase* lab = chart.Boxes().FindBox(QStringLiteral("A2100"));
        QVERIFY(lab);
        QCOMPARE(lab->DataInfo().ContentInfo().Items.LineText(0), QStringLiteral("Lab"));
        // The last of the five lines holds the person's name. The person of A2100 is not in the
        // staff table, so "NA" stands there.
        QCOMPARE(lab->DataInfo().ContentInfo().Items.LineText(4), QStringLiteral("NA"));
        QVERIFY(chart.Boxes().MainItem(0)->DataInfo().ContentInfo().Items.LineCount() == 5);
        QCOMPARE(fm.DataSource1()->record().count(), 6);
        QCOMPARE(fm.DataSource2()->record().count(), 3);
        QVERIFY(fm.StatusText->text().contains(QStringLiteral("7 units")));
    }

    void personGridFollowsTheCurrentUnit_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("persons");
        // Rows in key order: A0000, A0010, A1000, A2000, A1100, A2100, A1110.
        QTest::newRow("staff unit") << 1 << QStringList{"P02"};
        QTest::newRow("division") << 3 << QStringList{"P04"};
        QTest::newRow("unknown person") << 5 << QStringList{};
        QTest::newRow("last unit") << 6 << QStringList{"P06"};
    }
    void personGridFollowsTheCurrentUnit() {
        QFETCH(int, row);
        QFETCH(QStringList, persons);
        CapturedMessages messages;
        TVelorinDemoFm fm(small_, true);
        fm.FormShow();
        // Moving the grid's selection must move the table's current record, and that in turn must
        // refill the person grid. The three checks below follow this chain.
        fm.DBGrid1->setCurrentIndex(fm.DataSource1()->index(row, 0));
        QCOMPARE(fm.OrgTable().RecNo(), row);
        QCOMPARE(Column(fm.DataSource2(), QStringLiteral("PERSON_ID")), persons);
        // With no rows there is no valid index, and an invalid QModelIndex has row -1.
        QCOMPARE(fm.DBGrid2->currentIndex().row(), persons.isEmpty() ? -1 : 0);
        QCOMPARE(messages.texts, QStringList());
    }

    void levelChooserLimitsAndRestoresTheLevels() {
        CapturedMessages messages;
        TVelorinDemoFm fm(small_, true);
        fm.FormShow();
        Choose(fm.ComboBox2, QStringLiteral("3 levels"));
        // Only A1110 lies on level 4, so limiting the chart to three levels takes the count from 7
        // to 6.
        QCOMPARE(fm.LoadedUnits(), 6);
        QCOMPARE(ChartCodes(fm.OrgControl1->Chart()),
                 (QStringList{"A0000", "A0010", "A1000", "A1100", "A2000", "A2100"}));
        QCOMPARE(Column(fm.DataSource1(), QStringLiteral("LEVEL")),
                 (QStringList{"1", "2", "2", "2", "3", "3"}));
        // The walk ended on the last unit read, and its person is shown.
        QCOMPARE(fm.OrgTable().RecNo(), 5);
        QCOMPARE(fm.DBGrid1->currentIndex().row(), 5);
        // Row 5 is A2100, whose person is not in the staff table, so the empty list is the right
        // answer and does not mean that the grid was not refilled.
        QCOMPARE(Column(fm.DataSource2(), QStringLiteral("PERSON_ID")), QStringList());

        Choose(fm.ComboBox2, QStringLiteral("1 levels"));
        // Going from three levels to one without a stop at "All levels" shows that each choice
        // reads the table anew.
        QCOMPARE(fm.LoadedUnits(), 1);
        QCOMPARE(Column(fm.DataSource1(), QStringLiteral("CODE")), QStringList{"A0000"});

        Choose(fm.ComboBox2, QStringLiteral("All levels"));
        QCOMPARE(fm.LoadedUnits(), 7);
        QCOMPARE(ChartCodes(fm.OrgControl1->Chart()).size(), 7);
        QCOMPARE(fm.DataSource1()->rowCount(), 7);
        // After a reload the last unit read is current, here A1110 with P06. The first showing of
        // the window differs, as it ends on the first unit.
        QCOMPARE(Column(fm.DataSource2(), QStringLiteral("PERSON_ID")), QStringList{"P06"});
        // A load must leave both tables connected to their grids and the normal cursor back in
        // place, or the window would look frozen afterwards.
        QVERIFY(!fm.OrgTable().ControlsDisabled());
        QVERIFY(!fm.PersonTable().ControlsDisabled());
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QCOMPARE(messages.texts, QStringList());
    }

    void pageLineButtonNamesItsNextAction() {
        TVelorinDemoFm fm(small_, true);
        const TOrgChart& chart = fm.OrgControl1->Chart();
        fm.PageLineShowBtn->click();
        QCOMPARE(fm.PageLineShowBtn->text(), QStringLiteral("Page line Show"));
        QVERIFY(!fm.OrgControl1->PageControl().PageOutLine());
        // The click has to change both the page control's setting and the chart's grid. If only
        // one followed, the caption and the drawing could disagree.
        QVERIFY(!chart.OutlineGrid().ShowOutline);
        fm.PageLineShowBtn->click();
        QCOMPARE(fm.PageLineShowBtn->text(), QStringLiteral("Page line Hide"));
        QVERIFY(fm.OrgControl1->PageControl().PageOutLine());
        QVERIFY(chart.OutlineGrid().ShowOutline);
    }

    void zoomChooserZoomsThenArrangesThePages() {
        CapturedMessages messages;
        TVelorinDemoFm chosen(small_, true);
        chosen.FormShow();
        Choose(chosen.ZomComboBox, QStringLiteral("150%"));
        QCOMPARE(chosen.OrgControl1->Chart().ZoomPercent, 150);
        // No override cursor may be left behind once the zoom is done.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);

        // The same two steps by hand give the same chart and page grid.
        TVelorinDemoFm byHand(small_, true);
        byHand.FormShow();
        byHand.OrgControl1->SetZoom(150);
        byHand.OrgControl1->ArrangePages();
        // Comparing with a second form avoids fixed coordinates in the test, so a change in the
        // layout rules does not break it as long as both ways agree.
        QCOMPARE(LayoutDumpJson(chosen.OrgControl1->Chart()),
                 LayoutDumpJson(byHand.OrgControl1->Chart()));
        QCOMPARE(chosen.OrgControl1->PageControl().ColPages(),
                 byHand.OrgControl1->PageControl().ColPages());

        // A reload builds the chart unzoomed; the chooser keeps its item.
        Choose(chosen.ComboBox2, QStringLiteral("All levels"));
        QCOMPARE(chosen.OrgControl1->Chart().ZoomPercent, 100);
        QCOMPARE(chosen.ZomComboBox->currentText(), QStringLiteral("150%"));

        QCOMPARE(messages.texts, QStringList());
    }

    void emptySelectionGivesAnEmptyChart_data() {
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("warning");
        QTest::newRow("empty table") << true << "All levels"
                                     << "has no rows; the chart is empty";
        QTest::newRow("level range without rows") << false << "2 levels"
                                                  << "has no rows in levels 1 to 2";
    }
    void emptySelectionGivesAnEmptyChart() {
        QFETCH(bool, emptyTable);
        QFETCH(QString, choice);
        QFETCH(QString, warning);
        const QString path = dir_.filePath(QStringLiteral("empty.db"));
        // Without an empty table, the units start at level 3.
        std::vector<Unit> units;
        if (!emptyTable) {
            // Both units lie below level 2, so FormShow loads two of them, while the choice "2
            // levels" covers levels 1 to 2 and finds none.
            units = {{"B0000", "Lower", "P01", "00", 3, ""},
                     {"B0001", "Lowest", "P02", "00", 4, "B0000"}};
        }
        QCOMPARE(WriteDatabase(path, units, SmallStaff()), QString());
        CapturedMessages messages;
        TVelorinDemoFm fm(path, true);
        fm.FormShow();
        QCOMPARE(fm.LoadedUnits(), static_cast<int>(units.size()));
        // The first load, with all levels, must give as many boxes as there are units: 0 for the
        // empty table and 2 for the other case.
        QCOMPARE(ChartCodes(fm.OrgControl1->Chart()).size(), static_cast<int>(units.size()));
        Choose(fm.ComboBox2, choice);
        QCOMPARE(fm.LoadedUnits(), 0);
        QCOMPARE(fm.OrgControl1->Chart().Boxes().MainCount(), 0);
        QCOMPARE(fm.DataSource1()->rowCount(), 0);
        // An empty result counts as a warning, not as a failure, and must not bring up a message.
        QCOMPARE(fm.Failures(), QStringList());
        QCOMPARE(messages.texts, QStringList());
        // For the empty table FormShow's load already found nothing, and the choice loads a second
        // time. One warning is left, so warnings do not add up from load to load.
        QCOMPARE(fm.Warnings().size(), 1);
        QVERIFY2(fm.Warnings().first().contains(warning), qPrintable(fm.Warnings().first()));
        QVERIFY(fm.StatusText->text().contains(warning));
    }
};

VELORIN_TEST_MAIN(TestDemoWindow)
#include "test_demo_window.moc"
