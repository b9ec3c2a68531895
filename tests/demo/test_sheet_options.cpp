/*
 * Runs the demo program as a separate process, once or more per test, and judges it from outside:
 * by its exit code, its two output streams, the PDF it prints and the JSON layout it dumps. One
 * sample database is created before the first test and serves all the runs, while each test writes
 * under file names of its own in a temporary directory. Many tests make two runs that differ in
 * one option and compare the results, so the expected values come from the program's own plain
 * output. The others compare with sizes worked out from paper measurements, or with a fixed list
 * or message.
 */
#include "support/printed_pdf.h"
#include "support/testenv.h"

#include "demo/sample_database.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

namespace {

// The -1 marks a run that gave no exit code of its own, so it matches neither the 0 nor the 2 that
// the tests expect.
struct RunResult {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Blocks until the demo ends. Arguments go over as a list without a shell, so paths with blanks
// need no quoting.
RunResult RunDemo(const QStringList& arguments) {
    QProcess process;
    process.start(testenv::demoExecutable(),
                  QStringList{QStringLiteral("--no-window")} + arguments);
    // Two minutes at most. The wait also fails when the program could not be started; either way
    // the result is the default one, -1 with empty texts, so a failed check then prints an empty
    // message.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // After a crash exitCode() means nothing, so only a normal exit passes it on and a crash
    // becomes -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A missing file and text that is not a JSON object both give an empty object. Reading on from
// that yields 0, empty strings and empty arrays, so a caller has to check a count or value that
// cannot be met by nothing.
QJsonObject ReadJson(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

// Pixels of `image` inside `area` that differ from `other`.
int Differing(const QImage& image, const QImage& other, const QRect& area) {
    // QRect's right() and bottom() are the last pixels inside, hence <= in both loops: a 3 x 2
    // area at 0,0 has right 2 and bottom 1 and gives 6 comparisons. The area must lie within both
    // images, and an empty area counts as 0.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += image.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
        }
    }
    return n;
}

// Keeps the order of the dump. An entry without a label still adds an empty string, so the size of
// the list is the number of sheets.
QStringList SheetLabels(const QJsonObject& dump) {
    QStringList labels;
    for (const QJsonValue& sheet : dump.value("sheets").toArray()) {
        labels << sheet.toObject().value("label").toString();
    }
    return labels;
}

} // namespace

// The command line's paper, sheet choice and fit, run on the sample
// organisation without a printer.
class TestSheetOptions : public QObject {
    Q_OBJECT

private:
    // Deleted with all the files in it when the test object goes. Tests must not share file names:
    // some check that a file does not exist, and one left by another test would fail them.
    QTemporaryDir dir_;
    QString sample_;

    QString File(const QString& name) const { return dir_.filePath(name); }

private Q_SLOTS:
    // Qt Test calls this once before the other slots, and a failure here keeps them from running,
    // so they may rely on sample_ being there.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sample_ = File(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
    }

