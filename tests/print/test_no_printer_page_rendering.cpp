/*
 * Checks what RenderPages records for each page of the grid, and how those pictures reach the
 * printer model's page store and a PDF file. Each test builds a chart, places segments or boxes at
 * screen pixel positions, renders or exports, then inspects the recorded commands, the rasterised
 * pixels or the finished file. Screen positions become printer positions through the ratio 6.2,
 * and pages are numbered row by row. The chart owns the pictures and the store only refers to
 * them, so a new rendering has to empty the store.
 */
#include "support/page_ink.h"
#include "support/printed_pdf.h"
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_label.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/org_line_group.h>
#include <velorin/chart/rounding.h>
#include <velorin/platform/display_list.h>
#include <velorin/print/chart_printing.h>
#include <velorin/print/pdf_export.h>
#include <velorin/print/preview_printer.h>
#include <velorin/widgets/message_seam.h>

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QtTest>

#include <stdexcept>

using namespace velorin;

// Page rendering on a machine without printers: the printer model's fixed
// page of 6758 x 4732 printer pixels and ratio 6.2 apply, so every number
// below is the same on every machine.

namespace {

// The width is exactly 1090 screen pixels * 6.2. The height is not a whole number of screen
// pixels: 763 * 6.2 = 4730.6, so page rows drift by 1.4 printer pixels against the screen grid.
constexpr int kWp = 6758; // printer pixels of one page
constexpr int kHp = 4732;

// A chart with a page grid and horizontal segments placed on it.
struct Chart {
    // Metrics and grid counts are set before SetupPageArea, and elements are added only after
    // that, because Segment and Box place them relative to the chart's panel offsets.
    explicit Chart(int columns, int rows, bool outline = false) {
        ApplyPrinterMetrics(chart, printer);
        // The callback holds this object's address, so a Chart has to stay where it was built; a
        // copy or a moved one would still clear the first object's printer.
        chart.PagesReplaced = [this] { printer.ClearPages(); };
        chart.PageControl().SetColPages(columns);
        chart.PageControl().SetRowPages(rows);
        chart.PageControl().SetPageOutLine(outline);
        chart.SetupPageArea();
    }
    // A 50 pixel horizontal segment at (x, y) from the page area's corner (screen pixels).
    TOrgLine* Segment(int x, int y) {
        auto* s = new TOrgLine(&chart);
        s->SetDirection(drLeftRight);
        s->SetBounds(chart.PanelOffsetX() + x, chart.PanelOffsetY() + y, 50, 1);
        // The group is local and ends with this call, so the chart is given a copy of it to keep.
        TOrgLineGroup group;
        group.AppendLine(QStringLiteral("U"), s);
        chart.LineGroups().AddCopy(group);
        return s;
    }
    // Declared before the chart so that it is destroyed after it: the chart's PagesReplaced
    // callback uses the printer.
    TPreviewPrinter printer;
    TOrgChart chart;
};

// A box at `at` (screen pixels from the page area's corner) with text lines
// in "굴림" 9 pt; a main box joins the chart's registry, a side box its parent.
TOrgBase* Box(TOrgChart& chart, QPoint at, const QStringList& lines, TOrgBase* sideOf = nullptr) {
    auto* box = new TOrgBase(&chart);
    TOrgBaseDataInfo d;
    // value(0) gives an empty code when the list has no lines, where indexing would be out of
    // range.
    d.SetCode(lines.value(0));
    d.SetSideBox(sideOf != nullptr);
    d.ContentInfo().Font.SetName(QStringLiteral("굴림"));
    d.ContentInfo().Font.SetSize(9);
    for (const QString& text : lines) {
        d.ContentInfo().Items.AddLine(text);
    }
    box->PlaceAt(chart.PanelOffsetX() + at.x(), chart.PanelOffsetY() + at.y());
    box->AssignDataInfo(d);
    box->SaveBase();
    if (sideOf) {
        sideOf->AddChild(box);
    } else {
        chart.Boxes().Add(box);
    }
    return box;
}

// Where an element's panel rectangle lands on the grid picture without a
// printer (ratio 6.2), give or take a pixel of rounding.
QRect Printed(const TOrgChart& chart, const QRect& panel) {
    const QRect r = panel.translated(-chart.PanelOffsetX(), -chart.PanelOffsetY());
    // A box 100 pixels from the corner starts at 620. Position and size are rounded separately
    // with qRound, not with the chart's own rounding, so use the result for overlap tests and not
    // for exact positions.
    return QRect(qRound(r.x() * 6.2), qRound(r.y() * 6.2), qRound(r.width() * 6.2),
                 qRound(r.height() * 6.2));
}

// Compares command bounds, not pixels, so a command counts even if it only touches the area. The
// background is left out because it would meet every area on the page.
int CommandsMeeting(const DisplayList& page, const QRect& area) {
    int n = 0;
    for (const DisplayList::Command& c : page.Commands()) {
        n += !page_ink::IsBackground(page, c) && c.bounds.intersects(area) ? 1 : 0;
    }
    return n;
}

QImage Rasterise(const DisplayList& page) {
    QImage image(page.Size(), QImage::Format_Grayscale8);
    // Starts from black so that any spot the page does not paint itself reads 0 and cannot pass
    // for the white background, 255. The 8-bit format gives one byte per pixel, which the outline
    // test reads directly.
    image.fill(0);
    QPainter painter(&image);
    page.Replay(painter);
    return image;
}

// Returns the size of the exported file, or -1 with the reason logged when the export fails.
qint64 PdfBytes(TOrgChart& chart, const QString& name) {
    const QString path = QDir(testenv::artifactDir()).filePath(name);
    QString error;
    if (!SavePagesAsPdf(chart, path, &error)) {
        qWarning() << error;
        return -1;
    }
    return QFileInfo(path).size();
}

} // namespace

