/*
 * Checks how a chart is divided into sheets of paper: their letters and page numbers, the choice
 * of some by a typed list, the page metrics that follow from paper and margins, and the zoom that
 * fits a given number of sheets. The tests that need a chart build a wide one through a shared
 * helper and read its page control, outline grid or JSON dump. Each chart is local to its test, so
 * no order between tests is needed.
 */
#include "chart/build_fixtures.h"
#include "support/testenv.h"
#include <velorin/chart/layout_dump.h>
#include <velorin/chart/page_fit.h>
#include <velorin/chart/page_setup.h>
#include <velorin/chart/sheet_marks.h>
#include <velorin/chart/sheets.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace velorin;

using namespace fixtures;

namespace {

// A root over one row of `children` wide boxes, one of them with a side box,
// built and arranged against `metrics`.
void BuildWideRow(TOrgChart& chart, int children, const PageMetrics& metrics = {}) {
    // The metrics go in before the build, because BuildChart also arranges the pages and a caller
    // reads the page counts straight afterwards.
    chart.SetPageMetrics(metrics);
    chart.PageControl().SetPageOutLine(true);
    TDataControl feed;
    feed.SetRootCode(QStringLiteral("R"));
    AddWideUnit(feed, QStringLiteral("R"), 1, QString());
    for (int i = 0; i < children; ++i) {
        // The number is padded to three digits, so child 7 is C007 and the codes sort as text in
        // the order they are added.
        AddWideUnit(feed, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), 2,
                    QStringLiteral("R"));
    }
    AddWideUnit(feed, QStringLiteral("S"), 2, QStringLiteral("R"), QStringLiteral("01"));
    chart.BuildChart(&feed, true);
}

} // namespace

