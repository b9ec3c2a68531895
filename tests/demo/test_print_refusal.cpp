/*
 * Sets up a CUPS queue that rejects jobs and prints to it twice, once through the command line and
 * once through the window. Both ways must fail and pass on the reason given to cupsreject: the
 * program on standard error with exit code 1, the window in a single message. initTestCase creates
 * the queue and cleanupTestCase removes it.
 */
#include "support/printed_pdf.h"
#include "support/testenv.h"

#include "demo/sample_database.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

// A print queue that does not accept jobs: the refusal reaches the user with
// the server's reason, and nothing counts as printed. The queue is one of the
// test's own, so the shared queue is never left rejecting.
namespace {

const char* const kReason = "closed for maintenance";

// The process id keeps test runs at the same time apart, and it gives the same name on each call
// within a run: process 4711 uses VelorinRejecting4711.
QString OwnQueue() {
    return QStringLiteral("VelorinRejecting%1").arg(QCoreApplication::applicationPid());
}

bool Admin(const QString& program, const QStringList& arguments) {
    bool ok = false;
    printed::run(program, arguments, &ok);
    return ok;
}

} // namespace

class TestPrintRefusal : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString sample_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sample_ = dir_.filePath(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
        QVERIFY(Admin(QStringLiteral("lpadmin"), {"-p", OwnQueue(), "-v", "cups-pdf:/", "-E", "-m",
                                                  "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd"}));
        // Has to follow lpadmin, whose -E option after -p makes the new queue accept jobs.
        QVERIFY(Admin(QStringLiteral("cupsreject"), {"-r", kReason, OwnQueue()}));
    }
    void cleanupTestCase() { Admin(QStringLiteral("lpadmin"), {"-x", OwnQueue()}); }

    void commandLineExitsWithTheReason() {
        QProcess process;
        process.start(testenv::demoExecutable(),
                      {"--no-window", "--database", sample_, "--print", "--printer", OwnQueue()});
        QVERIFY(process.waitForFinished(120000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(errors.contains(QStringLiteral("not accepting jobs")), qPrintable(errors));
        QVERIFY2(errors.contains(QLatin1String(kReason)), qPrintable(errors));
    }

    void windowShowsTheReason() {
        QStringList shown;
        // The handler collects the texts in place of the one installed before, which is kept to be
        // put back.
        const messages::Handler previous =
            messages::SetHandler([&](const messages::Message& m) { shown << m.text; });
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        fm.OrgControl1->PrinterModel().PrinterHandle()->setPrinterName(OwnQueue());
        const bool printed = fm.PrintBtnClick();
        // Put back before the first check, since a failing QVERIFY returns at once and would leave
        // a handler that refers to the dead local shown.
        messages::SetHandler(previous);
        QVERIFY(!printed);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QLatin1String(kReason)), qPrintable(shown.first()));
        // The window's own list of failures must hold the same single text the user was shown.
        QCOMPARE(fm.Failures(), shown);
    }
};

VELORIN_TEST_MAIN(TestPrintRefusal)
#include "test_print_refusal.moc"
