/*
 * Drives the page setup dialog and the demo window directly, calling the window's handlers and
 * triggering its actions, then reads the outcome from the chart and the controls. An empty
 * optional PageSetup stands for the printer's own page throughout: in the dialog, in the settings
 * and in ApplyPageSetup. The window tests build their own TVelorinDemoFm on the sample database
 * that initTestCase writes, so no window state passes from one test to the next.
 */
#include "support/testenv.h"

#include "demo/chart_pipeline.h"
#include "demo/sample_database.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/chart/box_navigation.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/print/preview_printer.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/page_setup_dialog.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace velorin;

// The window's page setup: the dialog, the paper it lays the chart out on,
// keeping it between runs, and the fit to sheets.
class TestPageSetupWindow : public QObject {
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

    void theDialogGivesWhatItShows() {
        PageSetupDialog dialog;
        QVERIFY(!dialog.Setup()); // the printer's page at first
        PageSetup setup;
        setup.SetPaper(QPageSize::A3);
        setup.SetOrientation(QPageLayout::Portrait);
        setup.SetMarginsMm(12.5);
        setup.SetSheetLabels(true);
        setup.SetOverlapMm(6);
        dialog.SetSetup(setup);
        QVERIFY(dialog.Setup());
        QVERIFY(*dialog.Setup() == setup);
        // Margins that leave no paper cannot be confirmed.
        QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isEnabled());
        // The setup above is A3 portrait, 297 mm wide, so a margin of 300 mm on one side alone is
        // already more than the sheet.
        dialog.Margins->setValue(300);
        QVERIFY(!dialog.Usable());
        QVERIFY(!ok->isEnabled());
        // With the printer's page chosen the margins no longer count, so OK comes back although
        // the test has not put the margin right.
        dialog.PrinterPage->setChecked(true);
        QVERIFY(!dialog.Setup());
        QVERIFY(ok->isEnabled());
    }

    void thePageSetupIsKept() {
        // An INI file in the temporary directory keeps the user's own settings out of the test,
        // and it does not exist yet, so the first load finds nothing.
        QSettings settings(dir_.filePath(QStringLiteral("kept.ini")), QSettings::IniFormat);
        QVERIFY(!LoadPageSetup(settings));
        PageSetup setup;
        setup.SetPaper(QPageSize::Tabloid);
        setup.SetMarginsMm(7);
        setup.SetCutMarks(true);
        SavePageSetup(settings, setup);
        const std::optional<PageSetup> kept = LoadPageSetup(settings);
        QVERIFY(kept);
        QVERIFY(*kept == setup);
        // Saving an empty setup has to clear the one stored before, or the next load would bring
        // the Tabloid page back.
        SavePageSetup(settings, std::nullopt);
        QVERIFY(!LoadPageSetup(settings));
    }

    // The overview sheet is asked for in the dialog, on any paper, and the
    // dialog shows what was asked when it opens again.
    void theDialogAsksForTheOverview() {
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        QVERIFY(!fm.OrgControl1->PrinterModel().OverviewWanted());
        QList<bool> shown;
        // Must be called before the click that opens the dialog, because that click does not
        // return until the dialog closes. The zero timer fires once the dialog's loop runs; by
        // then this call has returned, so check is captured by value.
        const auto answer = [&](bool check) {
            // The dialog runs modally: answer it from inside its own event loop.
            QTimer::singleShot(0, [&shown, check] {
                auto* dialog = qobject_cast<PageSetupDialog*>(QApplication::activeModalWidget());
                // Without the dialog nothing is added to shown, and the comparison at the end of
                // the test fails.
                if (!dialog) {
                    return;
                }
                // Read before the box is changed, so it records the state the dialog opened with.
                shown << dialog->OverviewSheet->isChecked();
                dialog->grab().save(testenv::artifactDir() + QStringLiteral("/page-setup.png"));
                dialog->OverviewSheet->setChecked(check);
                dialog->accept();
            });
        };
        answer(true);
        fm.PageSetupBtnClick();
        QVERIFY(fm.OrgControl1->PrinterModel().OverviewWanted());
        answer(false);
        fm.PageSetupBtnClick();
        QVERIFY(!fm.OrgControl1->PrinterModel().OverviewWanted());
        // The first opening finds the overview off; the second finds it on, as the first answer
        // left it.
        QCOMPARE(shown, (QList<bool>{false, true}));
    }

    void theWindowLaysTheChartOutOnThePaper() {
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        PageSetup setup;
        setup.SetPaper(QPageSize::A3);
        setup.SetOrientation(QPageLayout::Portrait);
        fm.ApplyPageSetup(setup);
        // A reference to the live chart, so the checks below see each later change of page and
        // zoom.
        const TOrgChart& chart = fm.OrgControl1->Chart();
        const PageMetrics expected = setup.MetricsFor(PageMetrics::NoPrinter());
        QCOMPARE(chart.Metrics().pageWidthPx, expected.pageWidthPx);
        QCOMPARE(chart.OutlineGrid().OutlinePageHeight, expected.pageHeightPx);

        const std::optional<int> zoom = fm.FitToSheets(2, 1);
        QVERIFY(zoom);
        QCOMPARE(chart.ZoomPercent, *zoom);
        // The fit may use fewer columns than the two allowed, so this is an upper limit; with one
        // row allowed, the row count can be compared exactly.
        QVERIFY(chart.PageControl().ColPages() <= 2);
        QCOMPARE(chart.PageControl().RowPages(), 1);
        QCOMPARE(fm.ZomComboBox->currentText(), QStringLiteral("%1%").arg(*zoom));

        fm.ApplyPageSetup(std::nullopt);
        QCOMPARE(chart.Metrics().pageWidthPx, PageMetrics::NoPrinter().pageWidthPx);
    }
    // The window's Keep Boxes Whole: the outlines show the wall's own
    // sheets, a fit keeps to it, and turning it off gives the plain grid back.
    void theWindowKeepsBoxesWhole() {
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        const TOrgChart& chart = fm.OrgControl1->Chart();
        // Columns and zoom are noted before anything changes, to compare with once the option is
        // off again.
        const int plainColumns = chart.PageControl().ColPages();
        const QString plainZoom = fm.ZomComboBox->currentText();
        QVERIFY(chart.OutlineGrid().OutlineSheets.empty());
        fm.KeepWholeAct->trigger();
        QVERIFY(fm.KeepWholeAct->isChecked());
        QVERIFY(chart.KeepsBoxesWhole());
        QCOMPARE(chart.KeepWholeProblem(), QString());
        QVERIFY(!chart.KeptSheets().empty());
        QCOMPARE(chart.OutlineGrid().OutlineSheets.size(), chart.KeptSheets().size());

        const std::optional<int> zoom = fm.FitToSheets(3, 2);
        QVERIFY(zoom);
        QVERIFY(!chart.KeptSheets().empty());
        QVERIFY(chart.PageControl().ColPages() <= 3 && chart.PageControl().RowPages() <= 2);

        fm.KeepWholeAct->trigger();
        QVERIFY(!chart.KeepsBoxesWhole());
        QVERIFY(chart.OutlineGrid().OutlineSheets.empty());
        // The fit to 3 by 2 sheets may have left another zoom, and turning the option off does not
        // undo that. The old zoom has to be back before the column counts can match.
        fm.ZomComboBox->setCurrentText(plainZoom);
        fm.ZomComboBoxChange();
        QCOMPARE(chart.PageControl().ColPages(), plainColumns);
    }
    // Chart the Selected Branch: Finance and what lies under it, alone, also
    // at another level; Chart the Whole Organisation brings the rest back.
    void theWindowChartsTheSelectedBranch() {
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        TOrgControl& control = *fm.OrgControl1;
        // Collects the codes of the visible boxes only, as ChartBoxes can also give hidden ones,
        // and sorts them so that the order of the boxes does not matter.
        const auto shownCodes = [&] {
            QStringList codes;
            for (const TOrgBase* box : ChartBoxes(control.Chart())) {
                if (box->Visible()) {
                    codes << box->DataInfo().CodeRef();
                }
            }
            codes.sort();
            return codes;
        };
        const QStringList whole = shownCodes();
        // Charting a branch needs a selected box, and going back to the whole needs a branch on
        // show; at the start there is neither.
        QVERIFY(!fm.BranchAct->isEnabled());
        QVERIFY(!fm.WholeOrgAct->isEnabled());
        // Stays null if no box has the code, which stops the test below before SelectBox gets it.
        // The pointer serves only for the selection; later checks look the boxes up afresh.
        TOrgBase* finance = nullptr;
        for (TOrgBase* box : ChartBoxes(control.Chart())) {
            if (box->DataInfo().CodeRef() == QLatin1String("A1200")) {
                finance = box;
            }
        }
        QVERIFY(finance);
        control.SelectBox(finance);
        QVERIFY(fm.BranchAct->isEnabled());

        fm.BranchAct->trigger();
        QCOMPARE(shownCodes(), (QStringList{"A1200", "A1210", "A1220"}));
        QVERIFY(fm.WholeOrgAct->isEnabled());
        QVERIFY2(fm.StatusText->text().contains(QLatin1String("of the branch \"A1200\"")),
                 qPrintable(fm.StatusText->text()));
        // Levels count from the organisation's root: Finance is on level 3.
        fm.ComboBox2->setCurrentIndex(3);
        fm.ComboBox2Change();
        QCOMPARE(shownCodes(), QStringList{"A1200"});

        fm.WholeOrgAct->trigger();
        // The level limit is a separate choice from the branch, so both are undone before
        // comparing with the full list.
        fm.ComboBox2->setCurrentIndex(0);
        fm.ComboBox2Change();
        QCOMPARE(shownCodes(), whole);
        QVERIFY(!fm.WholeOrgAct->isEnabled());
    }
};

VELORIN_TEST_MAIN(TestPageSetupWindow)
#include "test_page_setup_window.moc"
