// Loads one generated organisation from each kind of source the demo reads
// and prints one JSON object of medians per size: the SQLite file, the same
// rows as CSV files (read, checked and copied before the load), and, when
// VELORIN_BENCH_SERVER names a PostgreSQL server (bench/scale.sh starts one),
// the same rows from that server. A load is everything up to a filled node
// feed and the checks of the rows read, the step the window and --no-window
// runs take before BuildChart.
//
// Usage: bench_sources [--runs K] [UNITS ...]   (default: 10,000 and 100,000)
#include "bench_support.h"
#include "demo/csv_database.h"
#include "demo/org_loader.h"
#include "demo/row_checks.h"
#include "demo/server_copy.h"
#include "org_database_writer.h"
#include "org_generator.h"
#include <velorin/chart/data_control.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace velorin;
using namespace bench;

namespace {

// Times each kind of source on identical rows, so that the medians can be divided by one another.
// For each size, the generated tables are written to every source before any timing starts, and
// MedianLoad then runs that source's load several times. LoadChecked does the loading and returns
// the number of nodes, which has to equal the size asked for. A source that cannot be opened or a
// wrong count ends the program with status 1. The sizes share one temporary folder, which must
// outlive them all.
double Seconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Quotes every field, needed or not, so that commas and line breaks stay inside it. An inner quote
// is doubled: the text A"B is written as "A""B".
QString CsvField(QString value) {
    value.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// `row` is called with 0, 1, 2 and so on; it appends the fields of that row and returns true, or
// returns false to end the file. The header is joined without quoting, so its names must contain
// no comma or quote.
void WriteCsv(const QString& path, const QStringList& header,
              const std::function<bool(int, QStringList&)>& row) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "bench_sources: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    QString text = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    QStringList fields;
    for (int i = 0; row(i, fields); ++i) {
        QStringList quoted;
        for (const QString& f : fields) {
            quoted << CsvField(f);
        }
        text += quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
        // The callbacks append to the list, so without this each row would also carry the fields
        // of the rows before it.
        fields.clear();
    }
    file.write(text.toUtf8());
}

// Puts the rows into the server's schema "bench_N" (replacing it).
QString FillServer(const QString& url, const OrgTables& tables, int units) {
    QString error;
    const auto address = ParseServerUrl(url, &error);
    if (!address) {
        std::fprintf(stderr, "bench_sources: %s\n", qPrintable(error));
        std::exit(1);
    }
    const QString schema = QStringLiteral("bench_%1").arg(units);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("fill"));
        db.setHostName(address->host);
        db.setPort(address->port);
        db.setDatabaseName(address->database);
        db.setUserName(address->user);
        if (!db.open()) {
            std::fprintf(stderr, "bench_sources: %s\n", qPrintable(db.lastError().text()));
            std::exit(1);
        }
        // One transaction covers the schema and its rows, which spares a commit per row;
        // PostgreSQL lets DROP and CREATE take part in it.
        db.transaction();
        QSqlQuery q(db);
        const QString s = QLatin1Char('"') + schema + QLatin1Char('"');
        // Keeps the server from sending a notice when the DROP below finds no schema to drop.
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        // CASCADE takes the tables of an earlier run along; a plain DROP refuses a schema that
        // still holds any.
        q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(s));
        q.exec(QStringLiteral("CREATE SCHEMA %1").arg(s));
        // The quotes keep the names in capitals, since PostgreSQL folds unquoted names to lower
        // case. The key allows one code at two levels, but not twice at the same level.
        q.exec(
            QStringLiteral("CREATE TABLE %1.\"ORGANIZATION_BASE\" (\"CODE\" text, \"NAME\" text, "
                           "\"PERSON_ID\" text, \"TYPE\" text, \"LEVEL\" integer, \"HIGH_CODE\" "
                           "text, PRIMARY KEY (\"LEVEL\", \"CODE\"))")
                .arg(s));
        q.exec(QStringLiteral("CREATE TABLE %1.\"SaWonList\" (\"PERSON_ID\" text PRIMARY KEY, "
                              "\"DUTY_NAME\" text, \"NAME\" text)")
                   .arg(s));
        // Prepared once and run for every row. Values are bound by position, so the calls below
        // must follow the column order of the CREATE TABLE.
        q.prepare(QStringLiteral("INSERT INTO %1.\"ORGANIZATION_BASE\" VALUES (?, ?, ?, ?, ?, ?)")
                      .arg(s));
        for (const OrgUnitRow& r : tables.Units) {
            q.addBindValue(r.Code);
            q.addBindValue(r.Name);
            q.addBindValue(r.PersonId);
            q.addBindValue(r.Type);
            q.addBindValue(r.Level);
            q.addBindValue(r.HighCode);
            q.exec();
        }
        q.prepare(QStringLiteral("INSERT INTO %1.\"SaWonList\" VALUES (?, ?, ?)").arg(s));
        for (const PersonRow& r : tables.Persons) {
            q.addBindValue(r.PersonId);
            q.addBindValue(r.DutyName);
            q.addBindValue(r.Name);
            q.exec();
        }
        if (!db.commit()) {
            std::fprintf(stderr, "bench_sources: %s\n", qPrintable(db.lastError().text()));
            std::exit(1);
        }
    }
    // Stands after the inner block because the connection and its query must be gone first; Qt
    // warns of a connection still in use otherwise.
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    // The schema travels as a URL parameter: a URL without a query gets ?schema=bench_10000, one
    // that already has a query gets &schema=bench_10000.
    return url + (url.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) +
           QStringLiteral("schema=") + schema;
}

