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

struct RunResult {
    int exitCode = -1;
    QString output;
    QString errors;
};

RunResult RunDemo(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VELORIN_DEMO_EXE),
                  QStringList{QStringLiteral("--no-window")} + arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QJsonObject ReadJson(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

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
    QTemporaryDir dir_;
    QString sample_;

    QString File(const QString& name) const { return dir_.filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sample_ = File(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
    }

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
        QFile::remove(pdf);
        const RunResult run = RunDemo(
            QStringList{"--database", sample_, "--levels", "3", "--export-pdf", pdf} + arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const int pages = printed::pageCount(pdf);
        QVERIFY(pages >= 1);
        for (int page : {1, pages}) {
            const QSizeF size = printed::pageSizePoints(pdf, page);
            // pdfinfo gives whole points.
            QVERIFY2(qAbs(size.width() - points.width()) < 0.6 &&
                         qAbs(size.height() - points.height()) < 0.6,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        }
    }

    void badSheetValuesAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown paper") << QStringList{"--paper", "B7"} << "\"B7\"";
        QTest::newRow("unknown orientation")
            << QStringList{"--orientation", "sideways"} << "\"sideways\"";
        QTest::newRow("negative margins") << QStringList{"--margins", "-3"} << "\"-3\"";
        QTest::newRow("margins not a number") << QStringList{"--margins", "ten"} << "\"ten\"";
        QTest::newRow("margins that leave no paper") << QStringList{"--margins", "105"} << "105";
        QTest::newRow("fit not columns x rows") << QStringList{"--fit-pages", "4by3"} << "\"4by3\"";
        QTest::newRow("fit on no sheets") << QStringList{"--fit-pages", "0x3"} << "\"0x3\"";
        QTest::newRow("fit with a zoom")
            << QStringList{"--fit-pages", "2x2", "--zoom", "50"} << "--zoom";
        QTest::newRow("a fit that cannot be met")
            << QStringList{"--fit-pages", "1x1", "--paper", "A5", "--margins", "70"} << "1x1";
        QTest::newRow("a sheet the wall does not have") << QStringList{"--pages", "Z9"} << "\"Z9\"";
        QTest::newRow("a page beyond the last") << QStringList{"--pages", "2,99"} << "\"99\"";
    }
    void badSheetValuesAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, named);
        const QString pdf = File(QStringLiteral("refused.pdf"));
        const QString layout = File(QStringLiteral("refused.json"));
        const RunResult run = RunDemo(
            QStringList{"--database", sample_, "--export-pdf", pdf, "--export-layout", layout} +
            arguments);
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
        QCOMPARE(SheetLabels(whole).size(), columns * grid.value("rowPages").toInt());
        QVERIFY(columns >= 2 && grid.value("rowPages").toInt() >= 2);

        const QString pdf = File(QStringLiteral("chosen.pdf"));
        const QString layout = File(QStringLiteral("chosen.json"));
        run = RunDemo({"--database", sample_, "--pages", "B1,1-2,A1", "--export-pdf", pdf,
                       "--export-layout", layout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QJsonObject chosen = ReadJson(layout);
        QCOMPARE(SheetLabels(chosen), (QStringList{"B1", "A1", "A2"}));
        const QJsonArray sheets = chosen.value("sheets").toArray();
        QCOMPARE(sheets.first().toObject().value("page").toInt(), columns + 1);
        QCOMPARE(sheets.first().toObject(), whole.value("sheets").toArray().at(columns).toObject());
        QCOMPARE(printed::pageCount(pdf), 3);
        QCOMPARE(printed::text(pdf, 1), printed::text(wholePdf, columns + 1));
        QCOMPARE(printed::text(pdf, 3), printed::text(wholePdf, 2));
    }

    void aFitSaysWhichZoomItChose() {
        const QString layout = File(QStringLiteral("fit.json"));
        const RunResult run = RunDemo({"--database", sample_, "--paper", "A3", "--fit-pages", "2x1",
                                       "--export-layout", layout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        const QRegularExpressionMatch said =
            QRegularExpression(QStringLiteral("zoom (\\d+) %")).match(run.output);
        QVERIFY2(said.hasMatch(), qPrintable(run.output));
        const QJsonObject dump = ReadJson(layout);
        QCOMPARE(dump.value("zoomPercent").toInt(), said.captured(1).toInt());
        const QJsonObject grid = dump.value("page").toObject();
        QVERIFY(grid.value("colPages").toInt() <= 2);
        QCOMPARE(grid.value("rowPages").toInt(), 1);
        QCOMPARE(SheetLabels(dump).size(), grid.value("colPages").toInt());
    }
};

VELORIN_TEST_MAIN(TestSheetOptions)
#include "test_sheet_options.moc"
