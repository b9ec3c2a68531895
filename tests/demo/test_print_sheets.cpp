#include "support/printed_pdf.h"
#include "support/testenv.h"

#include "demo/chart_pipeline.h"
#include "demo/sample_database.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/chart/org_chart.h>
#include <velorin/chart/sheets.h>
#include <velorin/platform/display_list.h>
#include <velorin/print/chart_printing.h>
#include <velorin/print/preview_printer.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/preview_form.h>
#include <velorin/widgets/preview_page.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace velorin;

// Sheets of chosen paper through the PDF print queue: what is printed is
// what the PDF export writes, on the same paper, with the overview sheet
// and the print dialog's page range; and the preview shows the same.
namespace {

// The PDF export of the window's chart as it stands, into `path`.
bool ExportPdf(TVelorinDemoFm& fm, const QString& path) {
    QFile file(path);
    QString error;
    return file.open(QIODevice::WriteOnly) && fm.Pipeline().WritePdf(file, &error);
}

// Where the ink of one rendering of a page differs from another's: the
// bounds of the ink of the whole page and of each margin band (`band`
// pixels wide; labels and marks stand there), within `slack` pixels (the
// queue renders the job again, text with other fonts). Light ink counts,
// so that small text shows at a coarse resolution. Empty when they agree.
QString InkDifference(const QImage& a, const QImage& b, int band, int slack) {
    if (a.size() != b.size()) {
        return QStringLiteral("%1x%2 against %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    }
    const int w = a.width();
    const int h = a.height();
    const QList<QPair<QString, QRect>> regions = {
        {QStringLiteral("page"), a.rect()},
        {QStringLiteral("top margin"), QRect(0, 0, w, band)},
        {QStringLiteral("bottom margin"), QRect(0, h - band, w, band)},
        {QStringLiteral("left margin"), QRect(0, 0, band, h)},
        {QStringLiteral("right margin"), QRect(w - band, 0, band, h)},
    };
    for (const auto& [name, area] : regions) {
        const QRect ia = printed::darkBounds(a.copy(area), 215);
        const QRect ib = printed::darkBounds(b.copy(area), 215);
        const bool same =
            ia.isEmpty() == ib.isEmpty() &&
            (ia.isEmpty() ||
             (qAbs(ia.left() - ib.left()) <= slack && qAbs(ia.top() - ib.top()) <= slack &&
              qAbs(ia.right() - ib.right()) <= slack && qAbs(ia.bottom() - ib.bottom()) <= slack));
        if (!same) {
            return QStringLiteral("%1: ink at (%2,%3 %4x%5) against (%6,%7 %8x%9)")
                .arg(name)
                .arg(ia.x())
                .arg(ia.y())
                .arg(ia.width())
                .arg(ia.height())
                .arg(ib.x())
                .arg(ib.y())
                .arg(ib.width())
                .arg(ib.height());
        }
    }
    return QString();
}

// Printed page `printedPage` shows what exported page `exportedPage` does,
// on paper of the same size. A landscape page comes out of the queue on
// portrait paper, turned a quarter counter-clockwise, as a printer feeding
// portrait paper prints it; it is turned back to compare.
void CompareSheets(const QString& printedPdf, int printedPage, const QString& exportedPdf,
                   int exportedPage, double marginMm) {
    const QString where =
        QStringLiteral("printed page %1, exported page %2").arg(printedPage).arg(exportedPage);
    const QSizeF size = printed::pageSizePoints(printedPdf, printedPage);
    const QSizeF expected = printed::pageSizePoints(exportedPdf, exportedPage);
    const auto near = [](QSizeF x, QSizeF y) {
        return qAbs(x.width() - y.width()) < 1.5 && qAbs(x.height() - y.height()) < 1.5;
    };
    const bool turned = !near(size, expected) && near(size.transposed(), expected);
    QVERIFY2(near(size, expected) || turned,
             qPrintable(where + QStringLiteral(": %1 x %2 pt against %3 x %4 pt")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(expected.width())
                                    .arg(expected.height())));
    const int dpi = 30;
    QImage page = printed::rasterise(printedPdf, printedPage, dpi);
    if (turned) {
        page = page.transformed(QTransform().rotate(90));
    }
    const int band = int(marginMm / 25.4 * dpi) - 1;
    const QString difference =
        InkDifference(page, printed::rasterise(exportedPdf, exportedPage, dpi), band, 2);
    QVERIFY2(difference.isEmpty(), qPrintable(where + QStringLiteral(": ") + difference));
}

} // namespace

class TestPrintSheets : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString sample_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sample_ = dir_.filePath(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
        QVERIFY(TPreviewPrinter::PrinterInstalled());
    }

    void printsOnTheChosenPaper_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<bool>("cutMarks");
        QTest::addColumn<double>("overlapMm");
        // The printed page: the paper as the queue feeds it, portrait.
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<QString>("tag"); // names the job
        QTest::newRow("A3 portrait, labels")
            << int(QPageSize::A3) << int(QPageLayout::Portrait) << true << false << 0.0
            << QSizeF(842, 1191) << QStringLiteral("a3-portrait");
        QTest::newRow("Legal landscape, labels, cut marks, overlap")
            << int(QPageSize::Legal) << int(QPageLayout::Landscape) << true << true << 8.0
            << QSizeF(612, 1008) << QStringLiteral("legal-landscape");
    }