// A load as the program makes it: the rows read into a feed, and checked
// (the checks of CSV files run as they are read, before their copy is
// loaded; a server's rows are checked as a SQLite file's are).
int LoadChecked(const QString& path, bool check) {
    // Local to the call, so every run fills an empty feed, and freeing it falls within the time
    // measured by MedianLoad.
    TDataControl feed;
    RowChecks checks(QStringLiteral("ORGANIZATION_BASE"));
    LoadOrganisation(path, feed, check ? &checks : nullptr);
    if (check) {
        checks.Finish();
    }
    return feed.NodeCount();
}

// `runs` must be at least 1: Median gives 0 for no values, and the ratios divide by the SQLite
// median. Times of 0.5, 0.3 and 0.4 s give 0.4, so one slow first run does not set the figure.
double MedianLoad(int runs, const std::function<int()>& load, int units) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const int read = load();
        times.push_back(Seconds(timer));
        // A load that dropped rows would look fast, so a wrong count stops the benchmark instead
        // of entering the median.
        if (read != units) {
            std::fprintf(stderr, "bench_sources: read %d units, not %d\n", read, units);
            std::exit(1);
        }
    }
    return Median(times);
}

void Measure(int units, int runs, const QString& folder) {
    // The seed depends on the size alone (10,000 units give 20250601), so later runs of the same
    // size start the generator alike.
    OrgGenerator generator(20240601u + static_cast<unsigned>(units));
    const OrgTables tables = generator.Tables(units);
    const QString database = QStringLiteral("%1/org-%2.db").arg(folder).arg(units);
    WriteOrgDatabase(tables, database);
    const QString unitsCsv = QStringLiteral("%1/units-%2.csv").arg(folder).arg(units);
    const QString personsCsv = QStringLiteral("%1/persons-%2.csv").arg(folder).arg(units);
    // The callback must append its fields in the order of the header given here; it ends the file
    // once the index reaches the number of rows.
    WriteCsv(unitsCsv, {"CODE", "NAME", "PERSON_ID", "TYPE", "LEVEL", "HIGH_CODE"},
             [&](int i, QStringList& f) {
                 if (i >= static_cast<int>(tables.Units.size())) {
                     return false;
                 }
                 const OrgUnitRow& r = tables.Units[static_cast<size_t>(i)];
                 f << r.Code << r.Name << r.PersonId << r.Type << QString::number(r.Level)
                   << r.HighCode;
                 return true;
             });
    WriteCsv(personsCsv, {"PERSON_ID", "DUTY_NAME", "NAME"}, [&](int i, QStringList& f) {
        if (i >= static_cast<int>(tables.Persons.size())) {
            return false;
        }
        const PersonRow& r = tables.Persons[static_cast<size_t>(i)];
        f << r.PersonId << r.DutyName << r.Name;
        return true;
    });

    // The baseline: both ratios printed below are divided by this median.
    const double sqlite = MedianLoad(
        runs, [&] { return LoadChecked(database, true); }, units);
    const double csv = MedianLoad(
        runs,
        [&] {
            // Built inside the timed function, so reading the files and making the copy count in
            // every run. It stays alive until the load from its path has returned.
            const CsvDatabase copy(CsvFiles{QFile::encodeName(unitsCsv),
                                            QFile::encodeName(personsCsv), TextEncoding::Detect});
            return LoadChecked(copy.Path(), false);
        },
        units);
    // Both stay the JSON word null when the variable is unset or empty, which is why they are
    // strings and not numbers.
    std::string server = "null";
    std::string serverRatio = "null";
    const QString url = qEnvironmentVariable("VELORIN_BENCH_SERVER");
    if (!url.isEmpty()) {
        // Filled once and outside the timer; only copying from the server and loading that copy
        // are measured.
        const QString schemaUrl = FillServer(url, tables, units);
        QString error;
        const auto address = ParseServerUrl(schemaUrl, &error);
        const double seconds = MedianLoad(
            runs,
            [&] {
                const ServerCopy copy(*address);
                return LoadChecked(copy.Path(), true);
            },
            units);
        server = std::to_string(seconds);
        serverRatio = std::to_string(seconds / sqlite);
    }
    // One object per line and size. A ratio above 1 means slower than SQLite: 0.50 s against 0.25
    // s prints 2.00.
    std::printf(
        "{\"units\": %d, \"runs\": %d, \"sqlite_load_s\": %.4f, \"csv_load_s\": %.4f, "
        "\"csv_to_sqlite\": %.2f, \"postgresql_load_s\": %s, \"postgresql_to_sqlite\": %s}\n",
        units, runs, sqlite, csv, csv / sqlite, server.c_str(), serverRatio.c_str());
    // Shows a finished size at once even when the output goes to a pipe or file, where it would
    // otherwise wait in the buffer during the next size.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    bench::PrepareEnvironment();
    QCoreApplication app(argc, argv);
    int runs = 0;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            // Steps over the number as well, so that it is not taken for a size on the next turn.
            runs = std::atoi(argv[++i]);
        } else {
            sizes.push_back(std::atoi(arg.c_str()));
        }
    }
    if (sizes.empty()) {
        sizes = {10000, 100000};
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_sources: no temporary folder\n");
        return 1;
    }
    for (const int units : sizes) {
        // Without a positive --runs, sizes from 100,000 up get 3 runs and smaller ones 5. Both are
        // odd, so the median is a time that was really measured.
        Measure(units, runs > 0 ? runs : (units >= 100000 ? 3 : 5), folder.path());
    }
    return 0;
}
