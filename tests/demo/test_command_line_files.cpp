#include "demo/demo_process.h"
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velorin;
using namespace orgfixture;

// What the command line writes: only regular files, never the database,
// whole or not at all, under the very names it was given.
namespace {

QByteArray Bytes(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray Contents(const QByteArray& fileName) {
    QFile file(QFile::decodeName(fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TestCommandLineFiles : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString small_;

    // A fresh folder for one case.
    QString Folder(const QString& name) {
        const QString folder = dir_.filePath(name);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        small_ = dir_.filePath(QStringLiteral("small.db"));
        QCOMPARE(WriteDatabase(small_, SmallOrg(), SmallStaff()), QString());
    }

    void anOutputThatIsTheDatabaseIsRefused_data() {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QString>("link");
        for (const char* option : {"--export-pdf", "--export-layout", "--screenshot"}) {
            for (const char* link : {"same name", "symbolic link", "hard link", "other spelling"}) {
                QTest::addRow("%s, %s", option, link) << QByteArray(option) << QString(link);
            }
        }
    }
    void anOutputThatIsTheDatabaseIsRefused() {
        QFETCH(QByteArray, option);
        QFETCH(QString, link);
        const QString folder = Folder(QStringLiteral("self"));
        const QString database = folder + QStringLiteral("/org.db");
        QVERIFY(QFile::copy(small_, database));
        QString output = database;
        if (link == QLatin1String("symbolic link")) {
            output = folder + QStringLiteral("/alias.pdf");
            QVERIFY(QFile::link(database, output));
        } else if (link == QLatin1String("hard link")) {
            output = folder + QStringLiteral("/twin.pdf");
            QCOMPARE(::link(Bytes(database).constData(), Bytes(output).constData()), 0);
        } else if (link == QLatin1String("other spelling")) {
            output = folder + QStringLiteral("/../self/./org.db");
        }
        const QByteArray before = Checksum(database);
        const QStringList entries = Entries(folder);

        const demoprocess::Result run =
            demoprocess::Run({"--database", Bytes(database), option, Bytes(output)});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(QStringLiteral("is the database")), qPrintable(run.errors));
        QCOMPARE(Checksum(database), before);
        QCOMPARE(Entries(folder), entries);
    }

    void outputsMustBeNamedAndDistinct_data() {
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty PDF name") << QList<QByteArray>{"--export-pdf", ""} << "--export-pdf";
        QTest::newRow("empty layout name")
            << QList<QByteArray>{"--export-layout="} << "--export-layout";
        QTest::newRow("the same file twice")
            << QList<QByteArray>{"--export-layout", "OUT/chart", "--export-pdf", "OUT/chart"}
            << "the same file";
        QTest::newRow("the same new file spelled twice")
            << QList<QByteArray>{"--export-pdf", "OUT/chart", "--screenshot", "OUT/./chart"}
            << "the same file";
        QTest::newRow("the same existing file through a link")
            << QList<QByteArray>{"--export-pdf", "OUT/old.pdf", "--export-layout", "OUT/link"}
            << "the same file";
    }
    void outputsMustBeNamedAndDistinct() {
        QFETCH(QList<QByteArray>, arguments);
        QFETCH(QString, message);
        const QString folder = Folder(QStringLiteral("distinct"));
        QFile old(folder + QStringLiteral("/old.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QVERIFY(QFile::link(old.fileName(), folder + QStringLiteral("/link")));
        const QStringList entries = Entries(folder);

        std::vector<QByteArray> argv{"--database", Bytes(small_)};
        for (QByteArray argument : arguments) {
            argument.replace("OUT", Bytes(folder));
            argv.push_back(argument);
        }
        const demoprocess::Result run = demoprocess::Run(argv);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        QCOMPARE(Entries(folder), entries);
        QCOMPARE(Contents(Bytes(old.fileName())), QByteArray("old"));
    }

    void specialFilesAreNotWritten_data() {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QString>("kind");
        QTest::newRow("layout to /dev/full") << QByteArray("--export-layout") << "device";
        QTest::newRow("layout to a pipe") << QByteArray("--export-layout") << "pipe";
        QTest::newRow("PDF to a pipe") << QByteArray("--export-pdf") << "pipe";
        QTest::newRow("screenshot to a pipe") << QByteArray("--screenshot") << "pipe";
        QTest::newRow("PDF to a folder") << QByteArray("--export-pdf") << "folder";
    }
    void specialFilesAreNotWritten() {
        QFETCH(QByteArray, option);
        QFETCH(QString, kind);
        const QString folder = Folder(QStringLiteral("special"));
        QByteArray target = "/dev/full";
        if (kind == QLatin1String("pipe")) {
            target = Bytes(folder + QStringLiteral("/pipe"));
            QCOMPARE(mkfifo(target.constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            target = Bytes(folder + QStringLiteral("/sub"));
            QVERIFY(QDir().mkpath(QFile::decodeName(target)));
        }
        struct stat before {};
        QCOMPARE(stat(target.constData(), &before), 0);
        const QStringList entries = Entries(folder);

        // A pipe nobody reads would hold a writer for ever: the run must end.
        const demoprocess::Result run =
            demoprocess::Run({"--database", Bytes(small_), option, target}, 30);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QString::fromUtf8(target)), qPrintable(run.errors));
        struct stat after {};
        QCOMPARE(stat(target.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(Entries(folder), entries);
    }

    void aFailedRunLeavesEveryOutputAsItWas_data() {
        QTest::addColumn<QString>("problem");
        QTest::newRow("database locked") << "locked";
        QTest::newRow("table missing") << "no table";
        QTest::newRow("a later file cannot be written") << "no folder";
    }
    void aFailedRunLeavesEveryOutputAsItWas() {
        QFETCH(QString, problem);
        const QString folder = Folder(QStringLiteral("failed"));
        const QString database = folder + QStringLiteral("/org.db");
        if (problem == QLatin1String("no table")) {
            QCOMPARE(
                WriteDatabase(database, SmallOrg(), {}, QString::fromLatin1(kOrgSchema), QString()),
                QString());
        } else {
            QVERIFY(QFile::copy(small_, database));
        }
        const QString layout = folder + QStringLiteral("/chart.json");
        const QString pdf = folder + QStringLiteral("/chart.pdf");
        for (const QString& path : {layout, pdf}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("a good earlier export");
        }
        const QString secondPdf = problem == QLatin1String("no folder")
                                      ? folder + QStringLiteral("/missing/chart.pdf")
                                      : pdf;
        const QStringList entries = Entries(folder);

        QSqlDatabase writer;
        std::unique_ptr<QSqlQuery> lock;
        if (problem == QLatin1String("locked")) {
            writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lock"));
            writer.setDatabaseName(database);
            QVERIFY(writer.open());
            lock = std::make_unique<QSqlQuery>(writer);
            QVERIFY(lock->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        const demoprocess::Result run =
            demoprocess::Run({"--database", Bytes(database), "--export-layout", Bytes(layout),
                              "--export-pdf", Bytes(secondPdf)});
        if (lock) {
            lock->exec(QStringLiteral("ROLLBACK"));
            lock.reset();
            writer.close();
            writer = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("lock"));
        }
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(Contents(Bytes(layout)), QByteArray("a good earlier export"));
        QCOMPARE(Contents(Bytes(pdf)), QByteArray("a good earlier export"));
        // No temporary file stays behind.
        QCOMPARE(Entries(folder), entries);
    }

    void aFullDiskLeavesTheOldFileWhole() {
        // A file system too small for the PDF (mounting one needs root).
        const QString folder = Folder(QStringLiteral("full"));
        if (::mount("tmpfs", Bytes(folder).constData(), "tmpfs", 0, "size=16k") != 0) {
            QSKIP("cannot mount a small file system here");
        }
        struct Unmount {
            QByteArray at;
            ~Unmount() { ::umount(at.constData()); }
        } unmount{Bytes(folder)};
        const QString pdf = folder + QStringLiteral("/chart.pdf");
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("a good earlier export");
        }
        const demoprocess::Result run =
            demoprocess::Run({"--database", Bytes(small_), "--export-pdf", Bytes(pdf)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("chart.pdf")), qPrintable(run.errors));
        QCOMPARE(Contents(Bytes(pdf)), QByteArray("a good earlier export"));
        QCOMPARE(Entries(folder), QStringList{"chart.pdf"});
    }

    void aSuccessfulRunReplacesItsOutputsWhole() {
        const QString folder = Folder(QStringLiteral("replaced"));
        const QString layout = folder + QStringLiteral("/chart.json");
        const QString target = folder + QStringLiteral("/real.pdf");
        const QString link = folder + QStringLiteral("/chart.pdf");
        for (const QString& path : {layout, target}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        QVERIFY(QFile::setPermissions(layout, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFile::link(target, link));
        const demoprocess::Result run =
            demoprocess::Run({"--database", Bytes(small_), "--export-layout", Bytes(layout),
                              "--export-pdf", Bytes(link)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(Contents(Bytes(layout)).startsWith("{"));
        // The replaced file keeps its permissions.
        QCOMPARE(QFile::permissions(layout),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // The link stays a link; the file it leads to holds the PDF.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(Contents(Bytes(target)).startsWith("%PDF"));
        QCOMPARE(Entries(folder), (QStringList{"chart.json", "chart.pdf", "real.pdf"}));
    }

    void fileNamesThatAreNotUtf8AreKeptAsGiven() {
        const QString folder = Folder(QStringLiteral("bytes"));
        const QByteArray database = Bytes(folder) + "/org-\xff\xfe.db";
        const QByteArray layout = Bytes(folder) + "/chart-\xe9.json";
        // Qt cannot name these files, so the test removes them itself.
        struct Remove {
            std::vector<QByteArray> names;
            ~Remove() {
                for (const QByteArray& name : names) {
                    ::unlink(name.constData());
                }
            }
        } remove{{database, layout}};
        QFile source(small_);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray data = source.readAll();
        const int fd = ::open(database.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, data.constData(), static_cast<size_t>(data.size())),
                 static_cast<ssize_t>(data.size()));
        ::close(fd);

        const demoprocess::Result run =
            demoprocess::Run({"--database", database, "--export-layout", layout});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        struct stat info {};
        QCOMPARE(stat(layout.constData(), &info), 0);
        QVERIFY(info.st_size > 0);
        QCOMPARE(demoprocess::RawEntries(Bytes(folder)),
                 (std::vector<QByteArray>{"chart-\xe9.json", "org-\xff\xfe.db"}));
    }
};

VELORIN_TEST_MAIN(TestCommandLineFiles)
#include "test_command_line_files.moc"