class TestNoPrinterPageRendering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs none of the tests when this one fails, so the fixed numbers are never compared
    // against a real printer's metrics.
    void initTestCase() { QVERIFY(!TPreviewPrinter::PrinterInstalled()); }
    void pagesInRowMajorOrder();
    void outlineFramesEveryPage_data();
    void outlineFramesEveryPage();
    void elementLeftOfThePageAreaIsOnNoPage();
    void secondRenderingReplacesTheFirst();
    void printChartRefusesWithoutPrinter();
    void pdfHasOnePrinterPagePerGridPage();
    void pdfPageCarriesOnlyItsOwnDrawing();
    void pdfToAnUnwritablePathFails();
    void pdfKeepsTextAsText();
    void sideBoxesOfAHiddenBoxStayOffPaper();
    void screenModeComesBackAfterAFailure();
};

void TestNoPrinterPageRendering::pagesInRowMajorOrder() {
    Chart c(3, 2);
    const int pw = c.printer.PageWidthPx();
    const int ph = c.printer.PageHeightPx();
    // One segment on each page, further down the later the page.
    for (int k = 0; k < 6; ++k) {
        // For k = 4, column 1 and row 1, the segment goes to x = 1090 + 100 = 1190 and y = 763 +
        // 50 + 240 = 1053. The extra 60 * k makes each page's expected position different, so
        // swapped pages are noticed.
        c.Segment((k % 3) * pw + 100, (k / 3) * ph + 50 + 60 * k);
    }
    c.chart.RenderPages();
    QVERIFY(!c.chart.PaintingHeld());

    const auto& pages = c.chart.PagePictures();
    QCOMPARE(int(pages.size()), 6);
    for (int k = 0; k < 6; ++k) {
        const int col = k % 3;
        const int row = k / 3;
        // Names count from 1 while the vector counts from 0.
        QCOMPARE(pages[size_t(k)].first, QStringLiteral("PAGE_%1").arg(k + 1));
        const DisplayList& page = *pages[size_t(k)].second;
        QCOMPARE(page.Size(), QSize(kWp, kHp));
        // Exactly one command besides the background: the page's own segment, with nothing from
        // its neighbours.
        QCOMPARE(page_ink::Commands(page), 1);
        // The segment's printer position, less the page's corner in the grid.
        const QPoint expected(RoundUpAbove04(6.2 * (col * pw + 100)) - col * kWp,
                              RoundUpAbove04(6.2 * (row * ph + 50 + 60 * k)) - row * kHp);
        QCOMPARE(page_ink::Bounds(page).topLeft(), expected);
    }
}

