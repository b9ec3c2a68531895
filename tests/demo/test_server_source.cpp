/*
 * Starts a private PostgreSQL server, fills it with organisations and checks that charts read from
 * it equal those read from SQLite. TestServer owns the cluster; initTestCase starts it, loads the
 * sample in several schemas and keeps the layout of the sample's SQLite file as the reference. The
 * sample and problem tests run the demo as a child process and judge it by its layout file, exit
 * status and error text. The generated organisation is instead copied, loaded and charted in this
 * process and compared with a golden dump.
 */
#include "chart/build_fixtures.h"
#include "demo/demo_process.h"
#include "org_generator.h"
#include "support/testenv.h"

#include "demo/command_line.h"
#include "demo/data_error.h"
#include "demo/org_loader.h"
#include "demo/sample_database.h"
#include "demo/server_copy.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/layout_dump.h>
#include <velorin/chart/org_chart.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velorin;
using namespace fixtures;

namespace {

// Serves as both role and database name: initdb creates the role, Start creates the database, and
// Url puts the name in both places.
const QString kUser = QStringLiteral("velorin");

// A port on 127.0.0.1 that nothing listens on now (0: none found).
int FreePort() {
    // The address is zeroed, so bind asks for port 0 and the system picks a free one, which
    // getsockname reads back. The socket is closed before returning, so the port is not reserved
    // for the caller.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(fd);
    return port;
}
// The problem tests search the error output for this text, so it must not occur in a message they
// expect.
const QString kPassword = QStringLiteral("chart-test-secret");

// A PostgreSQL server of its own for this test process: a new cluster in a
// temporary folder owned by the server's system user, password (SCRAM)
// logins on 127.0.0.1 only, a free port, stopped when the test ends.
class TestServer {
public:
    // The body runs before folder_ is destroyed, so the server is down before its files are
    // removed.
    ~TestServer() { Stop(); }

