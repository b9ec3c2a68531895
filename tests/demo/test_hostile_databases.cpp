/*
 * Builds awkward SQLite files and checks what the demo makes of them, either in this process
 * through HeadlessChart or the window, or in a child process through demoprocess::Run. A refused
 * load appears as a DataError in the first case and as exit code 1 with an error text in the
 * second. Tests work in emptied folders from Folder, so that a listing, a timestamp or a checksum
 * can show whether a load left something behind.
 */
#include "demo/demo_process.h"
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include "demo/chart_pipeline.h"
#include "demo/data_error.h"
#include "demo/demo_database.h"
#include "demo/org_source.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_data_info.h>
#include <velorin/print/preview_printer.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace velorin;
using namespace orgfixture;

// Database files that are odd, hostile or in use by others: the load reads
// what they hold, never hangs or fills the disk, and writes nothing.
namespace {

// Columns without a type have no affinity, so SQLite keeps each value as it was bound: the text
// "7" stays text and 7.0 stays a real. Declared types would convert the values and hide the cases
// tested here.
const char* const kUntypedOrg = "CREATE TABLE ORGANIZATION_BASE (CODE, NAME, PERSON_ID, TYPE, "
                                "LEVEL, HIGH_CODE)";
const char* const kUntypedPerson = "CREATE TABLE SaWonList (PERSON_ID, DUTY_NAME, NAME)";

// Paths go to the system calls, the command line and OrgSource as bytes in the file system's
// encoding.
QByteArray Bytes(const QString& path) {
    return QFile::encodeName(path);
}

// Includes hidden and system entries so that no leftover escapes the listing. QDir sorts by name
// by default, and the comparisons rely on that order.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A chart loaded the way a run without a window loads it.
struct HeadlessChart {
    explicit HeadlessChart(const QString& path)
        : source(Bytes(path)), pipeline(source, chart, printer) {
        // Applied on construction, so the page settings are in place before a load builds the
        // chart.
        ApplyDemoPageSettings(chart.PageControl());
    }
    // Opens and loads in one go, and a DataError passes through to the caller. A limit of -1 loads
    // all levels. The result is the codes of the boxes in the chart, which leaves out units beyond
    // the limit.
    QStringList Load(int levelLimit) {
        pipeline.Open();
        LoadOutcome outcome;
        pipeline.Load(levelLimit, outcome);
        return ChartCodes(chart);
    }
    // The last text line of the box of `code`.
    QString LastLine(const QString& code) const {
        const TOrgBase* box = chart.Boxes().FindBox(code);
        if (!box) {
            return QStringLiteral("<no box>");
        }
        // The last line carries the person's name, or NA when no person matched the unit.
        const TOrgItemList& lines = box->DataInfo().ContentInfo().Items;
        return lines.LineText(lines.LineCount() - 1);
    }
    // Members are constructed in the order of declaration, and the pipeline is given the other
    // three, so it has to stay last.
    OrgSource source;
    TOrgChart chart;
    TPreviewPrinter printer;
    ChartPipeline pipeline;
};

} // namespace

