/*
 * Drives TPreviewPrinter against an installed print queue and checks its page metrics, its stored
 * pages and the PDF each job produces. Pages are DisplayList pictures sized in printer dots and
 * handed over by pointer. A printed job is found again by its title, rasterised, and its dark area
 * compared with the place where the picture had its mark. Printing is also expected to leave no
 * override cursor behind, whether it succeeds or throws.
 */
#include "support/printed_pdf.h"
#include "support/testenv.h"
#include <velorin/platform/display_list.h>
#include <velorin/print/preview_printer.h>

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

#include <stdexcept>
#include <vector>

using namespace velorin;

namespace {

// One raster pixel per PDF point.
constexpr int kRasterDpi = 72;

// Compares outer edges. QRect::right() is one less than x + width while QRectF::right() is exactly
// x + width, so the found rectangle's far edges are summed by hand: at x 5 and width 10, right()
// is 14 but the edge lies at 15.
bool Near(const QRect& found, const QRectF& expected, double tolerance = 1.5) {
    return std::abs(found.left() - expected.left()) <= tolerance &&
           std::abs(found.top() - expected.top()) <= tolerance &&
           std::abs(found.x() + found.width() - expected.right()) <= tolerance &&
           std::abs(found.y() + found.height() - expected.bottom()) <= tolerance;
}

QString Describe(const QRectF& r) {
    return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Each test that prints or measures builds its own model, so orientation and stored pages do not
// carry over between tests.
class TestPreviewPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void landscapeDefaultPrinterAtCreation();
    void metricsFollowTheCurrentPrinter();
    void printsARangeAsOneJobAtThePicturesPlaces();
    void emptyStorePrintsAnEmptyJob();
    void badRangeThrowsAndRestoresTheCursor();
};

// Qt Test runs this first and skips the test functions if it fails, so a missing queue gives one
// clear message.
void TestPreviewPrinter::initTestCase() {
    QVERIFY2(TPreviewPrinter::PrinterInstalled(),
             "the PDF print queue is missing (scripts/cups-queue.sh sets it up)");
}

void TestPreviewPrinter::landscapeDefaultPrinterAtCreation() {
    TPreviewPrinter model;
    QCOMPARE(model.Orientation(), poLandscape);
    QVERIFY(model.PrinterHandle() != nullptr);
    QCOMPARE(model.PrinterHandle()->printerName(), QPrinterInfo::defaultPrinterName());
    QCOMPARE(model.SelectedIndex(),
             QPrinterInfo::availablePrinterNames().indexOf(QPrinterInfo::defaultPrinterName()));
    // The model's setting, the QPrinter's layout and the page's dimensions are checked separately,
    // so a model that merely records the orientation would fail.
    QCOMPARE(model.PrinterHandle()->pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(model.PrinterPageWidth() > model.PrinterPageHeight());
}

void TestPreviewPrinter::metricsFollowTheCurrentPrinter() {
    TPreviewPrinter model;
    const QPrinter& printer = *model.PrinterHandle();
    QCOMPARE(model.PrinterDpiX(), printer.resolution());
    QCOMPARE(model.PrinterDpiY(), printer.resolution());
    // At 600 dots per inch the scale is 6.25 printer dots to a screen pixel.
    QCOMPARE(model.PrinterScaleX(), printer.resolution() / 96.0);

    // A page on screen is the printable area at 96 pixels per inch.
    const QRectF inches = printer.pageLayout().paintRect(QPageLayout::Inch);
    // Ten printable inches make 960 pixels; one pixel of slack covers rounding.
    QVERIFY(std::abs(model.PageWidthPx() - inches.width() * 96) <= 1.0);
    QVERIFY(std::abs(model.PageHeightPx() - inches.height() * 96) <= 1.0);

    // Nothing is cached: the next query sees the new orientation.
    const int landscapeWidthPx = model.PageWidthPx();
    model.SetOrientation(poPortrait);
    QCOMPARE(model.Orientation(), poPortrait);
    QVERIFY(model.PrinterPageWidth() < model.PrinterPageHeight());
    QVERIFY(model.PageWidthPx() < landscapeWidthPx);
    // The horizontal scale serves for the height too, because both resolutions equal the printer's
    // single one. A height of 6000 dots at 6.25 gives 960 pixels.
    QCOMPARE(model.PageHeightPx(), qRound(model.PrinterPageHeight() / model.PrinterScaleX()));
}

void TestPreviewPrinter::printsARangeAsOneJobAtThePicturesPlaces() {
    TPreviewPrinter model;
    const int w = model.PrinterPageWidth();
    const int h = model.PrinterPageHeight();
    // Five pictures, each with one mark of its own place and size.
    std::vector<DisplayList> pictures;
    std::vector<QRect> marks;
    for (int i = 0; i < 5; ++i) {
        // Position and width change with i, so a swapped or shifted page shows. With w = 6000 and
        // h = 4800, picture 1 has its mark at (1300, 1200), 630 wide and 480 high.
        marks.emplace_back(w / 20 + i * w / 6, h / 12 + i * h / 6, w / 8 - i * w / 50, h / 10);
        pictures.emplace_back(QSize(w, h));
        pictures.back().FillRect(marks.back(), Qt::black);
    }
    // Addresses are taken once the vector is complete, since growing it could move the pictures
    // and leave the pointers dangling.
    for (const DisplayList& picture : pictures) {
        model.AddPage(&picture);
    }
    model.Title = printed::uniqueTitle(QStringLiteral("range"));

    // Both ends are zero-based and included: pictures 1, 2 and 3 print, while 0 and 4 stay out.
    // Sheet numbers start at 1, so here sheet n carries marks[n].
    QVERIFY(model.PrintRange(1, 3));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    const QString pdf = printed::takeJobPdf(model.Title);
    QVERIFY2(!pdf.isEmpty(), "the print queue wrote no PDF for the job");
    QCOMPARE(printed::pageCount(pdf), 3);
    for (int sheet = 1; sheet <= 3; ++sheet) {
        const QImage image = printed::rasterise(pdf, sheet, kRasterDpi);
        QVERIFY(!image.isNull());
        const QRect found = printed::darkBounds(image);
        const QRectF expected =
            printed::onSheet(marks[static_cast<size_t>(sheet)], *model.PrinterHandle(),
                             printed::pageSizePoints(pdf, sheet), kRasterDpi);
        QVERIFY2(Near(found, expected),
                 qPrintable(QStringLiteral("sheet %1: mark at %2, expected %3")
                                .arg(sheet)
                                .arg(Describe(found), Describe(expected))));
    }
}

void TestPreviewPrinter::emptyStorePrintsAnEmptyJob() {
    TPreviewPrinter model;
    model.Title = printed::uniqueTitle(QStringLiteral("empty"));
    QVERIFY(model.PrintAll());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    const QString pdf = printed::takeJobPdf(model.Title);
    QVERIFY2(!pdf.isEmpty(), "the print queue wrote no PDF for the job");
    // A job without pictures still reports success and comes out as one blank sheet.
    QCOMPARE(printed::pageCount(pdf), 1);
    QVERIFY(printed::darkBounds(printed::rasterise(pdf, 1, kRasterDpi)).isEmpty());
}

void TestPreviewPrinter::badRangeThrowsAndRestoresTheCursor() {
    TPreviewPrinter model;
    DisplayList picture(QSize(model.PrinterPageWidth(), model.PrinterPageHeight()));
    // One picture stored three times is enough, as the checks below concern indexes 0 to 2 and not
    // content.
    for (int i = 0; i < 3; ++i) {
        model.AddPage(&picture);
    }
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, model.PageAt(3));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, model.PageAt(-1));
    // The range starts on a valid page but ends one past the last, so the end has to be checked as
    // well as the start.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, model.PrintRange(1, 3));
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
    model.ClearPages();
    QCOMPARE(model.PageCount(), 0);
}

VELORIN_TEST_MAIN(TestPreviewPrinter)
#include "test_preview_printer.moc"