    // Gives up at the first step that fails, with the reason in *error. The order matters: the
    // folder must belong to postgres before initdb writes into it, the cluster must exist before
    // pg_ctl starts it, and the server must answer before the database is created. Handing files
    // to another user normally needs root.
    bool Start(QString* error) {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        if (versions.isEmpty()) {
            *error = QStringLiteral("no PostgreSQL server is installed under /usr/lib/postgresql");
            return false;
        }
        // Takes the last folder in name order: with 15 and 16 installed, the programs of 16 are
        // used.
        bin_ = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(versions.last());
        // getpwnam returns static storage that a later lookup may overwrite, so the entry is used
        // only within this method.
        const passwd* account = getpwnam("postgres");
        if (!account || !folder_.isValid()) {
            *error = QStringLiteral("no system user \"postgres\" or no temporary folder");
            return false;
        }
        // The server refuses to run as root; its files belong to its user.
        if (chown(QFile::encodeName(folder_.path()).constData(), account->pw_uid,
                  account->pw_gid) != 0) {
            *error = QStringLiteral("cannot give the temporary folder to postgres");
            return false;
        }
        const QString passwordFile = folder_.filePath(QStringLiteral("password"));
        QFile pw(passwordFile);
        if (!pw.open(QIODevice::WriteOnly) || pw.write(kPassword.toUtf8()) < 0) {
            *error = QStringLiteral("cannot write the password file");
            return false;
        }
        // Closing writes out the buffered password, which initdb reads from another process. The
        // file then changes owner so that the postgres user can read it.
        pw.close();
        (void)chown(QFile::encodeName(passwordFile).constData(), account->pw_uid, account->pw_gid);
        port_ = FreePort();
        if (port_ == 0) {
            *error = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }

        data_ = folder_.filePath(QStringLiteral("data"));
        // kUser becomes the superuser of the new cluster, with the password from the file. UTF8 is
        // needed for the Korean names, and the C locale keeps text order independent of the
        // machine's settings.
        if (!RunAsPostgres({bin_ + QStringLiteral("initdb"), QStringLiteral("-D"), data_,
                            QStringLiteral("-U"), kUser, QStringLiteral("--pwfile=") + passwordFile,
                            QStringLiteral("--auth-host=scram-sha-256"),
                            QStringLiteral("--auth-local=scram-sha-256"), QStringLiteral("-E"),
                            QStringLiteral("UTF8"), QStringLiteral("--locale=C")},
                           error)) {
            return false;
        }
        // -k puts the Unix socket into the temporary folder, which the postgres user can write to.
        // fsync=off gives up durability after a crash, which a cluster deleted after the test does
        // not need.
        const QString options =
            QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                .arg(port_)
                .arg(folder_.path());
        // -w waits up to 60 seconds until the server accepts connections, so the connection below
        // can follow at once. Server output goes to the log file, which is why the failure branch
        // adds that file to the error.
        if (!RunAsPostgres({bin_ + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data_,
                            QStringLiteral("-o"), options, QStringLiteral("-l"),
                            folder_.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                            QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                           error)) {
            QFile log(folder_.filePath(QStringLiteral("server.log")));
            if (log.open(QIODevice::ReadOnly)) {
                *error += QString::fromUtf8(log.readAll());
            }
            return false;
        }
        // Set before the database is created, so that Stop still shuts the server down if that
        // step fails.
        running_ = true;
        // The organisation's own database, made from the server's first one.
        const QString connection = QStringLiteral("test-create");
        bool created = false;
        {
            // A connection needs an existing database, and a new cluster has the one named
            // postgres.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(port_);
            db.setDatabaseName(QStringLiteral("postgres"));
            db.setUserName(kUser);
            db.setPassword(kPassword);
            if (!db.open()) {
                *error = db.lastError().text();
            } else {
                QSqlQuery query(db);
                // PostgreSQL refuses CREATE DATABASE inside a transaction, so none is opened here,
                // unlike in Execute. The name is put into the text because an identifier cannot be
                // bound as a value.
                created = query.exec(QStringLiteral("CREATE DATABASE %1").arg(kUser));
                if (!created) {
                    *error = query.lastError().text();
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return created;
    }

    // Clears running_, so a second call, such as the destructor's after cleanupTestCase, does
    // nothing. Fast mode disconnects clients instead of waiting for them, and -w returns once the
    // shutdown is complete. A failure to stop is not reported.
    void Stop() {
        if (running_) {
            QString ignored;
            RunAsPostgres({bin_ + QStringLiteral("pg_ctl"), QStringLiteral("-D"), data_,
                           QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                           QStringLiteral("stop")},
                          &ignored);
            running_ = false;
        }
    }

    int Port() const { return port_; }
    // rest follows the database name directly, so it must bring its own question mark:
    // "?schema=nowhere" gives a URL ending in /velorin?schema=nowhere.
    QString Url(const QString& rest = QString()) const {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%1%3").arg(kUser).arg(port_).arg(rest);
    }

    // Runs SQL statements as the administrator (the test's own login).
    bool Execute(const QStringList& statements, QString* error,
                 const std::vector<std::vector<QVariantList>>& rows = {}) {
        // rows goes with statements by index: rows[i] holds the values for statements[i], and a
        // missing or empty entry means that the statement runs once without values. All statements
        // share one transaction, and PostgreSQL rolls back CREATE as well as INSERT, so a failure
        // leaves none of them in place.
        const QString connection = QStringLiteral("test-admin");
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(port_);
            db.setDatabaseName(kUser);
            db.setUserName(kUser);
            db.setPassword(kPassword);
            ok = db.open();
            if (!ok) {
                *error = db.lastError().text();
            }
            db.transaction();
            QSqlQuery query(db);
            // ok in the condition skips the whole list when the connection did not open, and ends
            // it at the first statement that fails.
            for (qsizetype i = 0; ok && i < statements.size(); ++i) {
                const bool withRows =
                    static_cast<size_t>(i) < rows.size() && !rows[static_cast<size_t>(i)].empty();
                if (!withRows) {
                    ok = query.exec(statements[i]);
                } else {
                    // Prepared once, then executed for each row with new values.
                    ok = query.prepare(statements[i]);
                    for (const QVariantList& row : rows[static_cast<size_t>(i)]) {
                        // Catches a failed prepare as well as a failed row before it, so query
                        // still holds the error that is reported after the loop.
                        if (!ok) {
                            break;
                        }
                        for (qsizetype k = 0; k < row.size(); ++k) {
                            // Positions count from 0 in the order of the question marks.
                            query.bindValue(static_cast<int>(k), row[k]);
                        }
                        ok = query.exec();
                    }
                }
                if (!ok) {
                    *error =
                        query.lastError().text() + QStringLiteral(" in ") + statements[i].left(200);
                }
            }
            if (ok) {
                db.commit();
            } else {
                db.rollback();
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return ok;
    }

private:
    // Runs a program as the system user postgres through runuser, which needs root. Only a normal
    // exit with status 0 within two minutes counts as success; otherwise *error gets the program's
    // name and what it wrote.
    bool RunAsPostgres(const QStringList& command, QString* error) {
        QProcess process;
        // The postgres user may have no access to the directory the test was started in, but this
        // folder belongs to it.
        process.setWorkingDirectory(folder_.path());
        // The "--" ends runuser's own options, so -D and the like reach the command.
        process.start(
            QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
                command);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            *error = QStringLiteral("%1 failed: %2%3")
                         .arg(command.first(), QString::fromUtf8(process.readAllStandardError()),
                              QString::fromUtf8(process.readAllStandardOutput()));
            return false;
        }
        return true;
    }

    QTemporaryDir folder_;
    QString bin_;
    QString data_;
    int port_ = 0;
    // True from a successful pg_ctl start until Stop.
    bool running_ = false;
};

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The organisation read from a real PostgreSQL server that the test starts
// itself.
class TestServerSource : public QObject {
    Q_OBJECT

private:
    TestServer server_;
    QTemporaryDir dir_;
    // The layout of the sample's SQLite file, set once in initTestCase; each server variant of the
    // sample must reproduce it.
    QByteArray sampleLayout_;

    // Runs the demo on a source, either a file path or a server URL, and returns the exported
    // layout. Each call uses the same file name, so the old file is removed first; otherwise an
    // earlier result could pass for this one. A failed run returns an empty array, with its status
    // and error output in *status and *errors.
    QByteArray Layout(const QString& source, QString* errors, int* status,
                      const std::vector<QByteArray>& environment) {
        const QString layout = dir_.filePath(QStringLiteral("layout.json"));
        QFile::remove(layout);
        const demoprocess::Result run = demoprocess::Run(
            {"--database", source.toUtf8(), "--export-layout", QFile::encodeName(layout)}, 120,
            environment);
        *errors = run.errors;
        *status = run.exitCode;
        return run.exitCode == 0 ? ReadAll(layout) : QByteArray();
    }

    std::vector<QByteArray> WithPassword() const { return {"PGPASSWORD=" + kPassword.toUtf8()}; }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QString error;
        // Never skipped: a machine that cannot start the server fails here.
        QVERIFY2(server_.Start(&error), qPrintable(error));

        // The sample as its SQL makes it (tables created quoted, upper case),
        // and a copy in a schema whose tables were created without quotes.
        QStringList statements = SampleDatabase::SplitStatements(SampleDatabase::Sql());
        // PostgreSQL folds unquoted names to lower case, so these tables really are named
        // organization_base and sawonlist. SELECT * copies by position, so their columns must
        // stand in the order of the sample's tables. no_persons and no_level each leave out one
        // thing, the person table and the level column, for the problem tests.
        statements
            << QStringLiteral("CREATE SCHEMA \"Lower Case\"")
            << QStringLiteral("CREATE TABLE \"Lower Case\".organization_base (code text, "
                              "name text, person_id text, type text, level integer, "
                              "high_code text)")
            << QStringLiteral("CREATE TABLE \"Lower Case\".sawonlist (person_id text, "
                              "duty_name text, name text)")
            << QStringLiteral("INSERT INTO \"Lower Case\".organization_base SELECT * FROM "
                              "\"ORGANIZATION_BASE\"")
            << QStringLiteral("INSERT INTO \"Lower Case\".sawonlist SELECT * FROM \"SaWonList\"")
            << QStringLiteral("CREATE SCHEMA no_persons")
            << QStringLiteral("CREATE TABLE no_persons.organization_base AS SELECT * FROM "
                              "\"ORGANIZATION_BASE\"")
            << QStringLiteral("CREATE SCHEMA no_level")
            << QStringLiteral(
                   "CREATE TABLE no_level.organization_base AS SELECT code, "
                   "name, person_id, type, high_code FROM \"Lower Case\".organization_base")
            << QStringLiteral("CREATE TABLE no_level.sawonlist AS SELECT * FROM \"SaWonList\"");
        // The copies read tables created earlier in the same list, so the sample's own statements
        // must stay in front.
        QVERIFY2(server_.Execute(statements, &error), qPrintable(error));

        const QString sample = dir_.filePath(QStringLiteral("sample.db"));
        // The same script makes the server's tables and this file, so a difference in layout comes
        // from the way the data was read.
        QVERIFY(SampleDatabase::Create(sample, SampleDatabase::Sql()));
        int status = -1;
        sampleLayout_ = Layout(sample, &error, &status, {});
        QVERIFY2(!sampleLayout_.isEmpty(), qPrintable(error));
    }

    // Stops the server while its folder still exists.
    void cleanupTestCase() { server_.Stop(); }

    // The sample read from the server charts as the sample's SQLite file,
    // with tables created quoted or not, the password from PGPASSWORD or
    // from a password file.
    void sampleGivesTheSameLayout_data() {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("passwordFile");
        QTest::newRow("upper-case tables, PGPASSWORD") << QString() << false;
        // The %20 stands for the blank in the schema name "Lower Case", which therefore also tests
        // the decoding of the option.
        QTest::newRow("lower-case tables in a quoted schema, password file")
            << QStringLiteral("?schema=Lower%20Case&sslmode=disable") << true;
    }
    void sampleGivesTheSameLayout() {
        QFETCH(QString, options);
        QFETCH(bool, passwordFile);
        std::vector<QByteArray> environment = WithPassword();
        if (passwordFile) {
            const QString pgpass = dir_.filePath(QStringLiteral("pgpass"));
            QFile file(pgpass);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The fields are host, port, database, user and password, and the * matches any
            // database.
            file.write(QStringLiteral("127.0.0.1:%1:*:%2:%3\n")
                           .arg(server_.Port())
                           .arg(kUser, kPassword)
                           .toUtf8());
            // libpq ignores a password file that the group or others can access, so only the owner
            // keeps rights.
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            file.close();
            // libpq prefers a password from PGPASSWORD to one from the file. Passing it empty
            // overrides a value inherited from the test's own environment, so the login has to use
            // the file.
            environment = {"PGPASSWORD=", "PGPASSFILE=" + QFile::encodeName(pgpass)};
        }
        QString errors;
        int status = -1;
        const QByteArray layout = Layout(server_.Url(options), &errors, &status, environment);
        QVERIFY2(status == 0, qPrintable(errors));
        // Compared byte for byte, so nothing in the dump may depend on the kind of source.
        QVERIFY(layout == sampleLayout_);
    }

    // What cannot be read is said plainly, with status 1; a URL with a
    // password is refused as a mistake (status 2) without showing it.
    void problemsAreReported_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QByteArray right = kPassword.toUtf8();
        QTest::newRow("wrong password")
            << server_.Url() << QByteArray("wrong") << 1 << "password authentication failed";
        // Port 1 plays the stopped server, so the real one can go on running for the other rows.
        QTest::newRow("server down") << QStringLiteral("postgresql://velorin@127.0.0.1:1/velorin")
                                     << right << 1 << "cannot connect";
        QTest::newRow("missing schema") << server_.Url(QStringLiteral("?schema=nowhere")) << right
                                        << 1 << "there is no schema \"nowhere\"";
        QTest::newRow("missing table") << server_.Url(QStringLiteral("?schema=no_persons")) << right
                                       << 1 << "schema \"no_persons\" has no table \"SaWonList\"";
        // The table is named as it was found, in lower case, while the missing column is named in
        // upper case, as the demo asks for it.
        QTest::newRow("missing column")
            << server_.Url(QStringLiteral("?schema=no_level")) << right << 1
            << "table \"organization_base\" has no column \"LEVEL\"";
        // Uses the real password, so that the test's last check also covers what the URL itself
        // brings in.
        QTest::newRow("password in the URL")
            << QStringLiteral("postgresql://velorin:%1@127.0.0.1:%2/velorin")
                   .arg(kPassword)
                   .arg(server_.Port())
            << right << 2 << "carries a password";
        QTest::newRow("unknown option")
            << server_.Url(QStringLiteral("?host=elsewhere")) << right << 2 << "\"host=elsewhere\"";
    }
    void problemsAreReported() {
        QFETCH(QString, url);
        QFETCH(QByteArray, password);
        QFETCH(int, status);
        QFETCH(QString, message);
        QString errors;
        int exit = -1;
        // The returned layout is not needed, since these runs are expected to fail and give an
        // empty one.
        Layout(url, &errors, &exit, {"PGPASSWORD=" + password});
        QCOMPARE(exit, status);
        QVERIFY2(errors.contains(message), qPrintable(errors));
        // Checked for each row, because the right password also reaches the demo through the
        // environment in rows whose URL has none.
        QVERIFY2(!errors.contains(kPassword), qPrintable(errors));
    }

    // A generated organisation of 10,000 units read from the server lays
    // out exactly as the same rows read from a SQLite file (the golden dump
    // of that file).
    void generatedOrganisationFromTheServer() {
        // The generator's argument, the unit count and the shape belong to the golden dump:
        // changing one gives other rows, which no longer match it.
        OrgGenerator generator(37u);
        const OrgTables tables = generator.Tables(10000, OrgShape{true, true});
        std::vector<QVariantList> units, persons;
        for (const OrgUnitRow& row : tables.Units) {
            // The values stand in the column order of the table created below, because the INSERT
            // binds them by position.
            units.push_back({row.Code, row.Name, row.PersonId, row.Type, row.Level, row.HighCode});
        }
        for (const PersonRow& row : tables.Persons) {
            persons.push_back({row.PersonId, row.DutyName, row.Name});
        }
        QString error;
        // The three empty entries go with the CREATE statements, so units are bound to the fourth
        // statement and persons to the fifth.
        QVERIFY2(server_.Execute(
                     {QStringLiteral("CREATE SCHEMA generated"),
                      QStringLiteral("CREATE TABLE generated.\"ORGANIZATION_BASE\" "
                                     "(\"CODE\" text, \"NAME\" text, \"PERSON_ID\" "
                                     "text, \"TYPE\" text, \"LEVEL\" integer, "
                                     "\"HIGH_CODE\" text)"),
                      QStringLiteral("CREATE TABLE generated.\"SaWonList\" (\"PERSON_ID\" "
                                     "text, \"DUTY_NAME\" text, \"NAME\" text)"),
                      QStringLiteral("INSERT INTO generated.\"ORGANIZATION_BASE\" VALUES "
                                     "(?, ?, ?, ?, ?, ?)"),
                      QStringLiteral("INSERT INTO generated.\"SaWonList\" VALUES (?, ?, ?)")},
                     &error, {{}, {}, {}, units, persons}),
                 qPrintable(error));

        // The server is read from this process here, not from a child, so the password must be in
        // its own environment before ServerCopy connects.
        qputenv("PGPASSWORD", kPassword.toUtf8());
        QString parseError;
        const auto address =
            ParseServerUrl(server_.Url(QStringLiteral("?schema=generated")), &parseError);
        QVERIFY2(address.has_value(), qPrintable(parseError));
        // Declared outside the try block so that the copy is still alive when LoadOrganisation
        // reads the file at its path.
        std::unique_ptr<ServerCopy> copy;
        try {
            copy = std::make_unique<ServerCopy>(*address);
        } catch (const DataError& e) {
            // Turns the exception into a test failure with its message, instead of letting it
            // leave the test method.
            QFAIL(qPrintable(e.Message()));
        }
        TDataControl feed;
        LoadOrganisation(copy->Path(), feed);
        // Checked before the chart is built, so lost rows show up as a wrong count and not just as
        // a layout that differs.
        QCOMPARE(feed.NodeCount(), 10000);
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(2);
        chart.SetupPageArea();
        // The chart is given a pointer to feed, which is declared before it and therefore
        // destroyed after it.
        chart.BuildChart(&feed, true);
        QVERIFY(
            MatchesGolden(QStringLiteral("layout_generated_db_10000.json"), LayoutDumpJson(chart)));
    }
};

VELORIN_TEST_MAIN(TestServerSource)
#include "test_server_source.moc"