void TestNoPrinterPageRendering::outlineFramesEveryPage_data() {
    QTest::addColumn<bool>("outline");
    QTest::newRow("outlines") << true;
    QTest::newRow("no outlines") << false;
}

void TestNoPrinterPageRendering::outlineFramesEveryPage() {
    QFETCH(bool, outline);
    Chart c(2, 2, outline);
    c.chart.RenderPages();
    // Grey level expected along the page edge: 167 for the outline, or plain background when
    // outlines are off.
    const int frame = outline ? 167 : 255;
    for (const auto& [name, page] : c.chart.PagePictures()) {
        const QImage image = Rasterise(*page);
        const auto pixel = [&image](int x, int y) { return int(image.constScanLine(y)[x]); };
        // All four edges are read on every page, so two neighbouring pages each need a complete
        // frame and cannot share the line between them.
        for (int x = 0; x < kWp; ++x) {
            QCOMPARE(pixel(x, 0), frame);
            QCOMPARE(pixel(x, kHp - 1), frame);
        }
        for (int y = 0; y < kHp; ++y) {
            QCOMPARE(pixel(0, y), frame);
            QCOMPARE(pixel(kWp - 1, y), frame);
        }
        // One pixel wide: the next row and column inward are background.
        for (int x = 1; x < kWp - 1; ++x) {
            QCOMPARE(pixel(x, 1), 255);
            QCOMPARE(pixel(x, kHp - 2), 255);
        }
        for (int y = 1; y < kHp - 1; ++y) {
            QCOMPARE(pixel(1, y), 255);
            QCOMPARE(pixel(kWp - 2, y), 255);
        }
        if (name == QStringLiteral("PAGE_1")) {
            image.save(testenv::artifactDir() +
                       QStringLiteral("/page-outline-%1.png").arg(outline ? "on" : "off"));
        }
    }
}

void TestNoPrinterPageRendering::elementLeftOfThePageAreaIsOnNoPage() {
    Chart c(2, 1);
    // Covers x from -200 to -150, so it ends well before the first page begins.
    c.Segment(-200, 100); // wholly left of the page area
    c.Segment(300, 100);  // on the first page
    c.chart.RenderPages();
    const auto& pages = c.chart.PagePictures();
    QCOMPARE(page_ink::Commands(*pages[0].second), 1);
    QCOMPARE(page_ink::Bounds(*pages[0].second).left(), RoundUpAbove04(6.2 * 300));
    // The second segment ends at 350, far short of the second page's start at 1090, so that page
    // holds its background only.
    QCOMPARE(page_ink::Commands(*pages[1].second), 0);
}

void TestNoPrinterPageRendering::secondRenderingReplacesTheFirst() {
    Chart c(3, 2);
    c.chart.RenderPages();
    // The store takes the addresses of the chart's own pictures, as the pointer comparison at the
    // end shows. It must therefore be filled again after each RenderPages.
    FillPageStore(c.chart, c.printer);
    QCOMPARE(c.printer.PageCount(), 6);

    // A smaller grid than before, so pages left over from the first rendering would show up in the
    // counts.
    c.chart.PageControl().SetColPages(2);
    c.chart.PageControl().SetRowPages(1);
    c.chart.RenderPages();
    // The store no longer refers to the freed pictures of the first rendering.
    QCOMPARE(c.printer.PageCount(), 0);
    const auto& pages = c.chart.PagePictures();
    QCOMPARE(int(pages.size()), 2);
    QCOMPARE(pages[1].first, QStringLiteral("PAGE_2"));

    FillPageStore(c.chart, c.printer);
    QCOMPARE(c.printer.PageCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(&c.printer.PageAt(i), pages[size_t(i)].second.get());
    }
}

void TestNoPrinterPageRendering::printChartRefusesWithoutPrinter() {
    Chart c(2, 1);
    c.Segment(100, 100);
    QList<messages::Message> shown;
    const messages::Handler previous =
        messages::SetHandler([&shown](const messages::Message& m) { shown << m; });
    const PrintOutcome printed = PrintChart(c.chart, c.printer);
    // Restored before the first check, because a failing QCOMPARE returns at once and would leave
    // a handler installed that refers to the local list.
    messages::SetHandler(previous);

    // The print layer reports; the widgets show the message.
    QCOMPARE(printed, PrintOutcome::NoPrinter);
    QVERIFY(shown.isEmpty());
    // No pictures exist, so the refusal comes before any page is rendered.
    QVERIFY(c.chart.PagePictures().empty());
    QCOMPARE(c.printer.PageCount(), 0);
}