class TestHostileDatabases : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // Emptied on each call because the rows of a data-driven test reuse one name; a database left
    // by the previous row would make CREATE TABLE fail.
    QString Folder(const QString& name) {
        const QString folder = dir_.filePath(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void aPipeIsNoDatabase() {
        const QString pipe = Folder(QStringLiteral("pipe")) + QStringLiteral("/org.db");
        QCOMPARE(mkfifo(Bytes(pipe).constData(), 0600), 0);
        // Opening a pipe for reading waits for a writer: the run must end.
        const demoprocess::Result run = demoprocess::Run({"--database", Bytes(pipe)}, 30);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("is not a database")), qPrintable(run.errors));
        // The path must still be a pipe afterwards: the program may neither remove it nor put a
        // database in its place.
        struct stat info {};
        QCOMPARE(stat(Bytes(pipe).constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    void levelsAreComparedAsNumbers_data() {
        QTest::addColumn<QVariantList>("levels");
        QTest::newRow("integers") << QVariantList{1, 2, 3, 3, 10};
        // Compared as text, "10" comes before "2" and before "6", so the last unit would slip
        // under both limits used below.
        QTest::newRow("text") << QVariantList{"1", "2", "3", "3", "10"};
        QTest::newRow("reals") << QVariantList{1.0, 2.0, 3.0, 3.0, 10.0};
        QTest::newRow("mixed") << QVariantList{"1", 2, "3", 3.0, "10"};
    }
    void levelsAreComparedAsNumbers() {
        QFETCH(QVariantList, levels);
        const QString path = Folder(QStringLiteral("levels")) + QStringLiteral("/org.db");
        // Codes, parents and levels are parallel lists. A1110 jumps to level 10 although its
        // parent A1100 is on level 3, which is allowed.
        const QStringList codes{"A0000", "A1000", "A1100", "A1200", "A1110"};
        const QStringList parents{"", "A0000", "A1000", "A1000", "A1100"};
        QStringList statements{kUntypedOrg, kUntypedPerson};
        // One list of values belongs to each statement; the two empty ones are for the CREATE
        // statements.
        std::vector<QVariantList> bindings{{}, {}};
        for (int i = 0; i < codes.size(); ++i) {
            statements << QStringLiteral("INSERT INTO ORGANIZATION_BASE VALUES (?, ?, 'P1', "
                                         "'00', ?, ?)");
            bindings.push_back({codes[i], codes[i], levels[i], parents[i]});
        }
        QCOMPARE(Execute(path, statements, bindings), QString());

        HeadlessChart all(path);
        QCOMPARE(all.Load(-1).size(), 5);
        // A limit of 6 lies between 3 and 10, so it drops A1110 as a number but would keep it as
        // text.
        HeadlessChart six(path);
        QCOMPARE(six.Load(6).size(), 4); // LEVEL 10 lies beyond
        HeadlessChart two(path);
        QCOMPARE(two.Load(2), (QStringList{"A0000", "A1000"}));
    }

    void personIdsMatchWhateverTheirStorage_data() {
        QTest::addColumn<QVariant>("unitId");
        QTest::addColumn<QVariant>("personId");
        QTest::addColumn<QString>("shown");
        QTest::newRow("integers in both") << QVariant(7) << QVariant(7) << "Kim";
        // Without affinity SQLite's own comparison finds the text '7' and the integer 7 unequal,
        // so a plain join on the two columns would miss this person.
        QTest::newRow("text and integer") << QVariant("7") << QVariant(7) << "Kim";
        QTest::newRow("integer and text") << QVariant(7) << QVariant("7") << "Kim";
        // SQLite writes the real as 7.0 when cast to text, so comparing text casts alone would not
        // match it with 7.
        QTest::newRow("real and integer") << QVariant(7.0) << QVariant(7) << "Kim";
        QTest::newRow("text in both") << QVariant("P7") << QVariant("P7") << "Kim";
        // A different spelling is a different id.
        QTest::newRow("leading zero") << QVariant("07") << QVariant(7) << "NA";
        QTest::newRow("blank") << QVariant(" 7") << QVariant(7) << "NA";
    }
    void personIdsMatchWhateverTheirStorage() {
        QFETCH(QVariant, unitId);
        QFETCH(QVariant, personId);
        QFETCH(QString, shown);
        const QString path = Folder(QStringLiteral("ids")) + QStringLiteral("/org.db");
        // The unit has NULL as its parent and must load as a root, just as one with an empty
        // parent does in the levels test.
        QCOMPARE(Execute(path,
                         {kUntypedOrg, kUntypedPerson,
                          QStringLiteral("INSERT INTO ORGANIZATION_BASE VALUES ('A0000', 'Head', "
                                         "?, '00', 1, NULL)"),
                          QStringLiteral("INSERT INTO SaWonList VALUES (?, 'CEO', 'Kim')")},
                         {{}, {}, {unitId}, {personId}}),
                 QString());
        HeadlessChart chart(path);
        QCOMPARE(chart.Load(-1), QStringList{"A0000"});
        QCOMPARE(chart.LastLine(QStringLiteral("A0000")), shown);

        // The window's person grid follows the unit by the same match.
        CapturedMessages messages;
        TVelorinDemoFm fm(path, true);
        fm.FormShow();
        QCOMPARE(messages.texts, QStringList());
        // The grid has to agree with the box: one person where the name is shown, no row where the
        // box says NA.
        QCOMPARE(fm.DataSource2()->rowCount(), shown == QLatin1String("NA") ? 0 : 1);
    }

    void anEndlessViewIsStopped() {
        // Filtering an endless view that yields nothing runs for ever in
        // little memory: only the clock stops it.
        const QString folder = Folder(QStringLiteral("endless"));
        const QString path = folder + QStringLiteral("/org.db");
        // The view takes the name of the unit table, so the load queries it like a table. Its rows
        // run A0000, U2, U3 and on, each the parent of the next. No code is empty, so the outer
        // filter rejects them all and the query reaches no first row.
        QCOMPARE(Execute(path, {QString::fromLatin1(kPersonSchema),
                                QStringLiteral("CREATE VIEW ORGANIZATION_BASE AS WITH RECURSIVE "
                                               "r(CODE, NAME, PERSON_ID, TYPE, LEVEL, HIGH_CODE) "
                                               "AS (SELECT 'A0000', 'Head', 'P1', '00', 1, '' "
                                               "UNION ALL SELECT 'U' || (LEVEL + 1), "
                                               "printf('%.200c', 'x'), 'P1', '00', LEVEL + 1, "
                                               "CODE FROM r) SELECT * FROM r WHERE CODE = ''")}),
                 QString());
        HeadlessChart chart(path);
        // Must be set before the load starts; two seconds keep the test short.
        chart.source.Database().StatementDeadline = std::chrono::seconds(2);
        try {
            chart.Load(-1);
            QFAIL("an endless view loaded");
        } catch (const DataError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("took too long")),
                     qPrintable(e.Message()));
            QVERIFY(e.Message().contains(QStringLiteral("org.db")));
        }
    }

    void anEndlessViewFillsNoTemporaryFolder() {
        const QString folder = Folder(QStringLiteral("endless-run"));
        const QString path = folder + QStringLiteral("/org.db");
        const QString temporary = Folder(QStringLiteral("endless-tmp"));
        // Without the outer filter the rows do come out, each with a name of 200 characters, so
        // anything that collects them for sorting grows quickly.
        QCOMPARE(Execute(path, {QString::fromLatin1(kPersonSchema),
                                QStringLiteral("CREATE VIEW ORGANIZATION_BASE AS WITH RECURSIVE "
                                               "r(CODE, NAME, PERSON_ID, TYPE, LEVEL, HIGH_CODE) "
                                               "AS (SELECT 'A0000', 'Head', 'P1', '00', 1, '' "
                                               "UNION ALL SELECT 'U' || (LEVEL + 1), "
                                               "printf('%.200c', 'x'), 'P1', '00', LEVEL + 1, "
                                               "CODE FROM r) SELECT * FROM r")}),
                 QString());
        // Qt keeps its runtime folder under the temporary folder unless told
        // otherwise; that folder is not SQLite's.
        const QString runtime = Folder(QStringLiteral("endless-runtime"));
        // Qt expects the runtime folder to be accessible to its owner alone.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // SQLite looks at both SQLITE_TMPDIR and TMPDIR for its temporary files, so both point to
        // the folder inspected afterwards.
        const demoprocess::Result run =
            demoprocess::Run({"--database", Bytes(path)}, 240,
                             {"SQLITE_TMPDIR=" + Bytes(temporary), "TMPDIR=" + Bytes(temporary),
                              "XDG_RUNTIME_DIR=" + Bytes(runtime)});
        // Sorting the endless view for its first row fills memory up to the
        // limit (or the clock runs out first), never the temporary folder.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("gave up")), qPrintable(run.errors));
        QCOMPARE(Entries(temporary), QStringList());
    }

    void aWalDatabaseInAReadOnlyFolderIsReadWithoutWriting() {
        const QString folder = Folder(QStringLiteral("wal-readonly"));
        const QString path = folder + QStringLiteral("/org.db");
        QCOMPARE(WriteDatabase(path, SmallOrg(), SmallStaff()), QString());
        QCOMPARE(Execute(path, {QStringLiteral("PRAGMA journal_mode=WAL")}), QString());
        // WAL mode is recorded in the database file itself, while closing the last connection
        // removes the log and its index. The load therefore finds a WAL database without its
        // companion files, in a folder where it cannot create them.
        QCOMPARE(Entries(folder), QStringList{"org.db"});
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup));
        struct stat before {};
        // A folder's modification time changes when an entry is added or removed, so it also
        // reveals a file that was created and deleted again during the load.
        QCOMPARE(stat(Bytes(folder).constData(), &before), 0);

        HeadlessChart chart(path);
        QCOMPARE(chart.Load(-1).size(), 7);
        const demoprocess::Result run = demoprocess::Run({"--database", Bytes(path)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

        struct stat after {};
        // Taken after both loads, in this process and in the child.
        QCOMPARE(stat(Bytes(folder).constData(), &after), 0);
        // Write permission has to come back so that the temporary directory can be removed at the
        // end. Changing the mode leaves the modification time alone.
        QVERIFY(
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(Entries(folder), QStringList{"org.db"});
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }

    void aWalDatabaseInUseIsReadWithoutChangingItsIndex() {
        const QString folder = Folder(QStringLiteral("wal-in-use"));
        const QString path = folder + QStringLiteral("/org.db");
        QCOMPARE(WriteDatabase(path, SmallOrg(), SmallStaff()), QString());
        QCOMPARE(Execute(path, {QStringLiteral("PRAGMA journal_mode=WAL")}), QString());

        // Another program keeps the database open after adding a unit, which
        // so far lives only in the log.
        QProcess writer;
        // The shell command prints "ready" after the INSERT is committed and then waits for a line
        // of input, which keeps the connection open and the new row in the log.
        writer.start(QStringLiteral("sqlite3"),
                     {path,
                      QStringLiteral("INSERT INTO ORGANIZATION_BASE VALUES ('A3000', 'Logged', "
                                     "'P01', '00', 2, 'A0000')"),
                      QStringLiteral(".system echo ready; read line")});
        QVERIFY(writer.waitForStarted());
        QVERIFY(writer.waitForReadyRead(30000));
        QCOMPARE(writer.readAllStandardOutput().trimmed(), QByteArray("ready"));
        // Confirms the setup: the log and its index exist while the writer holds the database.
        QCOMPARE(Entries(folder), (QStringList{"org.db", "org.db-shm", "org.db-wal"}));
        // The index is shared memory between connections, so a reader that registers itself there
        // would change this checksum.
        const QByteArray index = Checksum(path + QStringLiteral("-shm"));

        const QString layout = dir_.filePath(QStringLiteral("wal-layout.json"));
        const demoprocess::Result run =
            demoprocess::Run({"--database", Bytes(path), "--export-layout", Bytes(layout)});
        QString failure;
        // The failure is kept for later, because a failing check here would leave the test before
        // the writer is released.
        if (run.exitCode != 0) {
            failure = run.errors;
        }
        // Read while the writer is still connected, since its closing removes the index file.
        const QByteArray indexAfter = Checksum(path + QStringLiteral("-shm"));
        // The newline ends the writer's wait, and the closed input lets it finish.
        writer.write("\n");
        writer.closeWriteChannel();
        QVERIFY(writer.waitForFinished(30000));

        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QFile dump(layout);
        QVERIFY(dump.open(QIODevice::ReadOnly));
        // A3000 exists in the log alone at the time of the run, so finding it proves that the log
        // was read.
        QVERIFY(dump.readAll().contains("\"A3000\""));
        QCOMPARE(indexAfter, index);
    }
};

VELORIN_TEST_MAIN(TestHostileDatabases)
#include "test_hostile_databases.moc"
