#include "org_generator.h"
#include "support/printed_pdf.h"
#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/page_setup.h>
#include <velorin/print/chart_printing.h>
#include <velorin/print/pdf_export.h>
#include <velorin/print/pdf_join.h>
#include <velorin/print/preview_printer.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace velorin;

// A long PDF is written by two writers on two threads, and the two parts are
// joined into one file. Whatever wrote a page, the document must be the one a
// single writer makes: the same pages in the same order, each with the same
// text and the same pixels.

namespace {

// A document of one page per text, each drawn in `font` with a mark whose
// place tells the pages apart in pixels too.
QByteArray Document(const QStringList& texts, const QFont& font) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(3, 2), QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            writer.newPage();
        }
        painter.fillRect(QRect(10 + 20 * i, 100, 15, 15), Qt::black);
        painter.setFont(font);
        painter.drawText(QRect(10, 10, 200, 60), Qt::AlignLeft, texts[i]);
    }
    painter.end();
    return buffer.data();
}

QString Save(const QByteArray& bytes, const QString& name) {
    const QString path = QDir(testenv::artifactDir()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return QString();
    }
    return path;
}

// Every page of a document, in order, at `dpi`.
std::vector<QImage> Pages(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    bool ok = false;
    printed::run(QStringLiteral("pdftoppm"),
                 {"-r", QString::number(dpi), "-png", pdf, dir.filePath(QStringLiteral("p"))}, &ok);
    std::vector<QImage> pages;
    if (!ok) {
        return pages;
    }
    const QStringList files =
        QDir(dir.path()).entryList({QStringLiteral("p-*.png")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        pages.push_back(QImage(dir.filePath(file)).convertToFormat(QImage::Format_RGB32));
    }
    return pages;
}

// The whole document's text, pages apart by form feeds.
QString Text(const QString& pdf) {
    return printed::run(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
}

// How many fonts a document embeds (each part of a joined one its own).
int EmbeddedFonts(const QString& pdf) {
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    return static_cast<int>(file.readAll().count("/Type /FontDescriptor"));
}

// A generated organisation, small enough to draw quickly, on a few dozen
// pages: the fixed no-printer pages, or a wall for gluing on A4 paper
// (strips of the neighbours, cut marks and labels in the margins).
struct GeneratedChart {
    explicit GeneratedChart(bool wall = false) {
        if (wall) {
            PageSetup setup;
            setup.SetPaper(*PageSetup::PaperByName(QStringLiteral("A4")));
            setup.SetOrientation(QPageLayout::Portrait);
            PageMetrics metrics = setup.MetricsFor(PageMetrics::NoPrinter());
            metrics.overlapX = 40;
            metrics.overlapY = 30;
            metrics.cutMarks = true;
            metrics.sheetLabels = true;
            chart.SetPageMetrics(metrics);
        } else {
            ApplyPrinterMetrics(chart, printer);
        }
        chart.PagesReplaced = [this] { printer.ClearPages(); };
        TDataControl feed;
        OrgGenerator(20261218u).Fill(feed, 300);
        chart.BuildChart(&feed, true);
        // A4 sheets are smaller than the no-printer page.
        chart.SetZoom(wall ? 100 : 200);
        chart.ArrangePages();
        chart.PageControl().SetPageOutLine(true);
    }
    TPreviewPrinter printer;
    TOrgChart chart;
};

QString WriteSheets(TOrgChart& chart, const SheetPdfOptions& options, const QString& name) {
    const QString path = QDir(testenv::artifactDir()).filePath(name);
    QFile file(path);
    QString error;
    if (!file.open(QIODevice::WriteOnly) || !SaveSheetsAsPdf(chart, file, options, &error)) {
        qWarning() << error;
        return QString();
    }
    return path;
}

} // namespace

class TestNoPrinterPdfWriters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(!TPreviewPrinter::PrinterInstalled()); }
    void joinedPagesAreThePartsPages();
    void joinRefusesWhatItCannotJoin_data();
    void joinRefusesWhatItCannotJoin();
    void twoWritersGiveOneWritersDocument_data();
    void twoWritersGiveOneWritersDocument();
    void drawingFailureStopsBothWriters();
};

