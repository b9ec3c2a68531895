#include "demo/demo_process.h"
#include "support/testenv.h"

#include "demo/csv_database.h"
#include "demo/csv_organisation.h"
#include "demo/data_error.h"
#include "demo/db_table.h"
#include "demo/org_source.h"
#include "demo/sample_database.h"
#include "demo/source_spec.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/widgets/message_seam.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTest>

#include <iconv.h>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace velorin;

namespace {

QByteArray Utf16(const QString& text, bool bigEndian) {
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

QByteArray Cp949(const QString& text) {
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 16, '\0');
    iconv_t converter = iconv_open("CP949", "UTF-8");
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    const size_t done = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    return done == static_cast<size_t>(-1) ? QByteArray() : out.left(outPtr - out.data());
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QString CsvField(const QString& value) {
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A table of a SQLite file as CSV text, every field quoted, rows in
// `order` (not the order the chart reads them in).
QString TableAsCsv(const QString& database, const QString& table, const QStringList& columns,
                   const QString& order, QChar separator = u',') {
    QString csv;
    const QString name = QStringLiteral("csv-export");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        db.open();
        QStringList header;
        for (const QString& c : columns) {
            header << CsvField(c);
        }
        csv += header.join(separator) + QStringLiteral("\r\n");
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
                       .arg(columns.join(QLatin1Char(',')), table, order));
        while (query.next()) {
            QStringList row;
            for (int k = 0; k < columns.size(); ++k) {
                row << CsvField(query.value(k).toString());
            }
            csv += row.join(separator) + QStringLiteral("\r\n");
        }
    }
    QSqlDatabase::removeDatabase(name);
    return csv;
}

// Every unit of a written database as "CODE|NAME|LEVEL|HIGH_CODE", in the
// order the chart reads them.
QStringList Units(const QString& database) {
    QStringList units;
    const QString name = QStringLiteral("csv-units");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("SELECT CODE, NAME, LEVEL, HIGH_CODE FROM ORGANIZATION_BASE "
                                  "ORDER BY LEVEL, CODE"));
        while (query.next()) {
            units << QStringLiteral("%1|%2|%3|%4")
                         .arg(query.value(0).toString(), query.value(1).toString(),
                              query.value(2).toString(), query.value(3).toString());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return units;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QStringList kUnitColumns{"CODE", "NAME", "PERSON_ID", "TYPE", "LEVEL", "HIGH_CODE"};
const QStringList kPersonColumns{"PERSON_ID", "DUTY_NAME", "NAME"};

} // namespace

class TestCsvSource : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString sample_;
    QByteArray sampleLayout_;

    QString Path(const QString& name) const { return dir_.filePath(name); }

    CsvOrganisation ReadUnits(const QByteArray& bytes, TextEncoding encoding,
                              const QByteArray& persons = QByteArray()) {
        const QString units = Path(QStringLiteral("units.csv"));
        WriteFile(units, bytes);
        CsvFiles files{QFile::encodeName(units), QByteArray(), encoding};
        if (!persons.isNull()) {
            WriteFile(Path(QStringLiteral("persons.csv")), persons);
            files.persons = QFile::encodeName(Path(QStringLiteral("persons.csv")));
        }
        return CsvOrganisation::Read(files);
    }

    QStringList UnitsOf(const CsvOrganisation& organisation) {
        const QString db = Path(QStringLiteral("units-%1.db").arg(++databases_));
        organisation.WriteDatabase(db, Durability::Scratch);
        return Units(db);
    }
    int databases_ = 0;