    void printsOnTheChosenPaper() {
        QFETCH(int, paper);
        QFETCH(int, orientation);
        QFETCH(bool, labels);
        QFETCH(bool, cutMarks);
        QFETCH(double, overlapMm);
        QFETCH(QSizeF, points);

        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        PageSetup setup;
        setup.SetPaper(QPageSize::PageSizeId(paper));
        setup.SetOrientation(QPageLayout::Orientation(orientation));
        setup.SetSheetLabels(labels);
        setup.SetCutMarks(cutMarks);
        setup.SetOverlapMm(overlapMm);
        fm.ApplyPageSetup(setup);
        TPreviewPrinter& printer = fm.OrgControl1->PrinterModel();
        // The queue offers every paper there is a name for.
        QCOMPARE(printer.PaperNotOffered(), QString());
        QFETCH(QString, tag);
        printer.Title = printed::uniqueTitle(QStringLiteral("paper-") + tag);
        QVERIFY(fm.PrintBtnClick());
        QCOMPARE(fm.Failures(), QStringList());
        const QString pdf = printed::takeJobPdf(printer.Title);
        QVERIFY2(!pdf.isEmpty(), "the print queue wrote no PDF for the job");

        const QString exported = testenv::artifactDir() + QLatin1Char('/') + printer.Title +
                                 QStringLiteral("-export.pdf");
        QVERIFY(ExportPdf(fm, exported));
        const TPageControl& grid = fm.OrgControl1->PageControl();
        const int sheets = grid.ColPages() * grid.RowPages();
        QVERIFY(sheets > 1);
        QCOMPARE(printed::pageCount(pdf), sheets);
        QCOMPARE(printed::pageCount(exported), sheets);
        const QSizeF first = printed::pageSizePoints(pdf, 1);
        QVERIFY2(qAbs(first.width() - points.width()) < 1.5 &&
                     qAbs(first.height() - points.height()) < 1.5,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(first.width()).arg(first.height())));
        for (int page = 1; page <= sheets; ++page) {
            CompareSheets(pdf, page, exported, page, setup.MarginMm());
        }
        // The labels as text: the queue's PDF keeps text as drawn glyphs
        // that no text extraction reads back, so they are read from the
        // export, whose margins the printed sheets' ink matched above.
        const QString last = printed::text(exported, sheets);
        const QString lastLabel =
            SheetRowLetters(grid.RowPages() - 1) + QString::number(grid.ColPages());
        QVERIFY2(last.contains(lastLabel), qPrintable(last));
        QVERIFY2(printed::text(exported, 1).contains(QStringLiteral("A1")),
                 qPrintable(printed::text(exported, 1)));
    }

    // The page store's sheets a job takes: the print dialog's page range
    // (sheet numbers, past the last one naming none) before the sheets
    // chosen otherwise, and every sheet without either.
    void jobsTakeTheDialogsPageRange_data() {
        QTest::addColumn<QString>("range");     // as the dialog takes it; empty: none
        QTest::addColumn<QList<int>>("chosen"); // empty: none chosen
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("no range") << QString() << QList<int>{} << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("no range, chosen") << QString() << QList<int>{3, 1} << QList<int>{3, 1};
        QTest::newRow("range") << QStringLiteral("2-3") << QList<int>{} << QList<int>{1, 2};
        QTest::newRow("range before chosen")
            << QStringLiteral("2-3") << QList<int>{0} << QList<int>{1, 2};
        QTest::newRow("two ranges")
            << QStringLiteral("1,4-5") << QList<int>{} << QList<int>{0, 3, 4};
        QTest::newRow("past the last sheet")
            << QStringLiteral("4-9") << QList<int>{} << QList<int>{3, 4};
    }

    void jobsTakeTheDialogsPageRange() {
        QFETCH(QString, range);
        QFETCH(QList<int>, chosen);
        QFETCH(QList<int>, expected);
        TPreviewPrinter store;
        QVERIFY(store.SetupPrinter());
        const DisplayList page(QSize(10, 10));
        for (int i = 0; i < 5; ++i) {
            store.AddPage(&page);
        }
        if (!range.isEmpty()) {
            store.SetupPrinter()->setPrintRange(QPrinter::PageRange);
            store.SetupPrinter()->setPageRanges(QPageRanges::fromString(range));
        }
        const std::vector<int> chosenSheets(chosen.begin(), chosen.end());
        const std::vector<int> taken =
            store.PagesToPrint(chosen.isEmpty() ? nullptr : &chosenSheets);
        QCOMPARE(QList<int>(taken.begin(), taken.end()), expected);
    }

    // The preview's print dialog offers a range of the chart's sheets and
    // hands the range chosen to the printer, for the jobs that follow (the
    // print server does not cut it from the job).
    void thePreviewsPrintDialogChoosesTheRange() {
        TPreviewPrinter store;
        QVERIFY(store.SetupPrinter());
        const DisplayList page(QSize(10, 10));
        for (int i = 0; i < 6; ++i) {
            store.AddPage(&page);
        }
        TPreviewForm form;
        form.SetPages(&store);
        form.SetGrid(2, 3);
        bool answered = false;
        // The dialog runs modally: answer it from inside its own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
            auto* first = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
            auto* last = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
            if (!range || !first || !last) {
                dialog->reject();
                return;
            }
            answered = dialog->testOption(QAbstractPrintDialog::PrintPageRange) &&
                       dialog->minPage() == 1 && dialog->maxPage() == 6;
            // Sheets 2 to 3, as a user sets them in the dialog's range.
            range->setChecked(true);
            first->setValue(2);
            last->setValue(3);
            dialog->accept();
        });
        form.PrintSetup1Click();
        QVERIFY(answered);
        const std::vector<int> taken = store.PagesToPrint();
        QCOMPARE(QList<int>(taken.begin(), taken.end()), (QList<int>{1, 2}));
    }

    // A job with the overview asked for and a page range chosen in the print
    // dialog: the overview first, then only the sheets of the range, as the
    // PDF export of those sheets has them.
    void printsTheOverviewAndTheDialogsRange() {
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        PageSetup setup;
        setup.SetPaper(QPageSize::A4);
        setup.SetSheetLabels(true);
        fm.ApplyPageSetup(setup);
        fm.Pipeline().SetOverview(true);
        TPreviewPrinter& printer = fm.OrgControl1->PrinterModel();
        QPrinter* dialogPrinter = printer.SetupPrinter();
        QVERIFY(dialogPrinter);
        dialogPrinter->setPrintRange(QPrinter::PageRange);
        dialogPrinter->setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
        printer.Title = printed::uniqueTitle(QStringLiteral("overview-range"));
        QVERIFY(fm.PrintBtnClick());
        QCOMPARE(fm.Failures(), QStringList());
        const QString pdf = printed::takeJobPdf(printer.Title);
        QVERIFY2(!pdf.isEmpty(), "the print queue wrote no PDF for the job");
        QCOMPARE(printed::pageCount(pdf), 3);

        // The export of the same sheets, numbered among the chart's own.
        QVERIFY(fm.Pipeline().ChooseSheets(QStringLiteral("2-3"), nullptr));
        const QString exported = testenv::artifactDir() + QLatin1Char('/') + printer.Title +
                                 QStringLiteral("-export.pdf");
        QVERIFY(ExportPdf(fm, exported));
        QCOMPARE(printed::pageCount(exported), 3);
        for (int page = 1; page <= 3; ++page) {
            CompareSheets(pdf, page, exported, page, setup.MarginMm());
        }
        // The overview carries every sheet's label, the sheets their own
        // (read from the export, as above).
        const QString overview = printed::text(exported, 1);
        for (const QString& label :
             {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}) {
            QVERIFY2(overview.contains(label), qPrintable(overview));
        }
        QVERIFY(printed::text(exported, 2).contains(QStringLiteral("A2")));
    }

    // The preview of sheets with labels, cut marks and a glue strip, and
    // the overview asked for: the overview comes first, above the grid of
    // the chart's sheets, and is not one of the numbered pages.
    void previewShowsTheOverviewFirstUnnumbered() {
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        PageSetup setup;
        setup.SetPaper(QPageSize::A4);
        setup.SetSheetLabels(true);
        setup.SetCutMarks(true);
        setup.SetOverlapMm(8);
        fm.ApplyPageSetup(setup);
        fm.Pipeline().SetOverview(true);
        TOrgControl& control = *fm.OrgControl1;
        control.RenderPages();
        control.FillPageStore();
        TPreviewPrinter& store = control.PrinterModel();
        const int rows = control.PageControl().RowPages();
        const int columns = control.PageControl().ColPages();
        QCOMPARE(store.PageCount(), rows * columns);
        QVERIFY(store.Overview());

        TPreviewForm form;
        form.SetPages(&store);
        form.SetGrid(rows, columns);
        form.setWindowState(Qt::WindowNoState);
        form.resize(1000, 749);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.grab().save(testenv::artifactDir() + QStringLiteral("/preview-overview.png"));

        TPage* overview = form.OverviewPage();
        QVERIFY(overview);
        QCOMPARE(int(form.Sheets.size()), rows * columns);
        QCOMPARE(form.CurPageLabel()->text(), QStringLiteral("Page 1 of %1").arg(rows * columns));
        // First: in the first column, a whole sheet above the first page.
        const QPoint firstPage = form.Sheets[0].second->pos();
        QCOMPARE(overview->size(), form.Sheets[0].second->size());
        QCOMPARE(overview->pos(), firstPage - QPoint(0, overview->height()));

        const QImage picture = overview->PaintArea()->grab().toImage();
        picture.save(testenv::artifactDir() + QStringLiteral("/preview-overview-sheet.png"));
        // The sheets' outlines and labels are drawn in red over the chart.
        int red = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                red += c.red() > c.green() + 60 && c.red() > c.blue() + 60 ? 1 : 0;
            }
        }
        QVERIFY2(red > 50, qPrintable(QString::number(red)));

        // A page's sheet has its labels and marks in the margins: ink in the
        // paper's outer band, which the chart never reaches.
        const QImage sheet = form.Sheets[0].second->PaintArea()->grab().toImage();
        sheet.save(testenv::artifactDir() + QStringLiteral("/preview-labelled-sheet.png"));
        const PageMetrics m = store.Metrics();
        const double toScreen = double(sheet.width()) / m.paperWidth;
        const int band = int((m.paperLeft - m.overlapX) * toScreen) - 1;
        QVERIFY(band >= 2);
        int inked = 0;
        const QRect inside = sheet.rect().adjusted(band, band, -band, -band);
        for (int y = 0; y < sheet.height(); ++y) {
            for (int x = 0; x < sheet.width(); ++x) {
                inked += !inside.contains(x, y) && qGray(sheet.pixel(x, y)) < 200 ? 1 : 0;
            }
        }
        QVERIFY2(inked > 10, "nothing in the margins");

        // Saved from the preview, the overview leads the PDF.
        const QString saved = dir_.filePath(QStringLiteral("preview.pdf"));
        QVERIFY(form.SaveAsPdf(saved));
        QCOMPARE(printed::pageCount(saved), rows * columns + 1);
        QVERIFY(printed::text(saved, 1).contains(QStringLiteral("A1")));
    }
};

VELORIN_TEST_MAIN(TestPrintSheets)
#include "test_print_sheets.moc"
