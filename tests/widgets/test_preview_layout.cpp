/*
 * Checks the arithmetic of the print preview. LayoutPreviewSheets takes a zoom item, the view
 * size, the page in printer pixels and the grid of sheets, and returns the sheet size, the size of
 * the containing panel and the left base from which SheetPos places each sheet. The tests cover
 * fixed zooms, the two items that fit a sheet to the view, and the zoom text in two locales.
 */
#include "support/testenv.h"
#include <velorin/widgets/preview_layout.h>

#include <QApplication>
#include <QtTest>

using namespace velorin;

// The preview's sheet layout on a 96 pixels-per-inch screen for a printer
// page of 6814 x 4760 printer pixels at 600 dots per inch.
namespace {

PreviewLayoutInput Input(int zoomItem, QSize client, int rows, int columns) {
    PreviewLayoutInput in;
    in.zoomItem = zoomItem;
    in.client = client;
    in.screenPpi = 96;
    in.pageWidth = 6814;
    in.pageHeight = 4760;
    in.dpiX = 600;
    in.dpiY = 600;
    in.rows = rows;
    in.columns = columns;
    return in;
}

// These are positions in the list of zoom items, not percentages; items 0 and 1 fit the sheet to
// the view's height and width.
constexpr int k25 = 3;
constexpr int k400 = 11;

} // namespace

class TestPreviewLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sheetsAtFixedZoom_data();
    void sheetsAtFixedZoom();
    void fitToPageFitsTheHeightOnly_data();
    void fitToPageFitsTheHeightOnly();
    void zoomText();
};

void TestPreviewLayout::sheetsAtFixedZoom_data() {
    QTest::addColumn<int>("zoomItem");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QSize>("sheet");
    QTest::addColumn<QSize>("contain");
    QTest::addColumn<int>("base");
    QTest::addColumn<QPoint>("lastSheet");
    // A sheet side is printer pixels / 600 x 96 x zoom, cut to whole pixels: 6814 x 0.04 = 272.56
    // gives 272 and 4760 x 0.04 = 190.4 gives 190. Sheets that fit leave the panel one pixel
    // smaller than the 1000 x 700 view.
    QTest::newRow("two columns at 25%")
        << k25 << 1 << 2 << QSize(272, 190) << QSize(999, 699) << 111 << QPoint(388, 10);
    QTest::newRow("one page at 25%")
        << k25 << 1 << 1 << QSize(272, 190) << QSize(999, 699) << 710 << QPoint(715, 10);
    // Sheets touch without a gap, so the last one is at 22 + 5 + 2 x 272 = 571 across and 10 + 190
    // = 200 down.
    QTest::newRow("two rows of three at 25%")
        << k25 << 2 << 3 << QSize(272, 190) << QSize(999, 699) << 22 << QPoint(571, 200);
    // 4360 x 3046 per sheet: wider than the view, so the panel is as wide as
    // the sheets plus 20 and the first column starts at 8.
    QTest::newRow("wider than the view at 400%")
        << k400 << 1 << 2 << QSize(4360, 3046) << QSize(8740, 3066) << 3 << QPoint(4368, 10);
}

void TestPreviewLayout::sheetsAtFixedZoom() {
    QFETCH(int, zoomItem);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QSize, sheet);
    QFETCH(QSize, contain);
    QFETCH(int, base);
    QFETCH(QPoint, lastSheet);
    const PreviewLayout layout =
        LayoutPreviewSheets(Input(zoomItem, QSize(1000, 700), rows, columns));
    QCOMPARE(layout.sheet, sheet);
    QCOMPARE(layout.contain, contain);
    QCOMPARE(layout.base, base);
    QCOMPARE(layout.SheetPos(0, 0), QPoint(base + 5, 10));
    QCOMPARE(layout.SheetPos(rows - 1, columns - 1), lastSheet);
}

void TestPreviewLayout::fitToPageFitsTheHeightOnly_data() {
    QTest::addColumn<QSize>("client");
    QTest::newRow("wide view") << QSize(1600, 700);
    QTest::newRow("narrow view") << QSize(300, 700);
    QTest::newRow("low view") << QSize(1000, 211);
}

// Item 0 looks at the height alone, so in the narrow view the sheet becomes wider than the view.
// The tolerance of one pixel allows for cutting to whole numbers.
void TestPreviewLayout::fitToPageFitsTheHeightOnly() {
    QFETCH(QSize, client);
    const PreviewLayout layout = LayoutPreviewSheets(Input(0, client, 1, 1));
    QVERIFY2(qAbs(layout.sheet.height() - (client.height() - 10)) <= 1,
             qPrintable(QString::number(layout.sheet.height())));
    QCOMPARE(layout.sheet.width(), int(layout.scale * 96 * 6814 / 600));

    // Item 1 is the counterpart: it fits the width, again less 10, and leaves the height free.
    const PreviewLayout byWidth = LayoutPreviewSheets(Input(1, client, 1, 1));
    QVERIFY(qAbs(byWidth.sheet.width() - (client.width() - 10)) <= 1);
}

void TestPreviewLayout::zoomText() {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(PreviewZoomText(12.5, english), QStringLiteral("1,250%"));
    // 0.6 has no exact binary form, so the product may fall just short of 0.9; the text must still
    // read 90 and not 89.
    QCOMPARE(PreviewZoomText(0.6 * 1.5, english), QStringLiteral("90%"));
    QCOMPARE(PreviewZoomText(12.5, QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("1.250%"));
}

VELORIN_TEST_MAIN(TestPreviewLayout)
#include "test_preview_layout.moc"
