/*
 * Starts the demo as a child process against a local socket that does not reply, and judges the
 * run from outside by its exit code, its standard error and the layout it exports. Qt Test calls
 * initTestCase first, which writes one sample database into a temporary directory that the runs
 * share. Each test then opens its own server in that directory and has to keep it alive until
 * RunAgainst returns.
 */
#include "support/silent_server.h"
#include "support/testenv.h"

#include "demo/sample_database.h"
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velorin;

namespace {

struct RunResult {
    // -1 marks a run without a usable exit code; the tests compare with 0 or 1, so it fails both.
    int exitCode = -1;
    QString errors;
};

// Runs the demo with CUPS_SERVER pointing at `server`. A run that hangs
// fails the test when the generous wait runs out.
RunResult RunAgainst(const QString& server, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), server);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(testenv::demoExecutable(), arguments);
    // Also false when the program could not be started, so a wrong path ends in the default result
    // too. After kill(), the second wait lets the process end before QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // exitCode() means nothing after a crash, so -1 is reported instead.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

// A print server that takes connections and never answers counts as no
// printer: runs that only need page metrics finish with the no-printer ones,
// runs that print or preview give up with the no-printer message.
class TestStalledPrintServer : public QObject {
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

    void aRunWithoutPrintingLaysOutWithNoPrinterMetrics() {
        const SilentServer server(dir_.filePath(QStringLiteral("cups.sock")));
        QVERIFY(server.Listening());
        const QString layout = dir_.filePath(QStringLiteral("layout.json"));
        const RunResult run =
            RunAgainst(server.Path(), {QStringLiteral("--no-window"), QStringLiteral("--database"),
                                       sample_, QStringLiteral("--export-layout"), layout});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errors.contains(QStringLiteral("did not answer")), qPrintable(run.errors));
        QFile file(layout);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A layout that does not parse or has no page object becomes an empty object here; toInt()
        // then gives 0 and the size checks fail.
        const QJsonObject page =
            QJsonDocument::fromJson(file.readAll()).object()["page"].toObject();
        QCOMPARE(page["widthPx"].toInt(), 1090);
        QCOMPARE(page["heightPx"].toInt(), 763);
    }

    // Qt Test pairs this with the test by its _data suffix and runs the test once per row. The
    // column names must match those in QFETCH.
    void printingOrPreviewingGivesUp_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("print") << QStringList{"--print"}
                               << QString::fromUtf8(kNoPrinterPrintMessage);
        QTest::newRow("preview") << QStringList{"--preview-screenshot", "preview.png"}
                                 << QString::fromUtf8(kNoPrinterPreviewMessage);
    }
    void printingOrPreviewingGivesUp() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const SilentServer server(dir_.filePath(QStringLiteral("cups.sock")));
        QVERIFY(server.Listening());
        const RunResult run =
            RunAgainst(server.Path(), QStringList{QStringLiteral("--no-window"),
                                                  QStringLiteral("--database"), sample_} +
                                          arguments);
        // Exactly 1 is wanted, which tells giving up from the -1 of a hang or crash.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("did not answer")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    }
};

VELORIN_TEST_MAIN(TestStalledPrintServer)
#include "test_stalled_print_server.moc"