void TestNoPrinterPdfWriters::joinedPagesAreThePartsPages() {
    QFont latin(QStringLiteral("Arial"));
    latin.setPixelSize(14);
    QFont korean(QStringLiteral("굴림"));
    korean.setPixelSize(14);
    korean.setBold(true);
    const QStringList first{QStringLiteral("First one"), QStringLiteral("First two")};
    const QStringList second{QStringLiteral("둘째 하나 (one)"), QStringLiteral("둘째 둘"),
                             QStringLiteral("둘째 셋 \\ (three")};
    QByteArray firstBytes = Document(first, latin);
    QByteArray secondBytes = Document(second, korean);
    QBuffer a(&firstBytes);
    QBuffer b(&secondBytes);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(PdfPartPageCount(a), 2);
    QCOMPARE(PdfPartPageCount(b), 3);

    QByteArray joinedBytes;
    QBuffer joined(&joinedBytes);
    QVERIFY(joined.open(QIODevice::WriteOnly));
    const std::vector<JoinedPage> order{{1, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 2}};
    QString error;
    QVERIFY2(JoinPdfParts({&a, &b}, order, joined, &error), qPrintable(error));
    joined.close();

    const QString joinedPath = Save(joinedBytes, QStringLiteral("joined.pdf"));
    const QString firstPath = Save(firstBytes, QStringLiteral("joined-part-1.pdf"));
    const QString secondPath = Save(secondBytes, QStringLiteral("joined-part-2.pdf"));
    QVERIFY(!joinedPath.isEmpty() && !firstPath.isEmpty() && !secondPath.isEmpty());
    QCOMPARE(printed::pageCount(joinedPath), 5);
    const std::vector<QImage> pages = Pages(joinedPath, 50);
    const std::vector<std::vector<QImage>> parts{Pages(firstPath, 50), Pages(secondPath, 50)};
    QCOMPARE(pages.size(), std::size_t(5));
    const QStringList partPaths{firstPath, secondPath};
    for (std::size_t k = 0; k < order.size(); ++k) {
        const auto part = static_cast<std::size_t>(order[k].part);
        const auto page = static_cast<std::size_t>(order[k].page);
        QCOMPARE(printed::text(joinedPath, int(k) + 1),
                 printed::text(partPaths[int(part)], int(page) + 1));
        QVERIFY2(pages[k] == parts[part][page], qPrintable(QStringLiteral("page %1").arg(k + 1)));
    }
    // Both parts' fonts are there, each used by its own pages.
    QCOMPARE(EmbeddedFonts(joinedPath), EmbeddedFonts(firstPath) + EmbeddedFonts(secondPath));
}

void TestNoPrinterPdfWriters::joinRefusesWhatItCannotJoin_data() {
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QList<int>>("order"); // part, page, part, page, ...

    QFont font(QStringLiteral("Arial"));
    const QByteArray good = Document({QStringLiteral("a"), QStringLiteral("b")}, font);
    QTest::newRow("not a PDF") << QByteArray("plain text, no PDF at all\n") << QList<int>{0, 0};
    QTest::newRow("cut short") << good.left(good.size() / 2) << QList<int>{0, 0};
    // A document that was updated after it was written ends in a second
    // table, whose trailer points back at the first.
    QByteArray updated = good;
    const qsizetype table = updated.size();
    updated.append("xref\n0 1\n0000000000 65535 f \ntrailer\n<<\n/Size 2\n/Root 2 0 R\n/Prev ")
        .append(QByteArray::number(good.lastIndexOf("\nxref\n") + 1))
        .append("\n>>\nstartxref\n")
        .append(QByteArray::number(table))
        .append("\n%%EOF\n");
    QTest::newRow("updated") << updated << QList<int>{0, 0, 1, 0, 1, 1};
    QTest::newRow("a page named twice") << good << QList<int>{0, 0, 1, 0, 1, 0};
    QTest::newRow("a page left out") << good << QList<int>{0, 0, 1, 1};
    QTest::newRow("a page no part has") << good << QList<int>{0, 0, 1, 0, 1, 1, 1, 2};
    QTest::newRow("a part that is not there") << good << QList<int>{0, 0, 1, 0, 1, 1, 2, 0};
}

