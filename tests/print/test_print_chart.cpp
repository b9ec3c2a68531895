/*
 * Sends a chart through the printer and opens its preview, checking that both give one sheet per
 * chart page. The printing test takes page metrics from the printer, lays out three columns by two
 * rows and puts a single line on one page, so the other sheets must be blank. The preview test
 * reads the window from a timer callback while ShowPreview is still blocking.
 */
#include "support/page_ink.h"
#include "support/printed_pdf.h"
#include "support/testenv.h"
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/org_line_group.h>
#include <velorin/platform/display_list.h>
#include <velorin/print/chart_printing.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/preview_form.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace velorin;

// Printing a chart through the PDF print queue: one job, one sheet per page.
class TestPrintChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(TPreviewPrinter::PrinterInstalled()); }
    void printsEveryPageAsOneJob();
    void previewOpensModallyOverFreshPages();
};

void TestPrintChart::printsEveryPageAsOneJob() {
    TPreviewPrinter printer;
    TOrgChart chart;
    // The printer's metrics go in before the page area is set up, because the segment below is
    // placed by the page size in pixels.
    ApplyPrinterMetrics(chart, printer);
    chart.PageControl().SetColPages(3);
    chart.PageControl().SetRowPages(2);
    chart.SetupPageArea();
    // A vertical segment on the fifth page (second row, middle column).
    auto* segment = new TOrgLine(&chart);
    segment->SetDirection(drUpDown);
    // One page width plus 200 across and one page height plus 100 down lands in column 1, row 1,
    // counted from zero. Pages run row by row, so the index is 1 * 3 + 1 = 4, the fifth sheet.
    segment->SetBounds(chart.PanelOffsetX() + chart.Metrics().pageWidthPx + 200,
                       chart.PanelOffsetY() + chart.Metrics().pageHeightPx + 100, 1, 300);
    TOrgLineGroup group;
    group.AppendLine(QStringLiteral("U"), segment);
    chart.LineGroups().AddCopy(group);
    printer.Title = printed::uniqueTitle(QStringLiteral("chart"));

    QCOMPARE(PrintChart(chart, printer), PrintOutcome::Printed);
    // Blank pages count as well: 3 * 2 = 6.
    QCOMPARE(printer.PageCount(), 6);

    const QString pdf = printed::takeJobPdf(printer.Title);
    QVERIFY2(!pdf.isEmpty(), "the print queue wrote no PDF for the job");
    QCOMPARE(printed::pageCount(pdf), 6);
    const int dpi = 72;
    // The expected place comes from the ink in the page's own picture, index 4 for sheet 5.
    const QRect drawn = page_ink::Bounds(*chart.PagePictures()[4].second);
    for (int sheet = 1; sheet <= 6; ++sheet) {
        const QRect found = printed::darkBounds(printed::rasterise(pdf, sheet, dpi));
        if (sheet != 5) {
            QVERIFY2(found.isEmpty(),
                     qPrintable(QStringLiteral("sheet %1 is not blank").arg(sheet)));
            continue;
        }
        const QRectF expected = printed::onSheet(drawn, *printer.PrinterHandle(),
                                                 printed::pageSizePoints(pdf, sheet), dpi);
        // Centres are compared because a thin line's width can round up when rasterised, while its
        // middle hardly moves.
        QVERIFY(qAbs(found.center().x() - expected.center().x()) <= 1.5);
        QVERIFY(qAbs(found.center().y() - expected.center().y()) <= 1.5);
    }
}

void TestPrintChart::previewOpensModallyOverFreshPages() {
    TOrgControl control(nullptr, true);
    control.PageControl().SetColPages(3);
    control.PageControl().SetRowPages(2);
    QString title;
    QString pageText;
    bool modal = false;
    int sheets = 0;
    // The preview runs modally: answer it from inside its own event loop.
    QTimer::singleShot(0, [&] {
        // The findings are copied into the locals here, while the form is still open.
        QWidget* window = QApplication::activeModalWidget();
        if (auto* form = dynamic_cast<TPreviewForm*>(window)) {
            title = form->windowTitle();
            pageText = form->CurPageLabel()->text();
            modal = form->isModal();
            sheets = int(form->Sheets.size());
        }
        // Closes whatever modal window is up, even one of another type; otherwise its event loop
        // would keep running and the test would hang.
        if (window) {
            window->close();
        }
    });
    // Returns after the window has closed, so the captured values are set by the time they are
    // compared.
    QVERIFY(control.ShowPreview());
    QCOMPARE(title, QStringLiteral("Velorin Preview"));
    QCOMPARE(pageText, QStringLiteral("Page 1 of 6"));
    QVERIFY(modal);
    QCOMPARE(sheets, 6);
    QCOMPARE(control.PrinterModel().PageCount(), 6);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

VELORIN_TEST_MAIN(TestPrintChart)
#include "test_print_chart.moc"
