/*
 * Builds the sample organisation database from its SQL script and checks the script splitter, the
 * rows in the finished file, the window that loads them, and what a build does to a file already
 * at the target path. Databases go into one temporary folder, except the default sample, whose
 * path EnsureDefault chooses. Values reads a file back through its own read-only connection, so
 * the checks do not depend on the code that wrote it. Checksums taken before and after a call show
 * whether it touched the file.
 */
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include "demo/sample_database.h"
#include "demo/velorin_demo_fm.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

using namespace orgfixture;

namespace {

// Runs one query on a file and returns the first column of every row.
QStringList Values(const QString& path, const QString& sql) {
    // A failed open or query gives an empty list, just like a query without rows. Callers that
    // take first() ask for count(*), which yields one row whenever the query runs at all.
    QStringList values;
    const QString name = QStringLiteral("sample-reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only mode also keeps SQLite from creating a missing file, so a wrong path fails to
        // open instead of giving an empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql)) {
                while (query.next()) {
                    values << query.value(0).toString();
                }
            }
        }
    }
    // The block above has ended, so db and query are gone. Qt warns that the connection is still
    // in use if a handle to it is alive at this point.
    QSqlDatabase::removeDatabase(name);
    return values;
}

} // namespace

class TestSampleDatabase : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private Q_SLOTS:
    // Qt Test runs this first and skips the other slots if it fails, so they can build paths in
    // dir_ without checking it again.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Statements are expected trimmed, without their final semicolon, and blank ones are dropped.
    void scriptSplitsAtSemicolonsOutsideQuotesAndComments_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("two") << "A; B;" << QStringList{"A", "B"};
        QTest::newRow("no final semicolon") << "A;\n B " << QStringList{"A", "B"};
        QTest::newRow("semicolon in text") << "INSERT 'a;b'; C" << QStringList{"INSERT 'a;b'", "C"};
        // The doubled quote does not end the text, so the semicolon after it splits nothing, and
        // both quotes stay in the statement.
        QTest::newRow("doubled quote") << "X 'it''s; ok'; Y" << QStringList{"X 'it''s; ok'", "Y"};
        QTest::newRow("quoted name") << "T \"a;b\"; U" << QStringList{"T \"a;b\"", "U"};
        QTest::newRow("line comment") << "-- a; b\nC; -- d;\n" << QStringList{"C"};
        // A block comment leaves one blank in its place. With the blanks on either side of it,
        // three stand between A and B.
        QTest::newRow("block comment") << "A /* ; */ B; C" << QStringList{"A   B", "C"};
        QTest::newRow("only blanks") << " ;\n; " << QStringList{};
    }
    void scriptSplitsAtSemicolonsOutsideQuotesAndComments() {
        QFETCH(QString, sql);
        QFETCH(QStringList, statements);
        QCOMPARE(SampleDatabase::SplitStatements(sql), statements);
    }

    void sampleHasTheOrganisationTheDemoShows() {
        const QString path = dir_.filePath(QStringLiteral("sample.db"));
        QString error;
        QVERIFY2(SampleDatabase::Create(path, SampleDatabase::Sql(), &error), qPrintable(error));

        QCOMPARE(Values(path, "SELECT count(*) FROM ORGANIZATION_BASE"), QStringList{"60"});
        QCOMPARE(Values(path, "SELECT DISTINCT LEVEL FROM ORGANIZATION_BASE ORDER BY 1"),
                 (QStringList{"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(Values(path, "SELECT CODE FROM ORGANIZATION_BASE WHERE LEVEL = 1"),
                 QStringList{"A0000"});
        QVERIFY(Values(path, "SELECT count(*) FROM ORGANIZATION_BASE WHERE TYPE = '01'")
                    .first()
                    .toInt() >= 4);
        // The root has two staff units.
        QCOMPARE(Values(path, "SELECT count(*) FROM ORGANIZATION_BASE WHERE TYPE = '01' AND "
                              "HIGH_CODE = 'A0000'"),
                 QStringList{"2"});
        // Some parent has staff units only.
        QVERIFY(!Values(path, "SELECT HIGH_CODE FROM ORGANIZATION_BASE GROUP BY HIGH_CODE "
                              "HAVING min(TYPE) = '01' AND max(TYPE) = '01'")
                     .isEmpty());
        // Some units name nobody in the person table.
        QVERIFY(Values(path, "SELECT count(*) FROM ORGANIZATION_BASE o WHERE NOT EXISTS (SELECT 1 "
                             "FROM SaWonList p WHERE p.PERSON_ID = o.PERSON_ID)")
                    .first()
                    .toInt() >= 2);
        // Every parent exists.
        QCOMPARE(Values(path, "SELECT count(*) FROM ORGANIZATION_BASE o WHERE HIGH_CODE <> '' "
                              "AND NOT EXISTS (SELECT 1 FROM ORGANIZATION_BASE p WHERE p.CODE = "
                              "o.HIGH_CODE AND p.LEVEL < o.LEVEL)"),
                 QStringList{"0"});
        // Names in Korean and in English.
        const QStringList names = Values(path, "SELECT NAME FROM ORGANIZATION_BASE");
        // This pattern is not anchored, so one Hangul syllable is enough. The Latin pattern must
        // match the whole name, so a mixed name counts as Korean only.
        const QRegularExpression hangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));
        const QRegularExpression latinOnly(QStringLiteral("^[A-Za-z &]+$"));
        QVERIFY(names.filter(hangul).size() >= 10);
        QVERIFY(names.filter(latinOnly).size() >= 10);

        // The window loads it whole, without warnings.
        CapturedMessages messages;
        // Message capture is already in place here, so output from the constructor counts as well
        // as output from FormShow.
        TVelorinDemoFm fm(path, true);
        fm.FormShow();
        QCOMPARE(messages.texts, QStringList());
        QCOMPARE(fm.LoadedUnits(), 60);
        QCOMPARE(fm.Warnings(), QStringList());
    }

    void aFailedBuildLeavesTheExistingFileAsItWas() {
        const QString path = dir_.filePath(QStringLiteral("kept.db"));
        QCOMPARE(WriteDatabase(path, SmallOrg(), SmallStaff()), QString());
        const QByteArray before = Checksum(path);
        QString error;
        // The first statement succeeds and the second names an unknown table, so the build breaks
        // off half way. The old file must keep its checksum and no *.tmp file may stay behind.
        QVERIFY(!SampleDatabase::Create(path,
                                        QStringLiteral("CREATE TABLE T (A); INSERT INTO "
                                                       "Missing VALUES (1);"),
                                        &error));
        QVERIFY(error.contains(QStringLiteral("Missing")));
        QCOMPARE(Checksum(path), before);
        QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.tmp")}), QStringList());

        // The same path then takes a good script. It creates T again, which would fail if the T of
        // the broken build were still there.
        QVERIFY2(SampleDatabase::Create(path,
                                        QStringLiteral("CREATE TABLE T (A); INSERT INTO T "
                                                       "VALUES ('x;y');"),
                                        &error),
                 qPrintable(error));
        QCOMPARE(Values(path, "SELECT A FROM T"), QStringList{"x;y"});
    }

    void defaultSampleIsBuiltOnceAndRebuiltWhenStale() {
        const QString path = SampleDatabase::EnsureDefault();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("velorin-sample.db"));
        QCOMPARE(Values(path, "SELECT count(*) FROM ORGANIZATION_BASE"), QStringList{"60"});
        const QByteArray built = Checksum(path);
        QCOMPARE(SampleDatabase::EnsureDefault(), path);
        QCOMPARE(Checksum(path), built);

        // A file built from other SQL is replaced by the current sample.
        QCOMPARE(Execute(path, {QStringLiteral("PRAGMA user_version = 7"),
                                QStringLiteral("DELETE FROM ORGANIZATION_BASE")}),
                 QString());
        QCOMPARE(SampleDatabase::EnsureDefault(), path);
        QCOMPARE(Values(path, "SELECT count(*) FROM ORGANIZATION_BASE"), QStringList{"60"});
        // user_version holds the checksum of the SQL that the file was built from. The 7 written
        // above does not match it, which marks the file as stale.
        QCOMPARE(Values(path, "PRAGMA user_version"),
                 QStringList{QString::number(SampleDatabase::Checksum(SampleDatabase::Sql()))});
    }
};

VELORIN_TEST_MAIN(TestSampleDatabase)
#include "test_sample_database.moc"
