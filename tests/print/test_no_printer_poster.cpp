/*
 * Saves org charts as one-page PDF posters and inspects the files that come out. A chart is built
 * from a small in-memory feed, zoomed, arranged into pages and written into a temporary folder.
 * The finished PDF is then measured, searched for text and rasterised with the printed helpers.
 * The zoom is set before ArrangePages, and ChartExtent is read after it, because the expected page
 * size is computed from that extent.
 */
#include "support/printed_pdf.h"
#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_data_info.h>
#include <velorin/print/pdf_export.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velorin;

namespace {

// A root over one row of `children` boxes of at least 12 characters.
void BuildRow(TOrgChart& chart, int children) {
    TDataControl feed;
    feed.SetRootCode(QStringLiteral("R"));
    // The code doubles as the box's text line, which is what a later search of the PDF finds.
    // Children pass "R" as their parent code, and the root passes an empty one.
    const auto add = [&](const QString& code, int level, const QString& high) {
        TOrgBaseDataInfo info;
        info.SetCode(code);
        info.ContentInfo().Items.AddLine(code);
        info.ContentInfo().MinWidthChars = 12;
        feed.AddNode(code, code, level, high, QStringLiteral("00"), &info);
    };
    add(QStringLiteral("R"), 1, QString());
    for (int i = 0; i < children; ++i) {
        add(QStringLiteral("Unit %1").arg(i), 2, QStringLiteral("R"));
    }
    chart.PageControl().SetPageOutLine(true);
    chart.BuildChart(&feed, true);
}

} // namespace

// The poster is one page of the chart's own size, with its text as text,
// and never larger than viewers take.
class TestNoPrinterPoster : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // Returns the path of the saved poster, or an empty string when the file cannot be opened or
    // the export reports failure. The error text is dropped; the note goes through to the caller.
    QString Save(TOrgChart& chart, const QString& name, QString* note) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return QString();
        }
        QString error;
        const bool saved = SavePosterPdf(chart, file, &error, note);
        // Closing flushes the file before the path is handed on, since the checks reopen the PDF
        // by name.
        file.close();
        return saved ? path : QString();
    }

private Q_SLOTS:
    void thePosterIsTheChartsSize_data() {
        QTest::addColumn<int>("zoom");
        QTest::newRow("100 %") << 100;
        QTest::newRow("40 %") << 40;
    }
    void thePosterIsTheChartsSize() {
        QFETCH(int, zoom);
        TOrgChart chart;
        BuildRow(chart, 12);
        chart.SetZoom(zoom);
        chart.ArrangePages();
        QString note;
        const QString pdf = Save(chart, QStringLiteral("poster.pdf"), &note);
        QVERIFY(!pdf.isEmpty());
        QVERIFY(note.isEmpty());
        QCOMPARE(printed::pageCount(pdf), 1);
        // Panel pixels to points: 6.2 printer pixels a pixel at 600 per inch.
        const QRect extent = chart.ChartExtent();
        // An extent 1000 pixels wide gives 1000 * 6.2 / 600 = 10.33 inches, or 744 points.
        const QSizeF expected(extent.width() * 6.2 / 600 * 72, extent.height() * 6.2 / 600 * 72);
        const QSizeF size = printed::pageSizePoints(pdf, 1);
        QVERIFY2(qAbs(size.width() - expected.width()) < 0.5 &&
                     qAbs(size.height() - expected.height()) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // Children count from 0, so "Unit 11" is the last of the twelve.
        QVERIFY(printed::text(pdf, 1).contains(QStringLiteral("Unit 11")));
        // Text stays text: the page uses fonts.
        const QString fonts = printed::run(QStringLiteral("pdffonts"), {pdf});
        // pdffonts prints two heading lines before its list, so a third line means at least one
        // font.
        QVERIFY2(fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size() > 2, qPrintable(fonts));
        // Nothing of the chart is cut off at the page's edges.
        const QImage page = printed::rasterise(pdf, 1, 72);
        const QRect ink = printed::darkBounds(page, 200);
        QVERIFY(!ink.isEmpty());
        // At 72 per inch a pixel is one point. QRect's right() and bottom() are inclusive, so the
        // last column is width() - 1, and each side may have one blank pixel.
        QVERIFY2(ink.left() <= 1 && ink.right() >= page.width() - 2 && ink.top() <= 1 &&
                     ink.bottom() >= page.height() - 2,
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4 on %5x%6")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(page.width())
                                .arg(page.height())));
    }

    void aPosterBeyondTheLimitIsScaledDown() {
        TOrgChart chart;
        BuildRow(chart, 260);
        chart.SetZoom(200);
        chart.ArrangePages();
        // Guards the premise: a row that fitted within the limit would leave the scaling untested.
        QVERIFY(chart.ChartExtent().width() * 6.2 / 600 > kPosterLimitInches);
        QString note;
        const QString pdf = Save(chart, QStringLiteral("large.pdf"), &note);
        QVERIFY(!pdf.isEmpty());
        QVERIFY2(note.contains(QStringLiteral("200 inches")), qPrintable(note));
        const QSizeF size = printed::pageSizePoints(pdf, 1);
        // The width has to fill the limit and not just stay under it: with 200 inches, more than
        // 14399 and at most 14400 points.
        QVERIFY2(size.width() <= kPosterLimitInches * 72 &&
                     size.width() > kPosterLimitInches * 72 - 1,
                 qPrintable(QString::number(size.width())));
        QVERIFY(size.height() < size.width());
    }

    void anEmptyChartHasNoPoster() {
        TOrgChart chart;
        QString error;
        QBuffer buffer;
        // The device is open for writing, so a closed buffer cannot be what makes the export fail.
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(!SavePosterPdf(chart, buffer, &error));
        QVERIFY(!error.isEmpty());
    }
};

VELORIN_TEST_MAIN(TestNoPrinterPoster)
#include "test_no_printer_poster.moc"