void TestNoPrinterPageRendering::pdfHasOnePrinterPagePerGridPage() {
    Chart c(3, 2);
    c.Segment(100, 100);
    const QString path = QDir(testenv::artifactDir()).filePath("grid-3x2.pdf");
    QString error;
    QVERIFY2(SavePagesAsPdf(c.chart, path, &error), qPrintable(error));
    // The test never calls RenderPages itself; the export has drawn the pages.
    QCOMPARE(int(c.chart.PagePictures().size()), 6);
    QCOMPARE(printed::pageCount(path), 6);
    // 6758 x 4732 printer pixels at 600 dpi.
    const QSizeF size = printed::pageSizePoints(path, 4);
    // The expected page is 6758 * 72 / 600 = 810.96 points wide and 4732 * 72 / 600 = 567.84
    // points high, with half a point of tolerance.
    QVERIFY2(qAbs(size.width() - 6758 * 72.0 / 600) < 0.5 &&
                 qAbs(size.height() - 4732 * 72.0 / 600) < 0.5,
             qPrintable(QStringLiteral("%1 x %2 pt").arg(size.width()).arg(size.height())));
    // The segment lands where it shows on screen: 6.2 * 100 printer pixels from the left.
    const QRect mark = printed::darkBounds(printed::rasterise(path, 1, 60));
    QVERIFY2(qAbs(mark.left() - RoundUpAbove04(6.2 * 100) / 10.0) <= 1.0 &&
                 qAbs(mark.top() - RoundUpAbove04(6.2 * 100) / 10.0) <= 1.0,
             qPrintable(QStringLiteral("mark at %1, %2").arg(mark.left()).arg(mark.top())));
    QVERIFY(printed::darkBounds(printed::rasterise(path, 2, 60)).isEmpty());
}

void TestNoPrinterPageRendering::pdfPageCarriesOnlyItsOwnDrawing() {
    // Many segments on the first page of a 10 x 5 grid; the other 49 pages
    // must not carry them (clipped away or not).
    const auto addDrawing = [](Chart& c) {
        for (int i = 0; i < 600; ++i) {
            // Twenty segments to a row and thirty rows. The last one ends at x = 20 + 19 * 52 + 50
            // = 1058 and lies at y = 20 + 29 * 24 = 716, inside the 1090 x 763 page, so nothing
            // spills onto a second page.
            c.Segment(20 + (i % 20) * 52, 20 + (i / 20) * 24);
        }
    };
    Chart empty50(10, 5);
    Chart full50(10, 5);
    addDrawing(full50);
    Chart empty1(1, 1);
    Chart full1(1, 1);
    addDrawing(full1);

    // Subtracting an empty document with the same grid cancels the cost of the pages themselves
    // and leaves the bytes of the drawing.
    const qint64 drawingOnce =
        PdfBytes(full1.chart, "one-page-full.pdf") - PdfBytes(empty1.chart, "one-page-empty.pdf");
    const qint64 drawingIn50 = PdfBytes(full50.chart, "fifty-pages-full.pdf") -
                               PdfBytes(empty50.chart, "fifty-pages-empty.pdf");
    // Guards the comparison that follows, which means little unless the drawing takes up a
    // noticeable number of bytes.
    QVERIFY2(drawingOnce > 1000, qPrintable(QString::number(drawingOnce)));
    // A copy on every page would cost about fifty times the single drawing; the factor 2 leaves
    // room for small differences between the files.
    QVERIFY2(drawingIn50 < 2 * drawingOnce,
             qPrintable(QStringLiteral("the drawing takes %1 bytes on one page, %2 in 50 pages")
                            .arg(drawingOnce)
                            .arg(drawingIn50)));
}