void TestNoPrinterPdfWriters::joinRefusesWhatItCannotJoin() {
    QFETCH(QByteArray, second);
    QFETCH(QList<int>, order);
    QByteArray firstBytes = Document({QStringLiteral("first")}, QFont(QStringLiteral("Arial")));
    QBuffer a(&firstBytes);
    QBuffer b(&second);
    QVERIFY(a.open(QIODevice::ReadOnly));
    QVERIFY(b.open(QIODevice::ReadOnly));
    std::vector<JoinedPage> pages;
    for (int i = 0; i + 1 < order.size(); i += 2) {
        pages.push_back({order[i], order[i + 1]});
    }
    QByteArray outBytes;
    QBuffer out(&outBytes);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY(!JoinPdfParts({&a, &b}, pages, out, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(outBytes.isEmpty(), "nothing is written when a part or the order is refused");
}

void TestNoPrinterPdfWriters::twoWritersGiveOneWritersDocument_data() {
    QTest::addColumn<bool>("rendered"); // the chart's pages drawn before, or streamed
    QTest::addColumn<bool>("overview");
    QTest::addColumn<bool>("selected"); // some sheets, in reverse order
    QTest::addColumn<bool>("wall");     // a wall for gluing, with its margin marks
    QTest::newRow("rendered pages") << true << false << false << false;
    QTest::newRow("streamed pages") << false << false << false << false;
    QTest::newRow("streamed, with the overview") << false << true << false << false;
    QTest::newRow("rendered, some sheets backwards") << true << false << true << false;
    QTest::newRow("streamed wall for gluing") << false << false << false << true;
}

void TestNoPrinterPdfWriters::twoWritersGiveOneWritersDocument() {
    QFETCH(bool, rendered);
    QFETCH(bool, overview);
    QFETCH(bool, selected);
    QFETCH(bool, wall);
    GeneratedChart c(wall);
    if (rendered) {
        c.chart.RenderPages();
    }
    const int sheets = c.chart.PageControl().ColPages() * c.chart.PageControl().RowPages();
    QVERIFY2(sheets >= 48, qPrintable(QStringLiteral("%1 sheets").arg(sheets)));
    std::vector<int> chosen;
    for (int s = sheets - 1; s >= 0; s -= 2) {
        chosen.push_back(s);
    }
    SheetPdfOptions options;
    options.overview = overview;
    options.pages = selected ? &chosen : nullptr;

    options.writers = PdfWriters::One;
    const QString one = WriteSheets(c.chart, options, QStringLiteral("one-writer.pdf"));
    options.writers = PdfWriters::Two;
    const QString two = WriteSheets(c.chart, options, QStringLiteral("two-writers.pdf"));
    QVERIFY(!one.isEmpty() && !two.isEmpty());

    const int expected = (selected ? int(chosen.size()) : sheets) + (overview ? 1 : 0);
    QCOMPARE(printed::pageCount(one), expected);
    QCOMPARE(printed::pageCount(two), expected);
    // The helper took pages too: each part embeds the fonts its pages use.
    QVERIFY(EmbeddedFonts(two) > EmbeddedFonts(one));
    QCOMPARE(Text(two), Text(one));
    const std::vector<QImage> onePages = Pages(one, 20);
    const std::vector<QImage> twoPages = Pages(two, 20);
    QCOMPARE(twoPages.size(), onePages.size());
    for (std::size_t k = 0; k < onePages.size(); ++k) {
        QVERIFY2(twoPages[k] == onePages[k], qPrintable(QStringLiteral("page %1").arg(k + 1)));
    }
}

void TestNoPrinterPdfWriters::drawingFailureStopsBothWriters() {
    GeneratedChart c;
    int drawn = 0;
    c.chart.OnOrgDrawing = [&](TOrgBase*, TOrgBaseDataInfo&) {
        // Late enough that both writers have pages when it comes.
        if (c.chart.PaintingHeld() && ++drawn == 600) {
            throw std::runtime_error("the host failed to supply the lines");
        }
    };
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    SheetPdfOptions options;
    options.writers = PdfWriters::Two;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, SaveSheetsAsPdf(c.chart, out, options));
    QVERIFY(drawn >= 600);
    QVERIFY(!c.chart.PaintingHeld());
}

VELORIN_TEST_MAIN(TestNoPrinterPdfWriters)
#include "test_no_printer_pdf_writers.moc"
