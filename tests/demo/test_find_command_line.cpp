/*
 * Runs the demo program with --find and checks what a calling script would see: the exit status
 * and the lines on standard output. The small database is altered to hold accented, Korean and
 * tab-containing names, while the sample database serves one larger check. In the cases here the
 * status is 0 for a match, 3 for no match, 2 for unusable search text and 1 for a database that
 * cannot be read. Nothing may appear on standard output unless something was found.
 */
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include "demo/command_line.h"
#include "demo/sample_database.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;
using namespace orgfixture;

namespace {

// The default status of -1 differs from any status the tests expect, so a run that never finished
// cannot pass.
struct RunResult {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the demo to its end and collects both output streams. After 120 seconds the process is
// killed and an empty result with status -1 is returned.
RunResult RunDemo(const QStringList& arguments) {
    QProcess process;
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

// Splits composed characters into their parts: "é" becomes "e" and a combining accent, and a
// Korean syllable becomes its separate letters. Typed text can arrive in this form while the
// database holds the composed one, so a plain comparison would find nothing.
QString Nfd(const char* utf8) {
    return QString::fromUtf8(utf8).normalized(QString::NormalizationForm_D);
}

} // namespace

// --find answers "which sheet is it on?" without a window.
class TestFindCommandLine : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString small_;
    QString sample_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        small_ = dir_.filePath(QStringLiteral("small.db"));
        // Names stored composed (NFC); one person name with a tab in it.
        std::vector<Unit> units = SmallOrg();
        // Index 2 is unit A1000. The persons changed below belong to A1110 (index 5) and A0010
        // (index 1), as the expected lines show.
        units[2].name = QString::fromUtf8("Café Sales");
        std::vector<Person> persons = SmallStaff();
        persons[5].name = QString::fromUtf8("한지우");
        persons[1].name = QStringLiteral("Lee\tSujin");
        QCOMPARE(WriteDatabase(small_, units, persons), QString());
        sample_ = dir_.filePath(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
    }

    void printsOneTabSeparatedLinePerMatch_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        // At 100 % the small chart fits one page; at 200 % its lower half
        // goes to the second row of pages.
        QTest::newRow("Korean typed decomposed")
            << QStringList{"--find", Nfd("한지우")} << 0
            << QStringList{
                   QString::fromUtf8("A1110\tGangnam Office\t한지우\tpage 1 (row 1, column 1)")};
        // The search text differs from the stored name in two ways, case and composition, and the
        // output must still show the name as stored.
        QTest::newRow("Latin decomposed, other case")
            << QStringList{"--find", Nfd("CAFÉ")} << 0
            << QStringList{
                   QString::fromUtf8("A1000\tCafé Sales\tPark Jimin\tpage 1 (row 1, column 1)")};
        // The stored tab must come out as a blank. Otherwise the line would have five fields
        // instead of four, and a reader splitting at tabs would take the wrong one for the page.
        QTest::newRow("a tab in a name")
            << QStringList{"--find", "lee"} << 0
            << QStringList{"A0010\tSecretariat\tLee Sujin\tpage 1 (row 1, column 1)"};
        // Both units have "Office" in their name. Pages are numbered along the rows, so with a
        // single column the second row is page 2.
        QTest::newRow("several, in reading order")
            << QStringList{"--zoom", "200", "--find", "office"} << 0
            << QStringList{
                   "A0000\tHead Office\tKim Taeho\tpage 1 (row 1, column 1)",
                   QString::fromUtf8("A1110\tGangnam Office\t한지우\tpage 2 (row 2, column 1)")};
        // The unit is found by its own name, and "NA" fills the person field so that the number of
        // fields stays the same.
        QTest::newRow("unit without a person")
            << QStringList{"--find", "LAB"} << 0
            << QStringList{"A2100\tLab\tNA\tpage 1 (row 1, column 1)"};
        QTest::newRow("nothing found") << QStringList{"--find", "Marketing"} << 3 << QStringList{};
        // Gangnam Office is on level 4. With two levels it is not in the chart and so has no page,
        // which counts as not found.
        QTest::newRow("outside the chosen levels")
            << QStringList{"--levels", "2", "--find", "Gangnam"} << 3 << QStringList{};
    }
    void printsOneTabSeparatedLinePerMatch() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        const RunResult run = RunDemo(QStringList{"--database", small_} + arguments);
        // The status is checked before the lines, so that a failed run shows the program's own
        // error text.
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errors));
        // Dropping empty parts removes the one after the final line end, and makes an output
        // without text equal to an empty list.
        QStringList printed = run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(printed, lines);
    }

    void theSampleAnswersWhereAPersonSits() {
        const RunResult run = RunDemo({QStringLiteral("--database"), sample_,
                                       QStringLiteral("--find"), QString::fromUtf8("한지우")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        // The whole output is compared, line end included, so a second match or any extra text
        // would fail.
        QCOMPARE(run.output,
                 QString::fromUtf8("A2100\tPlatform Engineering\t한지우\tpage 7 (row 2, "
                                   "column 2)\n"));
        // The page follows the zoom: at 40 % the whole chart fits two pages.
        const RunResult zoomed =
            RunDemo({QStringLiteral("--database"), sample_, QStringLiteral("--zoom"),
                     QStringLiteral("40"), QStringLiteral("--find"), QStringLiteral("A2100")});
        QVERIFY2(zoomed.exitCode == 0, qPrintable(zoomed.errors));
        QVERIFY2(zoomed.output.startsWith(QStringLiteral("A2100\tPlatform Engineering\t")),
                 qPrintable(zoomed.output));
        // Two pages side by side make a single row, so the row must be 1. The column is left open.
        QVERIFY2(zoomed.output.contains(QStringLiteral("(row 1, column")),
                 qPrintable(zoomed.output));
    }

    void failuresKeepTheirStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // A search text of blanks alone is treated like a missing one.
        QTest::newRow("empty text") << QStringList{"--find", " "} << 2;
        QTest::newRow("missing text") << QStringList{"--find"} << 2;
        QTest::newRow("unreadable database")
            << QStringList{"--database", "/nonexistent/org.db", "--find", "Lab"} << 1;
    }
    void failuresKeepTheirStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const RunResult run = RunDemo(arguments);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errors));
        // Error text belongs on the other stream, so a script that reads standard output gets
        // nothing it could mistake for a match.
        QCOMPARE(run.output, QString());
    }
};

VELORIN_TEST_MAIN(TestFindCommandLine)
#include "test_find_command_line.moc"