void TestNoPrinterPageRendering::pdfToAnUnwritablePathFails() {
    Chart c(1, 1);
    QString error;
    // The folder does not exist, so the file cannot be created. The failure has to come back as
    // false with a message, not as an exception.
    QVERIFY(!SavePagesAsPdf(c.chart, QStringLiteral("/nonexistent/folder/chart.pdf"), &error));
    QVERIFY(!error.isEmpty());
}

void TestNoPrinterPageRendering::pdfKeepsTextAsText() {
    Chart c(1, 1);
    Box(c.chart, QPoint(100, 100),
        {QStringLiteral("기획팀"), QStringLiteral("Planning"), QStringLiteral("R&D")});
    TOrgLabel* title = c.chart.TextsInfo().AddText(300, 40, QStringLiteral("조직도 2026"));
    title->Font().SetName(QStringLiteral("굴림"));
    title->Font().SetSize(14);
    TOrgLabel* note = c.chart.TextsInfo().AddText(300, 300, QStringLiteral("Q&A"));
    c.chart.TextsInfo().PlaceOnPanel(c.chart);
    title->SaveBase();
    note->SaveBase();

    const QString path = QDir(testenv::artifactDir()).filePath("korean-text.pdf");
    QString error;
    QVERIFY2(SavePagesAsPdf(c.chart, path, &error), qPrintable(error));
    // Reads the text back out of the finished file. Letters drawn as shapes or as an image would
    // look right on paper but be missing here.
    const QString text = printed::text(path, 1);
    QVERIFY2(text.contains(QStringLiteral("기획팀")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Planning")), qPrintable(text));
    // Words only: the Korean face's space glyph does not map back to a space.
    QVERIFY2(text.contains(QStringLiteral("조직도")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2026")), qPrintable(text));
    // Names from data keep their ampersands.
    QVERIFY2(text.contains(QStringLiteral("R&D")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Q&A")), qPrintable(text));
}

void TestNoPrinterPageRendering::sideBoxesOfAHiddenBoxStayOffPaper() {
    Chart c(1, 1);
    TOrgBase* shown = Box(c.chart, QPoint(100, 100), {QStringLiteral("A")});
    TOrgBase* shownSide = Box(c.chart, QPoint(250, 100), {QStringLiteral("A1")}, shown);
    TOrgBase* hidden = Box(c.chart, QPoint(100, 400), {QStringLiteral("B")});
    TOrgBase* hiddenSide = Box(c.chart, QPoint(250, 400), {QStringLiteral("B1")}, hidden);
    hidden->SetVisible(false);
    // The side box's own flag is still on, so it can stay off the page only if rendering takes the
    // hidden parent into account.
    QVERIFY(hiddenSide->Visible());

    c.chart.RenderPages();
    const DisplayList& page = *c.chart.PagePictures()[0].second;
    // The visible pair shows that Printed finds the right areas; without it the zero counts below
    // could come from looking in the wrong place.
    QVERIFY(CommandsMeeting(page, Printed(c.chart, shown->BoundsRect())) > 0);
    QVERIFY(CommandsMeeting(page, Printed(c.chart, shownSide->BoundsRect())) > 0);
    QCOMPARE(CommandsMeeting(page, Printed(c.chart, hidden->BoundsRect())), 0);
    QCOMPARE(CommandsMeeting(page, Printed(c.chart, hiddenSide->BoundsRect())), 0);
}

void TestNoPrinterPageRendering::screenModeComesBackAfterAFailure() {
    Chart c(1, 1);
    Box(c.chart, QPoint(100, 100), {QStringLiteral("A")});
    bool drawnForPrint = false;
    c.chart.OnOrgDrawing = [&](TOrgBase*, TOrgBaseDataInfo&) {
        // Throws only while painting is held, that is during page rendering, so a call made for
        // the screen passes through. The flag then proves that the exception came from inside
        // RenderPages.
        if (c.chart.PaintingHeld()) {
            drawnForPrint = true;
            throw std::runtime_error("the host failed to supply the lines");
        }
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, c.chart.RenderPages());
    QVERIFY(drawnForPrint);
    // The hold has to be released while the exception passes through.
    QVERIFY(!c.chart.PaintingHeld());
}

VELORIN_TEST_MAIN(TestNoPrinterPageRendering)
#include "test_no_printer_page_rendering.moc"
