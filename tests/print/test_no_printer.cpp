/*
 * Checks what TPreviewPrinter reports and does when Qt lists no printers: fixed page metrics take
 * the place of a real printer's, and print calls return false while the recorded page stays in the
 * model. The first test establishes the setting, a queue that exists on the machine yet stays out
 * of the application's reach.
 */
#include "support/printed_pdf.h"
#include "support/testenv.h"
#include <velorin/platform/display_list.h>
#include <velorin/print/preview_printer.h>

#include <QApplication>
#include <QPrinterInfo>
#include <QtTest>

using namespace velorin;

// Runs where no print server is reachable (the test's environment points the
// print client at a server that does not exist), as on a machine without printers.
class TestNoPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queueIsHiddenNotAbsent();
    void metricsFallBack();
    void printingAnswersFalse();
};

void TestNoPrinter::queueIsHiddenNotAbsent() {
    bool queueExists = false;
    // lpstat can find the queue only by reaching the real print server, so this one call must not
    // follow the CUPS_SERVER setting the test runs under.
    printed::run(QStringLiteral("lpstat"), {"-p", printed::queueName()}, &queueExists,
                 {QStringLiteral("CUPS_SERVER")});
    QVERIFY2(queueExists, "the PDF print queue should exist on the machine");
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    QVERIFY(!TPreviewPrinter::PrinterInstalled());
}

void TestNoPrinter::metricsFallBack() {
    TPreviewPrinter model;
    QVERIFY(model.PrinterHandle() == nullptr);
    QCOMPARE(model.SelectedIndex(), -1);
    QCOMPARE(model.PrinterPageWidth(), 6758);
    QCOMPARE(model.PrinterPageHeight(), 4732);
    QCOMPARE(model.PrinterDpiX(), 600);
    QCOMPARE(model.PrinterDpiY(), 600);
    QCOMPARE(model.PrinterScaleX(), 6.2);
    QCOMPARE(model.PrinterScaleY(), 6.2);
    // Screen size follows from the ratio: 6758 / 6.2 = 1090, and 4732 / 6.2 = 763.2, kept as 763.
    QCOMPARE(model.PageWidthPx(), 1090);
    QCOMPARE(model.PageHeightPx(), 763);

    model.SetOrientation(poPortrait);
    QCOMPARE(model.Orientation(), poPortrait);
    QCOMPARE(model.PrinterPageWidth(), 6758);
}

void TestNoPrinter::printingAnswersFalse() {
    TPreviewPrinter model;
    DisplayList picture(QSize(model.PrinterPageWidth(), model.PrinterPageHeight()));
    picture.FillRect(QRect(0, 0, 100, 100), Qt::black);
    model.AddPage(&picture);
    QVERIFY(!model.PrintRange(0, 0));
    QVERIFY(!model.PrintAll());
    // A refused print must not leave a wait cursor over the application.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    QCOMPARE(model.PageCount(), 1);
}

VELORIN_TEST_MAIN(TestNoPrinter)
#include "test_no_printer.moc"
