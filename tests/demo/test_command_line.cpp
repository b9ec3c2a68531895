#include "demo/org_fixture.h"
#include "support/printed_pdf.h"
#include "support/testenv.h"

#include "demo/command_line.h"
#include "demo/sample_database.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/chart/layout_dump.h>
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;
using namespace orgfixture;

namespace {

struct RunResult {
    int exitCode = -1;
    QString output;
    QString errors;
};

RunResult
RunDemo(const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(testenv::demoExecutable(), arguments);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString sample_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sample_ = dir_.filePath(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
    }

    void helpListsEveryOption() {
        const RunResult run = RunDemo({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        for (const char* option :
             {"--database FILE", "--levels N", "--zoom PERCENT", "--export-layout FILE",
              "--export-pdf FILE", "--screenshot FILE", "--preview-screenshot FILE", "--print",
              "--printer NAME", "--no-window", "--help", "--csv UNITS.csv", "--persons PERSONS.csv",
              "--encoding NAME", "--import-csv UNITS.csv", "--database postgresql://"}) {
            QVERIFY2(run.output.contains(QLatin1String(option)), option);
        }
    }

    void parsingKeepsFileNamesAsBytes_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QByteArray>("database");
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<int>("zoom");
        QTest::newRow("value after the option")
            << QList<QByteArray>{"--database", "a.db", "--export-pdf", "b.pdf"}
            << QByteArray("a.db") << QByteArray("b.pdf") << 0;
        QTest::newRow("value after =") << QList<QByteArray>{"--database=a=b.db", "--zoom=50%"}
                                       << QByteArray("a=b.db") << QByteArray() << 50;
        QTest::newRow("bytes that are not UTF-8")
            << QList<QByteArray>{"--database", "\xff.db", "--export-pdf", "\xe9\xfe.pdf"}
            << QByteArray("\xff.db") << QByteArray("\xe9\xfe.pdf") << 0;
        QTest::newRow("the last of a repeated option")
            << QList<QByteArray>{"--database", "a.db", "--database", "b.db"} << QByteArray("b.db")
            << QByteArray() << 0;
        QTest::newRow("a value that looks like an option")
            << QList<QByteArray>{"--export-pdf", "--print"} << QByteArray() << QByteArray("--print")
            << 0;
    }
    void parsingKeepsFileNamesAsBytes() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QByteArray, database);
        QFETCH(QByteArray, pdf);
        QFETCH(int, zoom);
        const ParsedCommandLine parsed =
            ParseCommandLine(std::vector<QByteArray>(arguments.begin(), arguments.end()));
        QVERIFY2(parsed.options.has_value(), qPrintable(parsed.error));
        QCOMPARE(parsed.options->database, database);
        QCOMPARE(parsed.options->pdfFile, pdf);
        QCOMPARE(parsed.options->zoomPercent.value_or(0), zoom);
        QVERIFY(!parsed.options->print);
    }

    void mistakesOnTheCommandLineAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--colour"} << "colour";
        QTest::newRow("levels beyond the chooser") << QStringList{"--levels", "7"} << "1 to 6";
        QTest::newRow("levels not a number") << QStringList{"--levels", "all"} << "1 to 6";
        QTest::newRow("zoom not offered") << QStringList{"--zoom", "55"} << "150";
        QTest::newRow("printer without print") << QStringList{"--printer", "P"} << "--print";
        QTest::newRow("stray argument") << QStringList{"org.db"} << "org.db";
        QTest::newRow("missing value") << QStringList{"--database"} << "database";
        QTest::newRow("value for a switch") << QStringList{"--print=yes"} << "--print";
        QTest::newRow("empty database name") << QStringList{"--database="} << "--database";
        QTest::newRow("two sources")
            << QStringList{"--csv", "u.csv", "--database", "o.db"} << "--csv and --database";
        QTest::newRow("persons without units") << QStringList{"--persons", "p.csv"} << "--persons";
        QTest::newRow("unknown encoding")
            << QStringList{"--csv", "u.csv", "--encoding", "latin9"} << "latin9";
        QTest::newRow("import without a target") << QStringList{"--import-csv", "u.csv"} << "--to";
        QTest::newRow("target without an import") << QStringList{"--to", "o.db"} << "--to";
        QTest::newRow("import with an output")
            << QStringList{"--import-csv", "u.csv", "--to", "o.db", "--export-pdf", "a.pdf"}
            << "--export-pdf";
        QTest::newRow("server URL with a password")
            << QStringList{"--database", "postgresql://hr:secret@localhost/hr"} << "PGPASSWORD";
    }
    void mistakesOnTheCommandLineAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const RunResult run = RunDemo(QStringList{QStringLiteral("--no-window")} + arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    }

    void windowlessRunWritesWhatTheWindowShows() {
        const QString layout = dir_.filePath(QStringLiteral("layout.json"));
        const QString picture = dir_.filePath(QStringLiteral("window.png"));
        const QString pdf = dir_.filePath(QStringLiteral("chart.pdf"));
        const RunResult run =
            RunDemo({QStringLiteral("--no-window"), QStringLiteral("--database"), sample_,
                     QStringLiteral("--levels"), QStringLiteral("4"), QStringLiteral("--zoom"),
                     QStringLiteral("50%"), QStringLiteral("--export-layout"), layout,
                     QStringLiteral("--screenshot"), picture, QStringLiteral("--export-pdf"), pdf});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY2(!run.errors.contains(QStringLiteral("warning")), qPrintable(run.errors));

        const QByteArray dump = ReadAll(layout);
        // Without a picture of the window no window is built; the chart is the same.
        const QString headlessLayout = dir_.filePath(QStringLiteral("headless.json"));
        const QString headlessPdf = dir_.filePath(QStringLiteral("headless.pdf"));
        const RunResult headless =
            RunDemo({QStringLiteral("--no-window"), QStringLiteral("--database"), sample_,
                     QStringLiteral("--levels"), QStringLiteral("4"), QStringLiteral("--zoom"),
                     QStringLiteral("50"), QStringLiteral("--export-layout"), headlessLayout,
                     QStringLiteral("--export-pdf"), headlessPdf});
        QVERIFY2(headless.exitCode == 0, qPrintable(headless.errors));
        QCOMPARE(ReadAll(headlessLayout), dump);
        QCOMPARE(printed::pageCount(headlessPdf), printed::pageCount(pdf));
        QJsonParseError parseError;
        QJsonDocument::fromJson(dump, &parseError);
        QCOMPARE(parseError.error, QJsonParseError::NoError);

        // The same steps in the window give the same layout.
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        fm.ComboBox2->setCurrentIndex(4);
        fm.ComboBox2Change();
        fm.ZomComboBox->setCurrentIndex(fm.ZomComboBox->findText(QStringLiteral("50%")));
        fm.ZomComboBoxChange();
        QCOMPARE(fm.LoadedUnits(), 39);
        QCOMPARE(dump, LayoutDumpJson(fm.OrgControl1->Chart()));

        // One PDF page per page of the grid, with the units' text on them.
        const TPageControl& pages = fm.OrgControl1->PageControl();
        const int pageCount = pages.ColPages() * pages.RowPages();
        QVERIFY(pageCount >= 1);
        QCOMPARE(printed::pageCount(pdf), pageCount);
        QString text;
        for (int page = 1; page <= pageCount; ++page) {
            text += printed::text(pdf, page);
        }
        for (const char* name : {"Internal Audit", "Strategy Office", "Backend Team", "NA"}) {
            QVERIFY2(text.contains(QLatin1String(name)), name);
        }
        QVERIFY(!text.contains(QStringLiteral("REST Gateway"))); // level 6

        const QImage image(picture);
        QCOMPARE(image.size(), QSize(1000, 660));
        QFile::copy(picture, testenv::artifactDir() + QStringLiteral("/demo-main-window.png"));
    }

    void printingWithoutAPrinterSaysSo_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("print") << QStringList{"--print"}
                               << QString::fromUtf8(kNoPrinterPrintMessage);
        QTest::newRow("preview") << QStringList{"--preview-screenshot", "preview.png"}
                                 << QString::fromUtf8(kNoPrinterPreviewMessage);
    }
    void printingWithoutAPrinterSaysSo() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No print server: no printer is installed.
        environment.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent"));
        const RunResult run = RunDemo(
            QStringList{QStringLiteral("--no-window"), QStringLiteral("--database"), sample_} +
                arguments,
            environment);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        // Besides the window's own text, a line for readers of the terminal.
        QVERIFY2(run.errors.contains(QStringLiteral("no printer is installed")),
                 qPrintable(run.errors));
    }

    void offscreenRunsEndWithoutAWindow() {
        // The test environment runs on the offscreen platform.
        const QString layout = dir_.filePath(QStringLiteral("offscreen.json"));
        const RunResult run =
            RunDemo({QStringLiteral("--database"), sample_, QStringLiteral("--levels"),
                     QStringLiteral("1"), QStringLiteral("--export-layout"), layout});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(QFileInfo::exists(layout));
        QVERIFY2(!run.errors.contains(TOrgControl::AboutText()), qPrintable(run.errors));
    }

    void anUnknownPrinterIsNamed() {
        const RunResult run =
            RunDemo({QStringLiteral("--no-window"), QStringLiteral("--database"), sample_,
                     QStringLiteral("--print"), QStringLiteral("--printer"),
                     QStringLiteral("No Such Printer")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("\"No Such Printer\"")),
                 qPrintable(run.errors));
    }
};

VELORIN_TEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
