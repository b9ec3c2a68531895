/*
 * Runs the demo program as a separate process on a small organisation with one extra unit, A9000,
 * whose level is out of all proportion. Each data row pairs a level with the text expected on
 * standard error, and the test writes a fresh database for it in its own temporary directory.
 */
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

// Levels no chart can lay out: the program names the unit, draws nothing
// and exits with 1, as for data that cannot be read completely.
class TestLevelBounds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void absurdLevelIsReported_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expected");
        QTest::newRow("far below") << 100000000 << QStringLiteral("\"A9000\" has level 100000000");
        QTest::newRow("far above")
            << -100000000 << QStringLiteral("\"A9000\" has level -100000000");
        // Unlike the two rows above, this level is reported in another wording, so the expected
        // text differs in form and not just in the number.
        QTest::newRow("gap") << 5000 << QStringLiteral("unit \"A9000\" (level 5000)");
    }
    void absurdLevelIsReported() {
        QFETCH(int, level);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString db = dir.filePath(QStringLiteral("levels.db"));
        std::vector<orgfixture::Unit> units = orgfixture::SmallOrg();
        units.push_back({"A9000", "Far Away", "", "00", level, "A0000"});
        const QString error = orgfixture::WriteDatabase(db, units, orgfixture::SmallStaff());
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QProcess process;
        process.start(testenv::demoExecutable(), {"--no-window", "--database", db});
        QVERIFY(process.waitForFinished(120000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        // Checked before the exit code, which means nothing if the process crashed.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        // A substring is enough, and the whole error output is shown on failure.
        QVERIFY2(errors.contains(expected), qPrintable(errors));
    }
};

VELORIN_TEST_MAIN(TestLevelBounds)
#include "test_level_bounds.moc"