    // Sizes are in points, 72 to the inch: 297 mm / 25.4 * 72 = 841.89, and Letter's 8.5 x 11
    // inches are 612 x 792. Rows without an orientation expect the longer side as the width. The
    // lower-case "a4" checks that the case of a paper's name does not matter.
    void pdfPagesAreTheChosenPaper_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QSizeF>("points");
        QTest::newRow("A3 portrait")
            << QStringList{"--paper", "A3", "--orientation", "portrait", "--margins", "12"}
            << QSizeF(841.89, 1190.55);
        QTest::newRow("A4, landscape by default")
            << QStringList{"--paper", "a4"} << QSizeF(841.89, 595.28);
        QTest::newRow("Letter without margins")
            << QStringList{"--paper", "Letter", "--margins", "0"} << QSizeF(792, 612);
        QTest::newRow("Tabloid portrait")
            << QStringList{"--paper", "Tabloid", "--orientation", "portrait"} << QSizeF(792, 1224);
        QTest::newRow("A2 landscape") << QStringList{"--paper", "A2"} << QSizeF(1683.78, 1190.55);
    }
    void pdfPagesAreTheChosenPaper() {
        QFETCH(QStringList, arguments);
        QFETCH(QSizeF, points);
        const QString pdf = File(QStringLiteral("paper.pdf"));
        // The rows share this name, so the PDF of the row before must not be there to be measured
        // in place of a new one.
        QFile::remove(pdf);
        const RunResult run = RunDemo(
            QStringList{"--database", sample_, "--levels", "3", "--export-pdf", pdf} + arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const int pages = printed::pageCount(pdf);
        QVERIFY(pages >= 1);
        // The first and the last page stand for the whole PDF; with a single page it is measured
        // twice.
        for (int page : {1, pages}) {
            // The tolerance of 0.6 covers the loss of the fraction either way: 1190.55 read as
            // 1191 is off by 0.45, read as 1190 by 0.55.
            const QSizeF size = printed::pageSizePoints(pdf, page);
            // pdfinfo gives whole points.
            QVERIFY2(qAbs(size.width() - points.width()) < 0.6 &&
                         qAbs(size.height() - points.height()) < 0.6,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }
    }

    // The second column is the piece of text the error output must contain. Where it has quotation
    // marks, the message has to quote the refused value as it was typed.
    void badSheetValuesAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown paper") << QStringList{"--paper", "B7"} << "\"B7\"";
        QTest::newRow("unknown orientation")
            << QStringList{"--orientation", "sideways"} << "\"sideways\"";
        QTest::newRow("negative margins") << QStringList{"--margins", "-3"} << "\"-3\"";
        QTest::newRow("margins not a number") << QStringList{"--margins", "ten"} << "\"ten\"";
        // Twice 105 mm is 210 mm, the whole short side of an A4 sheet.
        QTest::newRow("margins that leave no paper") << QStringList{"--margins", "105"} << "105";
        QTest::newRow("fit not columns x rows") << QStringList{"--fit-pages", "4by3"} << "\"4by3\"";
        QTest::newRow("fit on no sheets") << QStringList{"--fit-pages", "0x3"} << "\"0x3\"";
        QTest::newRow("fit with a zoom")
            << QStringList{"--fit-pages", "2x2", "--zoom", "50"} << "--zoom";
        // A5 is 148 x 210 mm, so margins of 70 mm leave 8 x 70 mm, too little for the chart on a
        // single sheet.
        QTest::newRow("a fit that cannot be met")
            << QStringList{"--fit-pages", "1x1", "--paper", "A5", "--margins", "70"} << "1x1";
        QTest::newRow("a sheet the wall does not have") << QStringList{"--pages", "Z9"} << "\"Z9\"";
        // Only the 99 is wrong here: one bad entry refuses the whole list, although sheet 2 could
        // be printed.
        QTest::newRow("a page beyond the last") << QStringList{"--pages", "2,99"} << "\"99\"";
        QTest::newRow("an overlap that leaves no paper")
            << QStringList{"--overlap", "96"} << "--overlap 96";
        QTest::newRow("a branch the organisation does not have")
            << QStringList{"--branch", "Z9999"} << "\"Z9999\"";
        QTest::newRow("overlap not a number") << QStringList{"--overlap", "wide"} << "\"wide\"";
    }
    void badSheetValuesAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        const QString pdf = File(QStringLiteral("refused.pdf"));
        const QString layout = File(QStringLiteral("refused.json"));
        // Both a PDF and a layout are asked for, so that either one written before the values are
        // checked would be noticed.
        const RunResult run = RunDemo(
            QStringList{"--database", sample_, "--export-pdf", pdf, "--export-layout", layout} +
            arguments);
        // Exactly 2, the code for a mistake in the arguments; a crash or a timeout gives -1 and
        // does not pass as a refusal.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(named), qPrintable(run.errors));
        QVERIFY(!QFileInfo::exists(pdf));
        QVERIFY(!QFileInfo::exists(layout));
    }

    // Only the chosen sheets go into the PDF and the dump, in the order
    // named, each as it is on the whole wall.
    void onlyTheChosenSheetsAreWritten() {
        const QString wholePdf = File(QStringLiteral("whole.pdf"));
        const QString wholeLayout = File(QStringLiteral("whole.json"));
        RunResult run = RunDemo(
            {"--database", sample_, "--export-pdf", wholePdf, "--export-layout", wholeLayout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QJsonObject whole = ReadJson(wholeLayout);
        const QJsonObject grid = whole.value("page").toObject();
        const int columns = grid.value("colPages").toInt();
        // The dump lists every cell of the grid, so its length is columns times rows.
        QCOMPARE(SheetLabels(whole).size(), columns * grid.value("rowPages").toInt());
        // With fewer than two rows there is no B1, and with fewer than two columns page 2 would
        // not be A2.
        QVERIFY(columns >= 2 && grid.value("rowPages").toInt() >= 2);

        const QString pdf = File(QStringLiteral("chosen.pdf"));
        const QString layout = File(QStringLiteral("chosen.json"));
        // Mixes labels and page numbers. 1-2 stands for A1 and A2, and the A1 after it is a repeat
        // that must not print the sheet again: B1, A1, A2 remain.
        run = RunDemo({"--database", sample_, "--pages", "B1,1-2,A1", "--export-pdf", pdf,
                       "--export-layout", layout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QJsonObject chosen = ReadJson(layout);
        QCOMPARE(SheetLabels(chosen), (QStringList{"B1", "A1", "A2"}));
        const QJsonArray sheets = chosen.value("sheets").toArray();
        // Pages are numbered row by row over the whole wall, and a chosen sheet keeps its number.
        // With 4 columns B1 is page 5, at index 4 of the full list.
        QCOMPARE(sheets.first().toObject().value("page").toInt(), columns + 1);
        QCOMPARE(sheets.first().toObject(), whole.value("sheets").toArray().at(columns).toObject());
        QCOMPARE(printed::pageCount(pdf), 3);
        // The PDF's own pages follow the chosen order: its page 1 is B1, page columns + 1 of the
        // whole PDF, and its page 3 is A2, page 2 there.
        QCOMPARE(printed::text(pdf, 1), printed::text(wholePdf, columns + 1));
        QCOMPARE(printed::text(pdf, 3), printed::text(wholePdf, 2));
    }

    // Labels and cut marks go in the margins only: inside the printed area
    // the sheets are the same pixels as without them.
    void marksStayInTheMargins() {
        const QString plain = File(QStringLiteral("plain.pdf"));
        const QString marked = File(QStringLiteral("marked.pdf"));
        RunResult run = RunDemo(
            {"--database", sample_, "--paper", "A4", "--margins", "10", "--export-pdf", plain});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        run = RunDemo({"--database", sample_, "--paper", "A4", "--margins", "10", "--page-labels",
                       "--cut-marks", "--export-pdf", marked});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(printed::pageCount(marked), printed::pageCount(plain));
        // A4 landscape at 50 dots per inch; the printed area begins 10 mm in.
        const int dpi = 50;
        // 10 / 25.4 * 50 = 19.7, so 20 pixels.
        const int margin = qRound(10 / 25.4 * dpi);
        // The sheet in the second row and column: neighbours on all sides.
        const QJsonObject dump = [&] {
            const QString layout = File(QStringLiteral("plain.json"));
            RunDemo({"--database", sample_, "--paper", "A4", "--export-layout", layout});
            return ReadJson(layout);
        }();
        const int columns = dump.value("page").toObject().value("colPages").toInt();
        // B2 needs a B3 to its right, hence three columns, and a second row to be in.
        QVERIFY(columns >= 3 && dump.value("page").toObject().value("rowPages").toInt() >= 2);
        // Page 1 is the corner sheet A1 and page columns + 2 is B2: with 5 columns, page 7.
        for (const int page : {1, columns + 2}) {
            const QImage a = printed::rasterise(plain, page, dpi);
            const QImage b = printed::rasterise(marked, page, dpi);
            // Differing reads the same coordinates in both images, so the sizes must agree first.
            QCOMPARE(a.size(), b.size());
            // One pixel further in than the margin, 21 on each side, because the edge falls at
            // 19.7 and the pixel there may hold a bit of both sides.
            const QRect inside =
                a.rect().adjusted(margin + 1, margin + 1, -margin - 1, -margin - 1);
            QCOMPARE(Differing(a, b, inside), 0);
            // Without marks the margins are blank paper: boxes and lines
            // that cross a sheet's edge stop at it.
            QImage blank(a.size(), a.format());
            // A new QImage has undefined contents until it is filled.
            blank.fill(Qt::white);
            // One pixel further out this time, 19 on each side, so that ink on the edge itself
            // does not count as ink in the margin.
            const QRect printedArea =
                a.rect().adjusted(margin - 1, margin - 1, -margin + 1, -margin + 1);
            // The printed area lies within the page, so the difference of the two counts is the
            // number of inked pixels in the margins alone.
            QCOMPARE(Differing(a, blank, a.rect()) - Differing(a, blank, printedArea), 0);
            // Without this the test would also pass if no marks were drawn at all.
            QVERIFY(Differing(a, b, a.rect()) > 0);
            b.save(testenv::artifactDir() + QStringLiteral("/sheet-marks-%1.png").arg(page));
        }
        const QString text = printed::text(marked, columns + 2);
        // B2's own label and those of the sheets above, to the left and to the right. C2 is not
        // asked for, since the check above promises only two rows.
        for (const QString& label : {QStringLiteral("B2"), QStringLiteral("A2"),
                                     QStringLiteral("B1"), QStringLiteral("B3")}) {
            QVERIFY2(text.contains(label), qPrintable(label + QLatin1String(": ") + text));
        }
        // Labels ask for margins of at least 5 mm.
        const QString narrow = File(QStringLiteral("narrow.json"));
        // Margins that are too narrow are widened, not refused: (7016 - 236) / 6.2 gives 1094
        // pixels. Had the 2 mm been kept, 47 printer pixels a side, the width would be 1116.
        run = RunDemo({"--database", sample_, "--paper", "A4", "--margins", "2", "--page-labels",
                       "--export-layout", narrow});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // 297 mm less twice 5 mm at 600 per inch, by the no-printer 6.2.
        QCOMPARE(ReadJson(narrow).value("page").toObject().value("widthPx").toInt(),
                 qRound((7016 - 2 * 118) / 6.2));
    }

    // With an overlap each sheet repeats the edge of its neighbour's own
    // area: the strip right of A1's own area shows what A2 shows first.
    void sheetsRepeatTheirNeighboursStrips() {
        const QString pdf = File(QStringLiteral("overlap.pdf"));
        const QString layout = File(QStringLiteral("overlap.json"));
        const RunResult run =
            RunDemo({"--database", sample_, "--paper", "A4", "--margins", "10", "--overlap", "10",
                     "--export-pdf", pdf, "--export-layout", layout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // 297 mm less 10 mm margins and 10 mm strips on both sides: 6072
        // printer pixels of own area, 979 panel pixels.
        const QJsonObject a1 = ReadJson(layout).value("sheets").toArray().first().toObject();
        QCOMPARE(a1.value("width").toInt(), 979);
        // At 150 dots per inch a printer pixel is a quarter of a raster one;
        // margins and strips are 236 printer pixels, the own area 6072.
        const QImage first = printed::rasterise(pdf, 1, 150);
        const QImage second = printed::rasterise(pdf, 2, 150);
        // Skips margin and strip, 236 + 236 = 472 printer pixels or 118 raster ones, at the top
        // and again at the bottom, so only rows of the sheets' own area are compared.
        const int top = 472 / 4;
        const int height = (4961 - 2 * 472) / 4;
        int differing = 0;
        int inked = 0;
        for (int y = top; y < top + height; ++y) {
            // A strip is 236 / 4 = 59 raster columns wide.
            for (int x = 0; x < 236 / 4; ++x) {
                // A1's right strip against A2's first columns of its own area.
                const QRgb strip = first.pixel((472 + 6072) / 4 + x, y);
                const QRgb own = second.pixel(472 / 4 + x, y);
                differing += strip != own ? 1 : 0;
                // A2's left strip against the last columns of A1's own area.
                const QRgb back = second.pixel(236 / 4 + x, y);
                const QRgb end = first.pixel((472 + 6072 - 236) / 4 + x, y);
                differing += back != end ? 1 : 0;
                // Two blank strips would be equal as well, so some pixel has to be darker than
                // paper white for the comparison to mean anything.
                inked += qGray(back) < 250 ? 1 : 0;
            }
        }
        QCOMPARE(differing, 0);
        QVERIFY(inked > 0);
    }

    // A branch is its unit and everything under it, alone.
    void aBranchIsChartedAlone() {
        const QString layout = File(QStringLiteral("branch.json"));
        const RunResult run =
            RunDemo({"--database", sample_, "--branch", "A2100", "--export-layout", layout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QStringList codes;
        for (const QJsonValue& box : ReadJson(layout).value("boxes").toArray()) {
            codes << box.toObject().value("code").toString();
        }
        // Sorted so that the order of boxes in the dump does not matter. Strings compare character
        // by character, which puts A21111 before A2112, and the expected list has to keep to that
        // order. A missing, extra or repeated box fails the comparison.
        codes.sort();
        QCOMPARE(codes, (QStringList{"A2100", "A2110", "A2111", "A21111", "A21112", "A2112",
                                     "A2120", "A2130", "A2131", "A2132"}));
    }

    // The overview comes first, unnumbered, with every sheet's label; the
    // sheets after it are those of a PDF without it.
    void anOverviewSheetComesFirst() {
        const QString plain = File(QStringLiteral("no-overview.pdf"));
        const QString pdf = File(QStringLiteral("overview.pdf"));
        const QString layout = File(QStringLiteral("overview.json"));
        // Both runs use the same levels, so that their walls match sheet by sheet.
        RunResult run = RunDemo({"--database", sample_, "--levels", "4", "--export-pdf", plain});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        run = RunDemo({"--database", sample_, "--levels", "4", "--overview", "--export-pdf", pdf,
                       "--export-layout", layout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const int sheets = printed::pageCount(plain);
        QCOMPARE(printed::pageCount(pdf), sheets + 1);
        const QJsonObject dump = ReadJson(layout);
        // The overview is a page of the PDF but no entry in the dump, and A1 keeps page number 1
        // although it is now the second page of the PDF.
        QCOMPARE(SheetLabels(dump).size(), sheets);
        QCOMPARE(dump.value("sheets").toArray().first().toObject().value("page").toInt(), 1);
        const QString overview = printed::text(pdf, 1);
        for (const QString& label : SheetLabels(dump)) {
            QVERIFY2(overview.contains(label), qPrintable(label));
        }
        // Page n of the plain PDF must have the text of page n + 1 here.
        for (int page = 1; page <= sheets; ++page) {
            QCOMPARE(printed::text(pdf, page + 1), printed::text(plain, page));
        }
        printed::rasterise(pdf, 1, 40)
            .save(testenv::artifactDir() + QStringLiteral("/overview-sheet.png"));
    }

    void aFitSaysWhichZoomItChose() {
        const QString layout = File(QStringLiteral("fit.json"));
        const RunResult run = RunDemo({"--database", sample_, "--paper", "A3", "--fit-pages", "2x1",
                                       "--export-layout", layout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // The zoom is announced on standard output, and the captured number must be the one the
        // layout was really made with.
        const QRegularExpressionMatch said =
            QRegularExpression(QStringLiteral("zoom (\\d+) %")).match(run.output);
        QVERIFY2(said.hasMatch(), qPrintable(run.output));
        const QJsonObject dump = ReadJson(layout);
        QCOMPARE(dump.value("zoomPercent").toInt(), said.captured(1).toInt());
        const QJsonObject grid = dump.value("page").toObject();
        // 2x1 means columns x rows and is an upper limit: the chart may come out narrower than two
        // sheets. One row is also the least there can be, so the rows are compared exactly.
        QVERIFY(grid.value("colPages").toInt() <= 2);
        QCOMPARE(grid.value("rowPages").toInt(), 1);
        QCOMPARE(SheetLabels(dump).size(), grid.value("colPages").toInt());
    }

    // The poster is the chart's own size after the zooms a fit tried: the
    // chart's ink reaches every edge of the page.
    void thePosterOfAFittedChartHasNoEmptyBorder() {
        const QString poster = File(QStringLiteral("fitted-poster.pdf"));
        const RunResult run = RunDemo(
            {"--database", sample_, "--paper", "A4", "--fit-pages", "3x2", "--poster-pdf", poster});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(printed::pageCount(poster), 1);
        const QImage page = printed::rasterise(poster, 1, 36);
        const QRect ink = printed::darkBounds(page, 200);
        // Allows one blank pixel on each side. On a page 500 pixels wide the last column is 499,
        // and ink up to 498 is enough.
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
    // Boxes kept whole reach the PDF: one page per sheet of the wall the
    // layout lists, each labelled with its place, and the sheets end where
    // the plain grid's do not.
    void keptBoxesReachThePdf() {
        const QString plainLayout = File(QStringLiteral("plain-wall.json"));
        RunResult run =
            RunDemo({"--database", sample_, "--paper", "A4", "--export-layout", plainLayout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QString pdf = File(QStringLiteral("kept.pdf"));
        const QString layout = File(QStringLiteral("kept.json"));
        run = RunDemo({"--database", sample_, "--paper", "A4", "--keep-boxes-whole",
                       "--page-labels", "--export-pdf", pdf, "--export-layout", layout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QJsonObject kept = ReadJson(layout);
        const QJsonArray sheets = kept.value("sheets").toArray();
        // An empty list would let the loop below pass without checking a page.
        QVERIFY(!sheets.isEmpty());
        // Equal lists would mean that the option changed nothing about where the sheets end.
        QVERIFY(sheets != ReadJson(plainLayout).value("sheets").toArray());
        QCOMPARE(printed::pageCount(pdf), int(sheets.size()));
        for (int page = 1; page <= int(sheets.size()); ++page) {
            // Pages of the PDF count from 1, entries of the array from 0.
            const QString label = sheets.at(page - 1).toObject().value("label").toString();
            // The text of the PDF gives one blank where the label has two.
            const QRegularExpression own(QStringLiteral("\\b%1\\s+\\(%2\\)").arg(label).arg(page));
            QVERIFY2(printed::text(pdf, page).contains(own), qPrintable(label));
        }
    }

    // A box larger than a sheet cannot be kept whole: a mistake that names
    // the box, and nothing written.
    void aBoxLargerThanASheetIsRefused() {
        const QString pdf = File(QStringLiteral("too-large.pdf"));
        // A5 less 60 mm on each side leaves 28 x 90 mm, while the zoom of 200 % doubles the boxes.
        const RunResult run = RunDemo({"--database", sample_, "--paper", "A5", "--margins", "60",
                                       "--zoom", "200", "--keep-boxes-whole", "--export-pdf", pdf});
        QCOMPARE(run.exitCode, 2);
        // The text stops at the opening quotation mark, so the test does not depend on which box
        // is named.
        QVERIFY2(run.errors.contains(QStringLiteral("--keep-boxes-whole: the box \"")),
                 qPrintable(run.errors));
        QVERIFY(!QFileInfo::exists(pdf));
    }
};

// The class has Q_OBJECT and is declared in a source file, so the moc output must be included
// after it, or its meta-object would be missing at link time.
VELORIN_TEST_MAIN(TestSheetOptions)
#include "test_sheet_options.moc"
