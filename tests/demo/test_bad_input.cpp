/*
 * Loads broken, locked and doubtful SQLite files into the demo twice per case: in process through
 * the form, then as a separate program judged by its exit code and standard error. A failure must
 * give one error box and exit code 1, while a doubtful row gives a warning, no box and exit code
 * 0. The cases come from data tables; one test builds its file from the case name, another from
 * SQL held in the row. Each test takes a checksum once the file is ready and compares it after
 * both runs, so loading must not change a byte. The form lives in an inner block and is gone
 * before the comparison.
 */
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include "demo/db_table.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

using namespace orgfixture;

namespace {

// The default of -1 stands for a run without a normal exit, so it can match neither 0 nor 1 in the
// tests.
struct RunResult {
    int exitCode = -1;
    QString errors;
};

// Waits up to 60 seconds. On a timeout, or if the program could not be started, the result is -1
// with no error text. The second wait collects the killed process before the QProcess object is
// destroyed.
RunResult RunDemo(const QStringList& arguments) {
    QProcess process;
    process.start(testenv::demoExecutable(), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // The exit code means something only after a normal exit, so a crash is turned into -1 too.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// Columns without a declared type have no affinity in SQLite, so numbers, text, NULL and blobs are
// stored just as the statements give them, and no key restricts the rows.
const char* const kOrgNoKey = "CREATE TABLE \"ORGANIZATION_BASE\" (\"CODE\", \"NAME\", "
                              "\"PERSON_ID\", \"TYPE\", \"LEVEL\", \"HIGH_CODE\")";

} // namespace

// Qt Test runs the private slots as tests; a slot whose name has a partner ending in _data runs
// once per row of that table.
class TestBadInput : public QObject {
    Q_OBJECT

private:
    // Shared by the tests and removed with this object. File names come from the case names, so
    // two cases with the same name would use the same path.
    QTemporaryDir dir_;

    // Builds the file of one case and returns its path.
    QString MakeCase(const QString& name) {
        // The expected messages rely on this naming: the case "zero bytes" must be reported as
        // "zero bytes.db". A name without a branch below falls through and returns a path where
        // nothing was built.
        const QString path = dir_.filePath(name + QStringLiteral(".db"));
        // Ends the whole program if the file cannot be built; otherwise a broken fixture would
        // look like a wrong answer from the demo. QVERIFY is no help here, as it returns from its
        // function without a value.
        const auto write = [&](const std::vector<Unit>& units, const std::vector<Person>& persons,
                               const QString& orgSchema, const QString& personSchema) {
            const QString error = WriteDatabase(path, units, persons, orgSchema, personSchema);
            if (!error.isEmpty()) {
                qFatal("%s", qPrintable(error));
            }
        };
        const QString org = QString::fromLatin1(kOrgSchema);
        const QString person = QString::fromLatin1(kPersonSchema);
        // None of these folders is created, so neither the file nor its parent exists.
        if (name == QLatin1String("missing")) {
            return dir_.filePath(QStringLiteral("no/such/folder/org.db"));
        } else if (name == QLatin1String("text")) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("CODE;NAME;LEVEL\nA0000;Head;1\n");
        } else if (name == QLatin1String("zero bytes")) {
            // Opening for writing creates the file and leaves it empty. SQLite takes an empty file
            // for a database without tables, so the expected error is a missing table, not a bad
            // format.
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        } else if (name == QLatin1String("folder")) {
            QDir().mkpath(path);
        } else if (name == QLatin1String("no org table")) {
            // WriteDatabase skips a table, and its rows, when the schema is empty.
            write({}, SmallStaff(), QString(), person);
        } else if (name == QLatin1String("no person table")) {
            write(SmallOrg(), {}, org, QString());
        } else if (name == QLatin1String("no LEVEL")) {
            // No units are passed, because the INSERT in WriteDatabase names all six columns and
            // would fail on a table that lacks one.
            write({}, SmallStaff(),
                  QStringLiteral("CREATE TABLE ORGANIZATION_BASE (CODE, NAME, PERSON_ID, TYPE, "
                                 "HIGH_CODE)"),
                  person);
        } else if (name == QLatin1String("no HIGH_CODE")) {
            write({}, SmallStaff(),
                  QStringLiteral("CREATE TABLE ORGANIZATION_BASE (CODE, NAME, PERSON_ID, TYPE, "
                                 "LEVEL)"),
                  person);
        } else if (name == QLatin1String("no TYPE")) {
            // This table does get a row, so it is filled by a plain INSERT that matches its five
            // columns instead of going through WriteDatabase.
            Execute(path, {QStringLiteral("CREATE TABLE ORGANIZATION_BASE (CODE, NAME, "
                                          "PERSON_ID, LEVEL, HIGH_CODE)"),
                           QStringLiteral("INSERT INTO ORGANIZATION_BASE VALUES ('A0000', "
                                          "'Head', 'P01', 1, '')"),
                           person});
        } else if (name == QLatin1String("no DUTY_NAME")) {
            write(SmallOrg(), {}, org,
                  QStringLiteral("CREATE TABLE SaWonList (PERSON_ID PRIMARY KEY, NAME)"));
            // P03 is the only person here. The units of P01 and P02 find nobody, so the absent
            // field is first needed at the third unit, A1000.
            Execute(path, {QStringLiteral("INSERT INTO SaWonList VALUES ('P03', 'Park')")});
        } else if (name == QLatin1String("damaged")) {
            write(SmallOrg(), SmallStaff(), org, person);
            // Garbage over the second page, where the first table's rows live.
            QFile file(path);
            // ReadWrite keeps the existing content; WriteOnly alone would truncate the file and
            // lose the valid first page.
            file.open(QIODevice::ReadWrite);
            // With SQLite's default page size of 4096 bytes, page 2 starts at this offset. Page 1,
            // with the file header and the schema, stays intact, so the file still opens as a
            // database and fails only when rows are read.
            file.seek(4096);
            QByteArray garbage(600, '\0');
            for (int i = 0; i < garbage.size(); ++i) {
                // A fixed pattern gives the same damage on each run: 11, 48, 85 and so on,
                // wrapping at 256.
                garbage[i] = static_cast<char>((i * 37 + 11) % 256);
            }
            file.write(garbage);
        } else if (name == QLatin1String("LEVEL not a number")) {
            std::vector<Unit> units = SmallOrg();
            // The eighth row after the seven of SmallOrg, which is why the test expects "row 8"
            // and 7 units read.
            units.push_back({"B0000", "Broken", "P01", "00", "second", "A0000"});
            write(units, SmallStaff(), QString::fromLatin1(kOrgNoKey), person);
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // "name" selects the branch in MakeCase, "fragments" must each occur in the message box and on
    // standard error, and "unitsRead" is the number of units loaded before the failure. The last
    // fragment must also occur in the status text, so the order of the list matters.
    void unreadableDataIsReportedAndTheFileLeftAlone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("fragments");
        QTest::addColumn<int>("unitsRead");
        QTest::newRow("missing") << "missing" << QStringList{"org.db", "does not exist"} << 0;
        QTest::newRow("text") << "text" << QStringList{"text.db", "is not a database"} << 0;
        QTest::newRow("zero bytes")
            << "zero bytes" << QStringList{"zero bytes.db", "no table \"SaWonList\""} << 0;
        QTest::newRow("damaged") << "damaged" << QStringList{"damaged.db", "is damaged"} << 0;
        QTest::newRow("folder") << "folder" << QStringList{"folder.db", "is a folder"} << 0;
        QTest::newRow("no org table")
            << "no org table" << QStringList{"no org table.db", "no table \"ORGANIZATION_BASE\""}
            << 0;
        QTest::newRow("no person table")
            << "no person table" << QStringList{"no person table.db", "no table \"SaWonList\""}
            << 0;
        QTest::newRow("no LEVEL") << "no LEVEL"
                                  << QStringList{"no LEVEL.db", "\"ORGANIZATION_BASE\"",
                                                 "no field \"LEVEL\""}
                                  << 0;
        // Without rows no field is ever read; the table still lacks one.
        QTest::newRow("no HIGH_CODE, no rows")
            << "no HIGH_CODE"
            << QStringList{"no HIGH_CODE.db", "\"ORGANIZATION_BASE\"", "no field \"HIGH_CODE\""}
            << 0;
        QTest::newRow("no TYPE") << "no TYPE"
                                 << QStringList{"no TYPE.db", "\"ORGANIZATION_BASE\"",
                                                "no field \"TYPE\""}
                                 << 0;
        // A0000, A0010 come before the first unit whose person is found.
        QTest::newRow("no DUTY_NAME")
            << "no DUTY_NAME" << QStringList{"no DUTY_NAME.db", "\"SaWonList\"", "\"DUTY_NAME\""}
            << 2;
        // Text sorts after every number, so the broken row comes last.
        QTest::newRow("LEVEL not a number")
            << "LEVEL not a number" << QStringList{"LEVEL not a number.db",
                                                   "\"ORGANIZATION_BASE\"",
                                                   "row 8",
                                                   "\"B0000\"",
                                                   "\"LEVEL\"",
                                                   "\"second\"",
                                                   "not a number"}
            << 7;
    }
    void unreadableDataIsReportedAndTheFileLeftAlone() {
        QFETCH(QString, name);
        QFETCH(QStringList, fragments);
        QFETCH(int, unitsRead);
        const QString path = MakeCase(name);
        // Both values are taken after the case is built and before the demo first touches the
        // path.
        const bool existed = QFileInfo::exists(path);
        const QByteArray before = Checksum(path);

        {
            // Declared before the form so that it is destroyed after it; messages raised while the
            // form closes are still collected and open no box.
            CapturedMessages messages;
            TVelorinDemoFm fm(path, true);
            fm.FormShow();
            QCOMPARE(messages.texts.size(), 1);
            QCOMPARE(messages.kinds.front(), messages::Kind::Error);
            for (const QString& fragment : fragments) {
                QVERIFY2(messages.texts.front().contains(fragment),
                         qPrintable(messages.texts.front() + " lacks " + fragment));
            }
            // The form must keep the same text that it showed.
            QCOMPARE(fm.Failures(), messages.texts);
            QCOMPARE(fm.LoadedUnits(), unitsRead);
            // The chart holds the units read before the failure.
            QCOMPARE(ChartCodes(fm.OrgControl1->Chart()).size(), unitsRead);
            QVERIFY(fm.StatusText->text().contains(fragments.last()));
            // The load cleaned up after itself.
            QVERIFY(QGuiApplication::overrideCursor() == nullptr);
            QVERIFY(!fm.OrgTable().ControlsDisabled());
            QVERIFY(!fm.PersonTable().ControlsDisabled());
        }

        const QString layout = dir_.filePath(QStringLiteral("layout.json"));
        // The form is closed by now, so this run meets the file as a user's first start would,
        // with no connection left open by this process.
        const RunResult run = RunDemo({QStringLiteral("--no-window"), QStringLiteral("--database"),
                                       path, QStringLiteral("--export-layout"), layout});
        QCOMPARE(run.exitCode, 1);
        for (const QString& fragment : fragments) {
            QVERIFY2(run.errors.contains(fragment), qPrintable(run.errors + " lacks " + fragment));
        }
        // For a file that cannot be read, both checksums are the same fixed text, so the check of
        // existence below is what notices a path that has appeared.
        QCOMPARE(Checksum(path), before);
        QCOMPARE(QFileInfo::exists(path), existed);
        // SQLite keeps its rollback journal beside the database, where the checksum would not show
        // it. One left here would mean that a write had been started.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    }

    void aLockedDatabaseIsWaitedForThenReported() {
        const QString path = dir_.filePath(QStringLiteral("locked.db"));
        QCOMPARE(WriteDatabase(path, SmallOrg(), SmallStaff()), QString());
        // Taken before the lock on purpose of order: on POSIX systems, closing any descriptor of a
        // file drops the locks this process holds on it, so reading the file inside the block
        // below could release the writer's lock.
        const QByteArray before = Checksum(path);
        {
            QSqlDatabase writer =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            writer.setDatabaseName(path);
            QVERIFY(writer.open());
            QSqlQuery lock(writer);
            // An exclusive transaction keeps other connections from reading, even those in this
            // process. It must stay open through both the form and the separate run.
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            {
                CapturedMessages messages;
                TVelorinDemoFm fm(path, true);
                fm.FormShow();
                QCOMPARE(messages.texts.size(), 1);
                QVERIFY2(messages.texts.front().contains(QStringLiteral("locked")),
                         qPrintable(messages.texts.front()));
                QVERIFY(messages.texts.front().contains(QStringLiteral("locked.db")));
            }
            const RunResult run =
                RunDemo({QStringLiteral("--no-window"), QStringLiteral("--database"), path});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.errors.contains(QStringLiteral("locked")), qPrintable(run.errors));
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            // The query and the connection object must let go of the connection before
            // removeDatabase, or Qt warns that it is still in use. Hence the empty query here and
            // the block that ends before the removal.
            lock = QSqlQuery();
            writer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        QCOMPARE(Checksum(path), before);
    }

    // Each row must lead to exactly one warning, so its data may be doubtful in one way only. The
    // root's NULL parent must not add a second one, and P01, the person used throughout, is in the
    // person table.
    void suspiciousRowsLoadWithWarnings_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("warning");
        const QString insert = QStringLiteral("INSERT INTO ORGANIZATION_BASE VALUES ");
        const QString root = QStringLiteral("('A0000', 'Head', 'P01', '00', 1, NULL)");
        QTest::newRow("NULL fields")
            << "nulls" << QStringList{insert + root + ", ('A1000', NULL, 'P01', '00', 2, 'A0000')"}
            << "row 2 (CODE \"A1000\"): field \"NAME\" is NULL";
        // SQLite sorts NULL before numbers, so this unit can come ahead of the root; the expected
        // text leaves out the row number.
        QTest::newRow("NULL level")
            << "null level"
            << QStringList{insert + root + ", ('A1000', 'Sales', 'P01', '00', NULL, 'A0000')"}
            << "(CODE \"A1000\"): field \"LEVEL\" is NULL, read as 0";
        QTest::newRow("duplicate code")
            << "duplicate"
            << QStringList{insert + root + ", ('A0000', 'Again', 'P01', '00', 2, '')"}
            << "code \"A0000\" appears in rows 1, 2";
        QTest::newRow("codes differing in case")
            << "case"
            << QStringList{insert + root +
                           ", ('B1', 'One', 'P01', '00', 2, 'A0000'), "
                           "('b1', 'Two', 'P01', '00', 2, 'A0000')"}
            << "codes \"B1\" (row 2), \"b1\" (row 3) differ only in letter case";
        // The arrows lead from a unit to its parent. C1 at level 2 also has a parent at level 3,
        // yet only the circle may be reported.
        QTest::newRow("cycle") << "cycle"
                               << QStringList{insert + root +
                                              ", ('C1', 'One', 'P01', '00', 2, 'C2'), "
                                              "('C2', 'Two', 'P01', '00', 3, 'C1')"}
                               << "run in a circle: \"C1\" -> \"C2\" -> \"C1\"";
        QTest::newRow("own parent")
            << "own parent" << QStringList{insert + root + ", ('C1', 'Self', 'P01', '00', 2, 'C1')"}
            << "run in a circle: \"C1\" -> \"C1\"";
        QTest::newRow("blank in code")
            << "blank" << QStringList{insert + root + ", ('A 100', 'Gap', 'P01', '00', 2, 'A0000')"}
            << "row 2 (CODE \"A 100\"): the code contains blanks";
        // A lower place means a larger LEVEL, so equal levels, 1 and 1, already count as not
        // below.
        QTest::newRow("level not below the parent's")
            << "flat"
            << QStringList{insert + root + ", ('A1000', 'Sales', 'P01', '00', 1, 'A0000')"}
            << "row 2 (CODE \"A1000\"): LEVEL 1 is not below the level of its parent \"A0000\"";
        QTest::newRow("parent not in the table")
            << "orphan" << QStringList{insert + root + ", ('A1000', 'Sales', 'P01', '00', 2, 'Z9')"}
            << "row 2 (CODE \"A1000\"): the parent \"Z9\" is not in the table; the unit is drawn";
        // The staff unit is left out of the drawing but still counts as loaded: 2 units are
        // expected.
        QTest::newRow("staff unit whose parent is not in the table")
            << "orphan staff"
            << QStringList{insert + root + ", ('A0010', 'Staff', 'P01', '01', 2, 'Z9')"}
            << "the parent \"Z9\" is not in the table; the staff unit is not drawn";
        // The blob holds the bytes 41 and FF. The first is "A"; FF cannot occur in UTF-8 and is
        // shown as the replacement character U+FFFD.
        QTest::newRow("code that is not UTF-8")
            << "bytes"
            << QStringList{insert + root + ", (X'41FF', 'Bytes', 'P01', '00', 2, 'A0000')"}
            << "row 2 (CODE \"A\uFFFD\"): field \"CODE\" is not valid UTF-8 text";
        QTest::newRow("empty table") << "empty" << QStringList{} << "has no rows";
    }
    void suspiciousRowsLoadWithWarnings() {
        QFETCH(QString, name);
        QFETCH(QStringList, statements);
        QFETCH(QString, warning);
        const QString path = dir_.filePath(name + QStringLiteral(".db"));
        // CREATE TABLE would fail on a file that already holds the tables.
        QFile::remove(path);
        QCOMPARE(Execute(path, QStringList{QString::fromLatin1(kOrgNoKey),
                                           QString::fromLatin1(kPersonSchema),
                                           QStringLiteral("INSERT INTO SaWonList VALUES ('P01', "
                                                          "'CEO', 'Kim')")} +
                                   statements),
                 QString());
        const QByteArray before = Checksum(path);
        {
            CapturedMessages messages;
            TVelorinDemoFm fm(path, true);
            fm.FormShow();
            QCOMPARE(messages.texts, QStringList());
            // Each row of the INSERT opens one bracket and nothing else in it does, so the
            // brackets give the number of units: 3 for the cycle. A new case must keep brackets
            // out of its values.
            QCOMPARE(fm.LoadedUnits(), statements.isEmpty() ? 0 : statements.first().count('('));
            QCOMPARE(fm.Warnings().size(), 1);
            QVERIFY2(fm.Warnings().first().contains(warning), qPrintable(fm.Warnings().first()));
            QVERIFY(fm.StatusText->text().contains(QStringLiteral("1 warning")));
        }
        const RunResult run =
            RunDemo({QStringLiteral("--no-window"), QStringLiteral("--database"), path});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errors.contains(QStringLiteral("warning: ")), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(warning), qPrintable(run.errors));
        QCOMPARE(Checksum(path), before);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
VELORIN_TEST_MAIN(TestBadInput)
#include "test_bad_input.moc"