    // The layout the program writes for `arguments` (after --no-window).
    QByteArray Layout(const QStringList& arguments, QString* errors = nullptr) {
        const QString layout = Path(QStringLiteral("layout.json"));
        QFile::remove(layout);
        std::vector<QByteArray> args;
        for (const QString& a : arguments + QStringList{"--export-layout", layout}) {
            args.push_back(a.toUtf8());
        }
        const demoprocess::Result run = demoprocess::Run(args);
        if (errors) {
            *errors = run.errors;
        }
        return run.exitCode == 0 ? ReadAll(layout) : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sample_ = Path(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
        sampleLayout_ = Layout({"--database", sample_});
        QVERIFY(!sampleLayout_.isEmpty());
    }

    // Quoting, separators, byte-order marks and encodings all give the same
    // units.
    void textFormsReadAlike_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const QString plain = QStringLiteral("id;Name;person_id;TYPE;Parent\r\n"
                                             "A0000;\"똠방각하; \"\"본사\"\"\";P1;00;\r\n"
                                             "A1000;\"두 줄\n이름\";P2;01;A0000\n"
                                             "\n"
                                             "A2000;Sales;;00;A0000");
        const auto detect = static_cast<int>(TextEncoding::Detect);
        QTest::newRow("UTF-8") << plain.toUtf8() << detect;
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + plain.toUtf8() << detect;
        QTest::newRow("UTF-16 LE") << Utf16(plain, false) << detect;
        QTest::newRow("UTF-16 BE") << Utf16(plain, true) << detect;
        QTest::newRow("CP949 detected") << Cp949(plain) << detect;
        QTest::newRow("CP949 named") << Cp949(plain) << static_cast<int>(TextEncoding::Cp949);
        QString tabs = plain;
        tabs.replace(QLatin1String("; \"\""), QLatin1String("\u0001"))
            .replace(u';', u'\t')
            .replace(QLatin1String("\u0001"), QLatin1String("; \"\""));
        QTest::newRow("tabs") << tabs.toUtf8() << detect;
        QString commas = plain;
        commas.replace(QLatin1String("; \"\""), QLatin1String("\u0001"))
            .replace(u';', u',')
            .replace(QLatin1String("\u0001"), QLatin1String("; \"\""));
        QTest::newRow("commas") << commas.toUtf8() << detect;
    }
    void textFormsReadAlike() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QVERIFY(!bytes.isEmpty());
        std::optional<CsvOrganisation> read;
        try {
            read = ReadUnits(bytes, static_cast<TextEncoding>(encoding));
        } catch (const DataError& e) {
            QFAIL(qPrintable(e.Message()));
        }
        const CsvOrganisation& organisation = *read;
        const QStringList expected{
            QStringLiteral("A0000|똠방각하; \"본사\"|1|"),
            QStringLiteral("A1000|두 줄\n이름|2|A0000"),
            QStringLiteral("A2000|Sales|2|A0000"),
        };
        QCOMPARE(UnitsOf(organisation), expected);
        QCOMPARE(organisation.Warnings().filter(QStringLiteral("read as CP949")).size(),
                 QTest::currentDataTag() == QLatin1String("CP949 detected") ? 1 : 0);
    }

    // Bad input is refused with the file, line and column of the problem.
    void badInputNamesLineAndColumn_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("message");
        const QByteArray header = "CODE,NAME,PERSON_ID,TYPE,LEVEL,HIGH_CODE\n";
        const auto detect = static_cast<int>(TextEncoding::Detect);
        const auto utf8 = static_cast<int>(TextEncoding::Utf8);
        QTest::newRow("unterminated quote")
            << header + "A0000,Top,P1,00,1,\nA1,\"Open,P2,00,2,A0000\n"
            << detect
            << "units.csv line 3, column 4: the quote that opens this field is never closed";
        QTest::newRow("text after a closing quote") << header + "A0000,\"Top\"x,P1,00,1,\n"
                                                    << detect << "line 2, column 12: text after";
        QTest::newRow("too many fields")
            << header + "A0000,Top,P1,00,1,,extra\n"
            << detect << "line 2, column 20: this record has 7 fields, the header 6";
        QTest::newRow("too few fields (a multi-line field counts its lines)")
            << header + "A0000,\"Top\nLine\",P1,00\n"
            << detect << "line 3, column 12: this record ends after 4 fields, the header has 6";
        QTest::newRow("missing column")
            << QByteArray("CODE,NAME,PERSON_ID,TYPE,LEVEL\nA0000,T,P,00,1\n") << detect
            << "units.csv line 1: the header has no column "
               "\"HIGH_CODE\" or \"PARENT\" or \"PARENT_CODE\"";
        QTest::newRow("column given twice")
            << QByteArray("ID,NAME,PERSON_ID,TYPE,code,HIGH_CODE\n") << detect
            << "line 1, column 24: column \"CODE\" is given twice (first at column 1)";
        QTest::newRow("level not a number")
            << header + "A0000,Top,P1,00,one,\n"
            << detect << "line 2, column 17: LEVEL \"one\" is not a number";
        QTest::newRow("not UTF-8 when named")
            << header + "A0000,T\xC3\xBCp\xFF,P1,00,1,\n"
            << utf8 << "line 2, column 10: byte 0xFF is not valid UTF-8 text";
        QTest::newRow("neither UTF-8 nor CP949")
            << header + "A0000,\xB6\xCB\xFF,P1,00,1,\n"
            << detect
            << "line 2, column 8: byte 0xFF is not valid CP949 text (the file is not UTF-8";
        QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << detect
                                  << "line 3, column 1: a NUL character: the file is not text";
        QTest::newRow("UTF-16 without a byte-order mark")
            << Utf16(QString::fromUtf8(header), false).mid(2)
            << static_cast<int>(TextEncoding::Utf16) << "must begin with a byte-order mark";
        QTest::newRow("empty file") << QByteArray() << detect << "the file is empty";
    }
    void badInputNamesLineAndColumn() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        QFETCH(QString, message);
        try {
            ReadUnits(bytes, static_cast<TextEncoding>(encoding));
            QFAIL("the file was read");
        } catch (const DataError& e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
        }
    }

    // The database's checks, each naming the file's line and column; levels
    // follow the parent chain where LEVEL is missing or empty.
    void checksNameLinesAndColumns() {
        const QByteArray units = "CODE,NAME,PERSON_ID,TYPE,HIGH_CODE,LEVEL\n"
                                 "A0000,Top,P1,00,,\n"      // line 2
                                 "A1,One,P2,00,A0000,\n"    // line 3
                                 "A1,Again,P3,00,A0000,\n"  // line 4
                                 "A2,Lost,P9,00,NOPE,\n"    // line 5
                                 "C1,Loop,,00,C2,\n"        // line 6
                                 "C2,Loop,,00,C1,\n"        // line 7
                                 "A11,Deep,P1,00,A1,\n"     // line 8
                                 "A12,Given,P1,00,A1,7.5\n" // line 9
                                 "A121,Below,P1,00,A12,\n"; // line 10
        const QByteArray persons = "ID,DUTY_NAME,NAME\nP1,Chief,Kim\nP2,Head,Lee\nP1,Other,Park\n";
        std::optional<CsvOrganisation> parsed;
        try {
            parsed = ReadUnits(units, TextEncoding::Detect, persons);
        } catch (const DataError& e) {
            QFAIL(qPrintable(e.Message()));
        }
        const CsvOrganisation& organisation = *parsed;
        // The files are named as given; here, by their folder too.
        QStringList warnings = organisation.Warnings();
        warnings.replaceInStrings(dir_.path() + QLatin1Char('/'), QString());
        const QStringList expected{
            "units.csv: code \"A1\" appears in line 3, column 1; line 4, column 1.",
            "units.csv: the \"HIGH_CODE\" links run in a circle: \"C1\" -> \"C2\" -> \"C1\" (line "
            "6, column 13; line 7, column 13); these units have no root above them.",
            "units.csv line 5, column 15 (CODE \"A2\"): the parent \"NOPE\" is not in the table; "
            "the unit is drawn without a connection.",
            "persons.csv line 4, column 1: person \"P1\" appears again (first at line 2, column "
            "1); the first one counts.",
            "units.csv line 4, column 10 (CODE \"A1\"): person \"P3\" is not in persons.csv; the "
            "box shows \"NA\".",
            "units.csv line 5, column 9 (CODE \"A2\"): person \"P9\" is not in persons.csv; the "
            "box shows \"NA\".",
        };
        for (const QString& warning : expected) {
            QVERIFY2(warnings.contains(warning), qPrintable(warnings.join(u'\n')));
        }
        QCOMPARE(warnings.size(), expected.size());
        const QStringList read = UnitsOf(organisation);
        QVERIFY(read.contains(QStringLiteral("A11|Deep|3|A1")));
        QVERIFY(read.contains(QStringLiteral("A121|Below|8.5|A12")));
        QVERIFY(read.contains(QStringLiteral("A2|Lost|1|NOPE")));
    }

    // The sample exported to CSV, in any order, any encoding and with or
    // without LEVEL, charts exactly as the sample's database does.
    void sampleAsCsvGivesTheSameLayout_data() {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<bool>("withLevel");
        QTest::addColumn<QChar>("separator");
        QTest::newRow("UTF-8") << "utf-8" << true << QChar(u',');
        QTest::newRow("UTF-16, no LEVEL") << "utf-16" << false << QChar(u';');
        QTest::newRow("UTF-8 with BOM, tabs") << "utf-8-bom" << true << QChar(u'\t');
    }
    void sampleAsCsvGivesTheSameLayout() {
        QFETCH(QString, encoding);
        QFETCH(bool, withLevel);
        QFETCH(QChar, separator);
        QStringList columns = kUnitColumns;
        if (!withLevel) {
            columns.removeAll(QStringLiteral("LEVEL"));
        }
        const QString units = TableAsCsv(sample_, QStringLiteral("ORGANIZATION_BASE"), columns,
                                         QStringLiteral("CODE DESC"), separator);
        const QString persons = TableAsCsv(sample_, QStringLiteral("SaWonList"), kPersonColumns,
                                           QStringLiteral("PERSON_ID DESC"), separator);
        const auto encode = [&](const QString& text) {
            return encoding == QLatin1String("utf-16")      ? Utf16(text, false)
                   : encoding == QLatin1String("utf-8-bom") ? "\xEF\xBB\xBF" + text.toUtf8()
                                                            : text.toUtf8();
        };
        QVERIFY(WriteFile(Path(QStringLiteral("sample-units.csv")), encode(units)));
        QVERIFY(WriteFile(Path(QStringLiteral("sample-persons.csv")), encode(persons)));
        QString errors;
        const QByteArray layout = Layout({"--csv", Path(QStringLiteral("sample-units.csv")),
                                          "--persons", Path(QStringLiteral("sample-persons.csv"))},
                                         &errors);
        QVERIFY2(layout == sampleLayout_, qPrintable(errors));
    }

    // CP949 cannot hold every letter of the sample (its "ü"); with those
    // letters replaced, the CP949 export charts as the UTF-8 one.
    void sampleInCp949GivesTheSameLayout() {
        QString units = TableAsCsv(sample_, QStringLiteral("ORGANIZATION_BASE"), kUnitColumns,
                                   QStringLiteral("CODE"));
        QString persons = TableAsCsv(sample_, QStringLiteral("SaWonList"), kPersonColumns,
                                     QStringLiteral("PERSON_ID"));
        units.replace(u'ü', u'u');
        persons.replace(u'ü', u'u');
        QVERIFY(WriteFile(Path(QStringLiteral("u8-units.csv")), units.toUtf8()));
        QVERIFY(WriteFile(Path(QStringLiteral("u8-persons.csv")), persons.toUtf8()));
        QVERIFY(WriteFile(Path(QStringLiteral("kr-units.csv")), Cp949(units)));
        QVERIFY(WriteFile(Path(QStringLiteral("kr-persons.csv")), Cp949(persons)));
        QVERIFY(!Cp949(units).isEmpty());
        QString errors;
        const QByteArray utf8 = Layout({"--csv", Path(QStringLiteral("u8-units.csv")), "--persons",
                                        Path(QStringLiteral("u8-persons.csv"))});
        const QByteArray cp949 =
            Layout({"--csv", Path(QStringLiteral("kr-units.csv")), "--persons",
                    Path(QStringLiteral("kr-persons.csv")), "--encoding", "cp949"},
                   &errors);
        QVERIFY(!utf8.isEmpty());
        QVERIFY2(cp949 == utf8, qPrintable(errors));
    }

    // A bad file is refused with status 1 and nothing written; --csv with
    // --database is a mistake of the command line.
    void programRefusesBadInput() {
        const QString units = Path(QStringLiteral("bad.csv"));
        QVERIFY(WriteFile(units, "CODE,NAME,PERSON_ID,TYPE,HIGH_CODE\nA0000,\"Top,P1,00,\n"));
        const QString pdf = Path(QStringLiteral("never.pdf"));
        demoprocess::Result run = demoprocess::Run(
            {"--csv", QFile::encodeName(units), "--export-pdf", QFile::encodeName(pdf)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("bad.csv line 2, column 7")),
                 qPrintable(run.errors));
        QVERIFY(!QFile::exists(pdf));

        run = demoprocess::Run({"--csv", QFile::encodeName(units), "--database", "x.db"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.errors.contains(QStringLiteral("--csv and --database")),
                 qPrintable(run.errors));
    }

    // Only a regular file is read as CSV: a device never ends, and a pipe
    // without a writer would be waited on for ever. Either is refused at
    // once, by name, and nothing is written.
    void filesThatAreNotRegularAreRefused_data() {
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QString>("input"); // "pipe": a pipe nobody writes to
        for (const char* option : {"--csv", "--persons", "--import-csv"}) {
            for (const char* input : {"/dev/zero", "pipe"}) {
                QTest::addRow("%s %s", option, input) << QByteArray(option) << QString(input);
            }
        }
        QTest::newRow("--csv /dev/urandom") << QByteArray("--csv") << "/dev/urandom";
    }
    void filesThatAreNotRegularAreRefused() {
        QFETCH(QByteArray, option);
        QFETCH(QString, input);
        QByteArray special = QFile::encodeName(input);
        if (input == QLatin1String("pipe")) {
            special = QFile::encodeName(Path(QStringLiteral("pipe.csv")));
            ::unlink(special.constData());
            QCOMPARE(::mkfifo(special.constData(), 0600), 0);
        }
        const QByteArray units = QFile::encodeName(Path(QStringLiteral("regular-units.csv")));
        QVERIFY(WriteFile(QFile::decodeName(units), "CODE,NAME,PERSON_ID,TYPE,HIGH_CODE\n"
                                                    "A0000,Top,P1,00,\n"));
        const QByteArray output = QFile::encodeName(Path(QStringLiteral("never-written")));
        std::vector<QByteArray> arguments{"--csv", special, "--export-layout", output};
        if (option == "--persons") {
            arguments = {"--csv", units, "--persons", special, "--export-layout", output};
        } else if (option == "--import-csv") {
            arguments = {"--import-csv", special, "--to", output};
        }

        // A run that reads on, or waits for a writer, is killed and fails here.
        const demoprocess::Result run = demoprocess::Run(arguments, 30);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(
            run.errors.contains(
                QStringLiteral("\"%1\": it is not a regular file").arg(QString::fromUtf8(special))),
            qPrintable(run.errors));
        QVERIFY(!QFile::exists(QFile::decodeName(output)));
    }

    // --import-csv writes a database the program reads as the sample; it
    // replaces a file only with --force, and a failure leaves nothing behind.
    void importWritesADatabaseWhole() {
        QDir folder(Path(QStringLiteral("import")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QByteArray units = QFile::encodeName(folder.filePath(QStringLiteral("units.csv")));
        const QByteArray persons =
            QFile::encodeName(folder.filePath(QStringLiteral("persons.csv")));
        QVERIFY(WriteFile(QFile::decodeName(units),
                          TableAsCsv(sample_, QStringLiteral("ORGANIZATION_BASE"), kUnitColumns,
                                     QStringLiteral("CODE"))
                              .toUtf8()));
        QVERIFY(WriteFile(QFile::decodeName(persons),
                          TableAsCsv(sample_, QStringLiteral("SaWonList"), kPersonColumns,
                                     QStringLiteral("PERSON_ID"))
                              .toUtf8()));
        const QByteArray target = QFile::encodeName(folder.filePath(QStringLiteral("org.db")));
        const std::vector<QByteArray> import{"--import-csv", units,  "--persons",
                                             persons,        "--to", target};

        demoprocess::Result run = demoprocess::Run(import);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(Layout({"--database", QFile::decodeName(target)}), sampleLayout_);

        // Existing: refused without --force, left as it was.
        const QByteArray before = ReadAll(QFile::decodeName(target));
        run = demoprocess::Run(import);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(QStringLiteral("give --force")), qPrintable(run.errors));
        QCOMPARE(ReadAll(QFile::decodeName(target)), before);

        // Bad input with --force: the old file stays, no temporary is left.
        QVERIFY(WriteFile(folder.filePath(QStringLiteral("bad.csv")), "CODE,NAME\nA,\"x\n"));
        run = demoprocess::Run({"--import-csv",
                                QFile::encodeName(folder.filePath(QStringLiteral("bad.csv"))),
                                "--to", target, "--force"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(ReadAll(QFile::decodeName(target)), before);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"bad.csv", "org.db", "persons.csv", "units.csv"}));

        // With --force a complete new file takes the name.
        run = demoprocess::Run({"--import-csv", units, "--to", target, "--force"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(Units(QFile::decodeName(target)).size(), 60);
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), 4);

        run = demoprocess::Run({"--import-csv", units, "--to", units, "--force"});
        QCOMPARE(run.exitCode, 2);
    }

    // The import is staged under a short name of its own, so the target may
    // have the longest name the folder takes.
    void importTakesTheLongestNames_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("251 bytes") << 251;
        QTest::newRow("255 bytes, the most a name may have") << 255;
    }
    void importTakesTheLongestNames() {
        QFETCH(int, length);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString units = folder.filePath(QStringLiteral("units.csv"));
        QVERIFY(WriteFile(units, "CODE,NAME,PERSON_ID,TYPE,HIGH_CODE\n"
                                 "A0000,Top,P1,00,\nA1,One,P2,00,A0000\n"));
        const QString name = QString(length - 3, u'o') + QStringLiteral(".db");
        const QString target = folder.filePath(name);
        QCOMPARE(QFile::encodeName(name).size(), length);

        const demoprocess::Result run = demoprocess::Run(
            {"--import-csv", QFile::encodeName(units), "--to", QFile::encodeName(target)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(Units(target), (QStringList{"A0000|Top|1|", "A1|One|2|A0000"}));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{name, "units.csv"}));
    }

    // The window opens a CSV source from its tool bar and shows it in its
    // grids as it shows a database, further columns included, with the
    // file's warnings; reload reads the file again; a file that cannot be
    // read leaves the window as it was; the source opened is remembered.
    void windowOpensAndReloadsACsvSource() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           Path(QStringLiteral("settings")));
        QCoreApplication::setOrganizationName(QStringLiteral("VelorinTest"));
        const QString units = Path(QStringLiteral("window-units.csv"));
        QVERIFY(WriteFile(units, "CODE,NAME,PERSON_ID,TYPE,HIGH_CODE,Cost centre\n"
                                 "A0000,Top,P1,00,,100\nA1,One,P2,00,A0000,200\n"
                                 "A2,Two,P3,00,MISSING,300\n"));
        TVelorinDemoFm window(sample_, true);
        window.show();
        QApplication::processEvents();
        QCOMPARE(window.LoadedUnits(), 60);

        SourceSpec csv;
        csv.csvUnits = QFile::encodeName(units);
        QVERIFY(window.OpenSource(csv));
        QCOMPARE(window.LoadedUnits(), 3);
        QCOMPARE(window.DataSource1()->rowCount(), 3);
        QCOMPARE(window.OrgTable().FieldNames(),
                 (QStringList{"CODE", "NAME", "PERSON_ID", "TYPE", "HIGH_CODE", "Cost centre",
                              "LEVEL"}));
        QCOMPARE(window.Warnings().size(), 1);
        QVERIFY2(window.Warnings().front().startsWith(
                     Path(QStringLiteral("window-units.csv")) +
                     QStringLiteral(" line 4, column 14 (CODE \"A2\")")),
                 qPrintable(window.Warnings().front()));
        QSettings settings;
        const auto remembered = SourceSpec::Load(settings);
        QVERIFY(remembered.has_value());
        QCOMPARE(remembered->csvUnits, csv.csvUnits);

        QVERIFY(WriteFile(units, "CODE,NAME,PERSON_ID,TYPE,HIGH_CODE\nA0000,Top,P1,00,\n"));
        QVERIFY(window.ReloadSource());
        QCOMPARE(window.LoadedUnits(), 1);
        QCOMPARE(window.DataSource1()->rowCount(), 1);

        const auto previous = messages::SetHandler([](const messages::Message&) {});
        QVERIFY(WriteFile(units, "CODE,NAME,PERSON_ID,TYPE,HIGH_CODE\nA0000,\"Top,P1,00,\n"));
        QVERIFY(!window.ReloadSource());
        messages::SetHandler(previous);
        QVERIFY(window.Failures().last().contains(QStringLiteral("line 2, column 7")));
        QCOMPARE(window.LoadedUnits(), 1);
        QCOMPARE(window.DataSource1()->rowCount(), 1);
    }
};

VELORIN_TEST_MAIN(TestCsvSource)
#include "test_csv_source.moc"