class TestSheets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Letters count without a zero digit: single letters take rows 0 to 25 and the 26 x 26 = 676
    // pairs take 26 to 701, so the cases sit on both sides of each change of length.
    void rowLettersGoOnPastZ_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("letters");
        QTest::newRow("first") << 0 << "A";
        QTest::newRow("second") << 1 << "B";
        QTest::newRow("last single") << 25 << "Z";
        QTest::newRow("first double") << 26 << "AA";
        QTest::newRow("second double") << 27 << "AB";
        QTest::newRow("last double") << 701 << "ZZ";
        QTest::newRow("first triple") << 702 << "AAA";
    }
    void rowLettersGoOnPastZ() {
        QFETCH(int, row);
        QFETCH(QString, letters);
        QCOMPARE(SheetRowLetters(row), letters);
    }

    // Without any option the sheets are the page grid, numbered as the page
    // tags on screen number the pages, and the dump lists them.
    void sheetsAreThePageGrid() {
        TOrgChart chart;
        BuildWideRow(chart, 24);
        const TPageControl& grid = chart.PageControl();
        // Index 1, chosen further down, must be the second column of the first row; with a single
        // column it would be B1 and not A2.
        QVERIFY(grid.ColPages() >= 2);
        const std::vector<Sheet> sheets = ChartSheets(chart);
        QCOMPARE(static_cast<int>(sheets.size()), grid.ColPages() * grid.RowPages());
        const PageOutlineGrid& tags = chart.OutlineGrid();
        for (const Sheet& sheet : sheets) {
            // Sheets run along a row before going down, counted from 0 here and from 1 in `page`.
            // With 3 columns, row 1 and column 2 give n = 5, page 6 and label B3.
            const int n = sheet.row * grid.ColPages() + sheet.column;
            QCOMPARE(sheet.page, n + 1);
            QCOMPARE(sheet.label, SheetRowLetters(sheet.row) + QString::number(sheet.column + 1));
            QCOMPARE(sheet.area, QRect(tags.OutlineOriginX + sheet.column * tags.OutlinePageWidth,
                                       tags.OutlineOriginY + sheet.row * tags.OutlinePageHeight,
                                       tags.OutlinePageWidth, tags.OutlinePageHeight));
        }
        const QJsonArray dumped =
            QJsonDocument::fromJson(LayoutDumpJson(chart)).object().value("sheets").toArray();
        QCOMPARE(dumped.size(), static_cast<qsizetype>(sheets.size()));
        const QJsonObject last = dumped.last().toObject();
        QCOMPARE(last.value("label").toString(), sheets.back().label);
        QCOMPARE(last.value("page").toInt(), sheets.back().page);
        QCOMPARE(last.value("left").toInt(), sheets.back().area.left());
        QCOMPARE(last.value("top").toInt(), sheets.back().area.top());
        QCOMPARE(last.value("width").toInt(), sheets.back().area.width());
        QCOMPARE(last.value("height").toInt(), sheets.back().area.height());

        // Only the sheets printed, when some are chosen.
        const std::vector<int> chosen{1};
        // Choices are positions counted from 0, and a sheet dumped alone keeps its number in the
        // whole grid: index 1 is still page 2.
        const QJsonArray some = QJsonDocument::fromJson(LayoutDumpJson(chart, &chosen))
                                    .object()
                                    .value("sheets")
                                    .toArray();
        QCOMPARE(some.size(), 1);
        QCOMPARE(some.first().toObject().value("label").toString(), QStringLiteral("A2"));
        QCOMPARE(some.first().toObject().value("page").toInt(), 2);
    }

    void listsNameSheets_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("indices"); // empty: refused
        QTest::addColumn<QString>("message");
        // A wall of 3 columns and 2 rows.
        QTest::newRow("labels in the order given") << "B3,a1" << QList<int>{5, 0} << "";
        QTest::newRow("a range") << "2-4" << QList<int>{1, 2, 3} << "";
        // 1 and A1 are the same sheet, and so are 6 and B3, at index 1 * 3 + 2 = 5. Repeats are
        // dropped, and spaces around an item do not count.
        QTest::newRow("numbers and labels, once each") << "1,A1, 6 ,B3" << QList<int>{0, 5} << "";
        QTest::newRow("a label off the wall") << "C1" << QList<int>{} << "\"C1\"";
        // Column 4 must not run on into the next row, where index 3 is B1.
        QTest::newRow("a column off the wall") << "A4" << QList<int>{} << "\"A4\"";
        QTest::newRow("a page beyond the last") << "7" << QList<int>{} << "\"7\"";
        QTest::newRow("page 0") << "0" << QList<int>{} << "\"0\"";
        QTest::newRow("a range backwards") << "4-2" << QList<int>{} << "\"4-2\"";
        // One bad item refuses the whole list, although 1 and 2 are valid.
        QTest::newRow("an empty item") << "1,,2" << QList<int>{} << "\"\"";
        QTest::newRow("not a sheet") << "B-3" << QList<int>{} << "\"B-3\"";
    }
    void listsNameSheets() {
        QFETCH(QString, list);
        QFETCH(QList<int>, indices);
        QFETCH(QString, message);
        std::vector<Sheet> wall;
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c) {
                // The wall is made by hand in the order ChartSheets uses, row by row, so that a
                // page number is its index plus 1. The expected results need no areas, which stay
                // empty.
                wall.push_back(
                    {r, c, r * 3 + c + 1, SheetRowLetters(r) + QString::number(c + 1), QRect()});
            }
        }
        QString error;
        const std::optional<std::vector<int>> chosen = SelectSheets(wall, list, &error);
        // An empty expected list stands for a refusal, and then the error has to quote the
        // offending item; the rest of its wording is left open.
        if (indices.isEmpty()) {
            QVERIFY(!chosen);
            QVERIFY2(error.contains(message), qPrintable(error));
        } else {
            QVERIFY2(chosen, qPrintable(error));
            QCOMPARE(QList<int>(chosen->begin(), chosen->end()), indices);
        }
    }

    void paperGivesThePageMetrics_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<double>("margins");
        QTest::addColumn<QSize>("paperPixels"); // 600 dots per inch
        QTest::addColumn<QSize>("pagePx");      // printable area in screen pixels
        // A4 is 297 x 210 mm: 7016 x 4961 pixels; 10 mm is 236 pixels.
        QTest::newRow("A4 landscape") << int(QPageSize::A4) << false << 10.0 << QSize(7016, 4961)
                                      << QSize(1055, 724); // 6544 / 6.2, 4489 / 6.2
        QTest::newRow("A4 portrait")
            << int(QPageSize::A4) << true << 10.0 << QSize(4961, 7016) << QSize(724, 1055);
        // 7016 / 6.2 is 1131.6 and becomes 1132, so pixels are rounded to the nearest and not cut
        // off.
        QTest::newRow("A3 without margins")
            << int(QPageSize::A3) << false << 0.0 << QSize(9921, 7016) << QSize(1600, 1132);
        // Letter is 11 x 8.5 in; 25.4 mm is 600 pixels.
        QTest::newRow("Letter, an inch")
            << int(QPageSize::Letter) << false << 25.4 << QSize(6600, 5100) << QSize(871, 629);
    }
    void paperGivesThePageMetrics() {
        QFETCH(int, paper);
        QFETCH(bool, portrait);
        QFETCH(double, margins);
        QFETCH(QSize, paperPixels);
        QFETCH(QSize, pagePx);
        PageSetup setup;
        setup.SetPaper(static_cast<QPageSize::PageSizeId>(paper));
        setup.SetOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
        setup.SetMarginsMm(margins);
        QVERIFY(setup.HasPrintableArea());
        // The metrics passed in supply the resolution and the scale of 6.2; the setup provides the
        // paper size, the margins and the page size.
        const PageMetrics m = setup.MetricsFor(PageMetrics::NoPrinter());
        QCOMPARE(QSize(m.paperWidth, m.paperHeight), paperPixels);
        // The margin is rounded to whole pixels once and then taken off both sides: 10 mm is
        // 236.2, so 236, and 4961 - 472 leaves 4489.
        const int edge = qRound(margins / 25.4 * 600);
        QCOMPARE(QPoint(m.paperLeft, m.paperTop), QPoint(edge, edge));
        QCOMPARE(QSize(m.printerPageWidth, m.printerPageHeight),
                 paperPixels - QSize(2 * edge, 2 * edge));
        QCOMPARE(QSize(m.pageWidthPx, m.pageHeightPx), pagePx);
        // The resolution stays the printer's (here the no-printer one).
        QCOMPARE(m.printerDpiX, 600);
        QCOMPARE(m.printerScaleX, 6.2);
    }

    void marginsMustLeavePaper_data() {
        QTest::addColumn<double>("margins");
        QTest::addColumn<bool>("leaves");
        // A4 landscape is 210 mm high.
        QTest::newRow("just under half the height") << 104.9 << true;
        // Two margins of 105 mm use up the 210 mm exactly, and a height of zero does not count as
        // printable; 104.9 still leaves 0.2 mm.
        QTest::newRow("half the height") << 105.0 << false;
        QTest::newRow("more than the paper") << 400.0 << false;
    }
    void marginsMustLeavePaper() {
        QFETCH(double, margins);
        QFETCH(bool, leaves);
        // Neither paper nor orientation is set, so the limits in the table hold for the defaults
        // of PageSetup.
        PageSetup setup;
        setup.SetMarginsMm(margins);
        QCOMPARE(setup.HasPrintableArea(), leaves);
        // Margins that are too large are kept as given and not clamped: 400 reads back as 400.
        QCOMPARE(setup.MarginMm(), margins);
    }

    // The fit takes the largest zoom that needs no more sheets than asked,
    // and one step more zoom would need more.
    void fitTakesTheLargestZoomThatFits_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("one sheet") << 1 << 1;
        QTest::newRow("two across") << 2 << 1;
        QTest::newRow("more than at 200 %") << 40 << 4;
    }
    void fitTakesTheLargestZoomThatFits() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        TOrgChart chart;
        BuildWideRow(chart, 40);
        // The fit also applies the zoom it finds and arranges the pages, so the counts below are
        // read without another ArrangePages.
        const std::optional<int> zoom = FitToSheets(chart, columns, rows);
        QVERIFY(zoom);
        QCOMPARE(chart.ZoomPercent, *zoom);
        QVERIFY(chart.PageControl().ColPages() <= columns);
        QVERIFY(chart.PageControl().RowPages() <= rows);
        // At the upper limit there is no larger zoom to try.
        if (*zoom == kFitZoomLargest) {
            return;
        }
        // After a zoom set by hand, ArrangePages brings the page counts up to date. Going over in
        // one direction is enough: for 2 x 1, either a third column or a second row.
        chart.SetZoom(*zoom + 1);
        chart.ArrangePages();
        QVERIFY(chart.PageControl().ColPages() > columns || chart.PageControl().RowPages() > rows);
    }

    void aFitThatCannotBeMetLeavesTheZoom() {
        TOrgChart chart;
        BuildWideRow(chart, 120);
        chart.SetZoom(50);
        chart.ArrangePages();
        // Taken after the pages are arranged at 50 %, so the byte comparison shows whether the
        // failed fit left a trace in the dumped layout.
        const QByteArray before = LayoutDumpJson(chart);
        QVERIFY(!FitToSheets(chart, 1, 1));
        QCOMPARE(chart.ZoomPercent, 50);
        QCOMPARE(LayoutDumpJson(chart), before);
    }
};

VELORIN_TEST_MAIN(TestSheets)
#include "test_sheets.moc"
