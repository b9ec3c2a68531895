/*
 * Checks the demo's printing and its preview picture, partly through the form inside the test
 * process and partly by running the demo program as a child process. The sample database is
 * written once in initTestCase, and the later slots depend on it. Results are judged by what comes
 * out: the PDF of the print job, the queue's count of completed jobs, or the saved picture.
 */
#include "support/printed_pdf.h"
#include "support/testenv.h"

#include "demo/sample_database.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

// Printing from the demo on the PDF print queue.
namespace {

// Counts the non-empty lines that lpstat lists for the queue's completed jobs. A failed run gives
// -1, which keeps it apart from a queue without completed jobs, which gives 0.
int CompletedJobs() {
    bool ok = false;
    const QString jobs = printed::run(QStringLiteral("lpstat"),
                                      {QStringLiteral("-W"), QStringLiteral("completed"),
                                       QStringLiteral("-o"), printed::queueName()},
                                      &ok);
    return ok ? static_cast<int>(jobs.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) : -1;
}

} // namespace

class TestDemoPrint : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString sample_;

    // Gives the demo's exit code, or -1 when it times out or does not end normally. The text in
    // errors is set only when the process finished within the 120 seconds.
    int RunDemo(const QStringList& arguments, QString* errors) {
        QProcess process;
        process.start(
            testenv::demoExecutable(),
            QStringList{QStringLiteral("--no-window"), QStringLiteral("--database"), sample_} +
                arguments);
        if (!process.waitForFinished(120000)) {
            process.kill();
            // The second wait lets the killed child end before the QProcess object is destroyed.
            process.waitForFinished();
            return -1;
        }
        *errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sample_ = dir_.filePath(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
        // A failure here makes Qt Test skip the remaining slots, so without an installed printer
        // nothing below is tried.
        QVERIFY(TPreviewPrinter::PrinterInstalled());
    }

    void printButtonPrintsEveryPageAsOneJob() {
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        fm.ComboBox2->setCurrentIndex(3);
        // setCurrentIndex does not send the chooser's activated signal, so the handler is called
        // directly.
        fm.ComboBox2Change();
        const QString title = printed::uniqueTitle(QStringLiteral("demo-print-button"));
        fm.OrgControl1->PrinterModel().Title = title;
        QVERIFY(fm.PrintBtnClick());
        QCOMPARE(fm.Failures(), QStringList());

        const QString pdf = printed::takeJobPdf(title);
        QVERIFY(!pdf.isEmpty());
        const TPageControl& pages = fm.OrgControl1->PageControl();
        const int pageCount = pages.ColPages() * pages.RowPages();
        // The sheets form a grid, so a setting of 4 columns by 2 rows must give 8 pages in one
        // PDF.
        QCOMPARE(printed::pageCount(pdf), pageCount);
        // The chart stands on the sheets (the printed PDF keeps no text to search).
        int inked = 0;
        for (int page = 1; page <= pageCount; ++page) {
            if (!printed::darkBounds(printed::rasterise(pdf, page, 30)).isEmpty()) {
                ++inked;
            }
        }
        // One inked page is enough, because parts of the page grid may lie beyond the chart and
        // print blank.
        QVERIFY(inked >= 1);
    }

    void commandLinePrintsOnTheNamedPrinter() {
        const int before = CompletedJobs();
        QVERIFY(before >= 0);
        QString errors;
        QCOMPARE(
            RunDemo({QStringLiteral("--levels"), QStringLiteral("2"), QStringLiteral("--print"),
                     QStringLiteral("--printer"), printed::queueName()},
                    &errors),
            0);
        QVERIFY2(errors.isEmpty() || !errors.contains(QStringLiteral("error")), qPrintable(errors));
        // The queue finishes a job some time after the demo has exited, so the count is polled.
        // Another job completing on the same queue in the meantime would make the sum overshoot
        // and the test fail.
        QTRY_VERIFY_WITH_TIMEOUT(CompletedJobs() == before + 1, 60000);
    }

    void commandLineSavesAPictureOfThePreview() {
        const QString picture = dir_.filePath(QStringLiteral("preview.png"));
        QString errors;
        QCOMPARE(RunDemo({QStringLiteral("--preview-screenshot"), picture}, &errors), 0);
        const QImage image(picture);
        QVERIFY2(!image.isNull(), qPrintable(errors));
        QVERIFY(image.width() > 300 && image.height() > 200);
        QFile::copy(picture, testenv::artifactDir() + QStringLiteral("/demo-preview.png"));
    }
};

VELORIN_TEST_MAIN(TestDemoPrint)
#include "test_demo_print.moc"
