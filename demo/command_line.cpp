/*
 * Turns the program's arguments into a set of options, a request for help or the text of one
 * mistake. A first pass checks the option names against a table and pairs each with its value; a
 * second pass converts the values in the order given; the last checks compare options with one
 * another, which has to wait until all are read. The first mistake met ends the parse. Sheet
 * options are listed in the table, but their values, combinations and help text are handled by
 * functions of their own.
 */
#include "demo/command_line.h"

#include "demo/server_copy.h"

#include <algorithm>

namespace velorin {

namespace {

// %SHEETS% marks where CommandLineUsage puts the help of the sheet options. The zoom steps and the
// range of levels are written out by hand, so they have to change together with ZoomChoices and
// the checks in ParseCommandLine.
const char* const kUsage =
    "Usage: velorin-demo [options]\n"
    "\n"
    "Shows the organisation chart of a database in the Velorin Demo window, or\n"
    "(with --no-window) only writes the requested files and exits.\n"
    "\n"
    "Options:\n"
    "  --database FILE       SQLite file with the tables ORGANIZATION_BASE and\n"
    "                        SaWonList, opened read-only (default: the sample\n"
    "                        organisation, built next to the program when missing)\n"
    "  --database postgresql://USER@HOST:PORT/DBNAME[?schema=NAME&sslmode=MODE]\n"
    "                        read the two tables from a PostgreSQL server in one\n"
    "                        read-only transaction; the password comes from\n"
    "                        PGPASSWORD or ~/.pgpass, never from the URL\n"
    "  --csv UNITS.csv       read the organisation from a CSV file instead (header row\n"
    "                        naming the columns CODE or ID, NAME, PERSON_ID, TYPE,\n"
    "                        HIGH_CODE or PARENT or PARENT_CODE, and optionally LEVEL)\n"
    "  --persons PERSONS.csv the persons for --csv or --import-csv (PERSON_ID or ID,\n"
    "                        DUTY_NAME, NAME)\n"
    "  --encoding NAME       the CSV files' encoding: utf-8, utf-16 or cp949 (euc-kr\n"
    "                        files read as cp949); default: a byte-order mark, else\n"
    "                        UTF-8 when the bytes are UTF-8, else CP949 (reported)\n"
    "  --import-csv UNITS.csv --to FILE.db [--force]\n"
    "                        write the CSV files (with --persons) into a new SQLite\n"
    "                        file for --database and exit; --force replaces FILE.db\n"
    "  --levels N            show levels 1 to N only (N from 1 to 6), as the\n"
    "                        \"N levels\" item of the Level chooser does\n"
    "  --zoom PERCENT        zoom as the zoom chooser does: 20, 30, 40, 50, 60, 70,\n"
    "                        80, 90, 100, 150 or 200\n"
    "  --export-layout FILE  write the laid-out chart as JSON (boxes, connectors,\n"
    "                        labels and page grid in panel pixels)\n"
    "  --export-pdf FILE     write every page of the page grid as one PDF page\n"
    "  --screenshot FILE     save a picture (PNG) of the main window as shown\n"
    "  --preview-screenshot FILE\n"
    "                        open the print preview, save a picture (PNG) of it and\n"
    "                        close it again (needs a printer, as the preview does)\n"
    "  --print               print all pages as one job on the default printer\n"
    "  --printer NAME        print on the printer NAME instead (with --print)\n"
    "  --find TEXT           print every unit whose code, name, duty or person holds\n"
    "                        TEXT (any letter case, Korean and Latin), one a line:\n"
    "                        code, unit name, person name and the page it prints on\n"
    "                        as \"page N (row R, column C)\", separated by tabs;\n"
    "                        runs without a window\n"
    "%SHEETS%"
    "  --no-window           do only the above and exit; needs no display\n"
    "                        (uses Qt's offscreen platform unless QT_QPA_PLATFORM\n"
    "                        says otherwise; on the offscreen platform every run\n"
    "                        is a --no-window run)\n"
    "  -h, --help            show this help and exit\n"
    "\n"
    "Files are written whole or not at all, and only when the whole run succeeds:\n"
    "a run that fails leaves every existing file as it was. Output files must be\n"
    "regular files (or new), different from each other and from the database.\n"
    "\n"
    "Exit status: 0 on success, 1 when the data could not be read completely or a\n"
    "file could not be written or printed, 2 for a mistake on the command line,\n"
    "3 when --find found nothing.\n"
    "Problems are reported on standard error; suspicious rows are listed there as\n"
    "warnings.\n";

// An option either refuses a value or demands one; there is no optional value.
enum class Takes { Nothing, Value };

struct OptionSpec {
    // Without the leading dashes, as the parser looks it up.
    const char* name;
    Takes takes;
};

// A name missing here is refused as unknown. A new row also needs handling in the second pass of
// ParseCommandLine: a name that neither has a branch there nor is a sheet option is treated as
// naming a file, and one that takes nothing would then fail for its empty value.
const OptionSpec kOptions[] = {
    {"database", Takes::Value},
    {"csv", Takes::Value},
    {"persons", Takes::Value},
    {"encoding", Takes::Value},
    {"import-csv", Takes::Value},
    {"to", Takes::Value},
    {"force", Takes::Nothing},
    {"levels", Takes::Value},
    {"zoom", Takes::Value},
    {"export-layout", Takes::Value},
    {"export-pdf", Takes::Value},
    {"screenshot", Takes::Value},
    {"preview-screenshot", Takes::Value},
    {"print", Takes::Nothing},
    {"printer", Takes::Value},
    {"no-window", Takes::Nothing},
    {"find", Takes::Value},
    {"paper", Takes::Value},
    {"orientation", Takes::Value},
    {"margins", Takes::Value},
    {"pages", Takes::Value},
    {"fit-pages", Takes::Value},
    {"poster-pdf", Takes::Value},
    {"page-labels", Takes::Nothing},
    {"cut-marks", Takes::Nothing},
    {"overlap", Takes::Value},
    {"branch", Takes::Value},
    {"overview", Takes::Nothing},
    {"keep-boxes-whole", Takes::Nothing},
    {"help", Takes::Nothing},
};

// The whole name must match, letter case included, so "zoo" does not find "zoom". The result
// points into the static table and stays valid; null means unknown.
const OptionSpec* FindOption(const QByteArray& name) {
    for (const OptionSpec& option : kOptions) {
        if (name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

// Leaves the options at their defaults, so the caller has to look at `error` before using them.
ParsedCommandLine Mistake(const QString& text) {
    ParsedCommandLine parsed;
    parsed.error = text;
    return parsed;
}

} // namespace

const char* CommandLineUsage() {
    // Static, because the pointer returned points into this array's own bytes; the text is put
    // together once, at the first call.
    static const QByteArray usage = QByteArray(kUsage).replace("%SHEETS%", kSheetOptionsUsage);
    return usage.constData();
}

const std::vector<int>& ZoomChoices() {
    // The check of --zoom accepts exactly these values.
    static const std::vector<int> choices{20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200};
    return choices;
}

// For values used as text and for messages. File options keep their raw bytes instead, since
// decoding replaces bytes that are not valid UTF-8 and the name would no longer lead to the file.
QString DisplayName(const QByteArray& fileName) {
    return QString::fromUtf8(fileName);
}

// `arguments` must not include the program's own name: a word that is neither an option nor an
// option's value is a mistake.
ParsedCommandLine ParseCommandLine(const std::vector<QByteArray>& arguments) {
    CommandLine options;
    // The values given, by option name; a repeated option keeps its last value.
    std::vector<std::pair<QByteArray, QByteArray>> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments[i];
        // The one short option. It is entered under the long name, so the second pass knows a
        // single form of it.
        if (argument == "-h") {
            given.emplace_back("help", QByteArray());
            continue;
        }
        // Sorts out what is no long option: "-x" is reported as unknown option 'x' and "--" as
        // unknown option '-', while "units.csv" and a lone "-" are unexpected arguments.
        if (!argument.startsWith("--") || argument.size() == 2) {
            if (argument.startsWith('-') && argument.size() > 1) {
                return Mistake(
                    QStringLiteral("Unknown option '%1'.").arg(DisplayName(argument.mid(1))));
            }
            return Mistake(QStringLiteral("unexpected argument \"%1\"").arg(DisplayName(argument)));
        }
        QByteArray name = argument.mid(2);
        std::optional<QByteArray> value;
        // Splits at the first equals sign only, so "--find=a=b" gives the name "find" and the
        // value "a=b". The value is copied out before the name is cut short, which would lose it.
        const qsizetype equals = name.indexOf('=');
        if (equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        const OptionSpec* option = FindOption(name);
        if (!option) {
            return Mistake(QStringLiteral("Unknown option '%1'.").arg(DisplayName(name)));
        }
        if (option->takes == Takes::Nothing) {
            // Tests whether a value is present, not whether it has text, so "--force=" is refused
            // as well.
            if (value) {
                return Mistake(QStringLiteral("Unexpected value after '--%1'.")
                                   .arg(QString::fromLatin1(name)));
            }
        } else if (!value) {
            if (i + 1 >= arguments.size()) {
                return Mistake(
                    QStringLiteral("Missing value after '--%1'.").arg(QString::fromLatin1(name)));
            }
            // The next argument is taken whatever it looks like: "--find --print" searches for the
            // text "--print". Advancing `i` keeps the loop from reading it again as an option.
            value = arguments[++i];
        }
        given.emplace_back(name, value.value_or(QByteArray()));
    }

    // Each occurrence is checked, also one that a later one replaces: "--levels 9 --levels 2" is
    // still a mistake.
    for (const auto& [name, value] : given) {
        const QString text = DisplayName(value);
        // Help wins over bad values that come after it, but not over those before it, nor over an
        // unknown option anywhere, which has already ended the first pass.
        if (name == "help") {
            ParsedCommandLine parsed;
            parsed.help = true;
            return parsed;
        }
        if (name == "levels") {
            bool ok = false;
            const int n = text.toInt(&ok);
            if (!ok || n < 1 || n > 6) {
                return Mistake(
                    QStringLiteral("--levels takes a number from 1 to 6, not \"%1\"").arg(text));
            }
            options.levels = n;
        } else if (name == "zoom") {
            QString digits = text;
            // Lets "150%" pass as 150. A number outside the list, such as 110, is refused rather
            // than rounded to a neighbour.
            digits.remove(QLatin1Char('%'));
            bool ok = false;
            const int percent = digits.toInt(&ok);
            const auto& choices = ZoomChoices();
            if (!ok || std::find(choices.begin(), choices.end(), percent) == choices.end()) {
                return Mistake(QStringLiteral("--zoom takes 20, 30, 40, 50, 60, 70, 80, 90, 100, "
                                              "150 or 200, not \"%1\"")
                                   .arg(text));
            }
            options.zoomPercent = percent;
        } else if (name == "encoding") {
            const auto encoding = TextEncodingFromName(text);
            if (!encoding) {
                return Mistake(QStringLiteral("--encoding takes utf-8, utf-16 or cp949, not \"%1\"")
                                   .arg(text));
            }
            options.csvEncoding = *encoding;
        } else if (name == "force") {
            options.force = true;
        } else if (name == "print") {
            options.print = true;
        } else if (name == "no-window") {
            options.noWindow = true;
        } else if (name == "printer") {
            options.printer = text;
        } else if (name == "find") {
            // Trimmed for this test only; the text searched for keeps its outer spaces.
            if (text.trimmed().isEmpty()) {
                return Mistake(QStringLiteral("--find needs a text to look for"));
            }
            options.find = text;
        } else if (IsSheetOption(name)) {
            // Stores the value in `options.sheets` or answers with the mistake. How the sheet
            // options go together is checked after the loop, as they may come in any order.
            if (const std::optional<QString> mistake =
                    TakeSheetOption(name, text, options.sheets)) {
                return Mistake(*mistake);
            }
        } else {
            // Every other option names a file; an empty name names none.
            if (value.isEmpty()) {
                return Mistake(
                    QStringLiteral("--%1 needs a file name").arg(QString::fromLatin1(name)));
            }
            // A file option needs a branch in this chain as well as its row in kOptions; without
            // the branch its value would be accepted and then dropped.
            if (name == "database") {
                options.database = value;
            } else if (name == "csv") {
                options.csvUnits = value;
            } else if (name == "persons") {
                options.csvPersons = value;
            } else if (name == "import-csv") {
                options.importUnits = value;
            } else if (name == "to") {
                options.importTo = value;
            } else if (name == "export-layout") {
                options.layoutFile = value;
            } else if (name == "export-pdf") {
                options.pdfFile = value;
            } else if (name == "screenshot") {
                options.screenshotFile = value;
            } else if (name == "preview-screenshot") {
                options.previewFile = value;
            } else if (name == "poster-pdf") {
                options.posterFile = value;
            }
        }
    }
    // Asks what was typed rather than what `options` holds, so an option is noticed even when its
    // value equals the default. Takes the name without dashes.
    const auto isGiven = [&](const char* option) {
        return std::any_of(given.begin(), given.end(),
                           [&](const auto& g) { return g.first == option; });
    };
    if (isGiven("printer") && !options.print) {
        return Mistake(QStringLiteral("--printer is used with --print"));
    }
    // The URL is parsed here just to report its mistakes before any work starts; the result is
    // dropped and `options.database` keeps the text as given.
    if (IsServerUrl(options.database)) {
        QString error;
        if (!ParseServerUrl(QString::fromUtf8(options.database), &error)) {
            return Mistake(QStringLiteral("--database: ") + error);
        }
    }
    // Testing for empty is enough here, because the second pass refuses an empty file name.
    if (!options.csvUnits.isEmpty() && !options.database.isEmpty()) {
        return Mistake(QStringLiteral("--csv and --database both name the data; give one of them"));
    }
    const bool csvGiven = !options.csvUnits.isEmpty() || options.IsImport();
    // Both options describe CSV input, whether it is shown or imported, so either way of naming
    // the units will do.
    for (const char* option : {"persons", "encoding"}) {
        if (isGiven(option) && !csvGiven) {
            return Mistake(QStringLiteral("--%1 is used with --csv or --import-csv")
                               .arg(QLatin1String(option)));
        }
    }
    for (const char* option : {"to", "force"}) {
        if (isGiven(option) && !options.IsImport()) {
            return Mistake(
                QStringLiteral("--%1 is used with --import-csv").arg(QLatin1String(option)));
        }
    }
    if (options.IsImport()) {
        if (options.importTo.isEmpty()) {
            return Mistake(QStringLiteral("--import-csv needs --to FILE.db, the file to write"));
        }
        // The option named in the message is the first of this list, not the first typed: with
        // "--zoom 50 --csv units.csv" it is --csv.
        for (const char* option : {"database", "csv", "levels", "zoom", "export-layout",
                                   "export-pdf", "screenshot", "preview-screenshot", "print"}) {
            if (isGiven(option)) {
                return Mistake(QStringLiteral("--import-csv only writes a database; it does not "
                                              "go with --%1")
                                   .arg(QLatin1String(option)));
            }
        }
    }
    if (options.sheets.fit && options.zoomPercent) {
        return Mistake(QStringLiteral("--fit-pages chooses the zoom itself; leave out --zoom"));
    }
    // An empty text means that the sheet options agree with one another.
    if (const QString mistake = CheckSheetOptions(options.sheets); !mistake.isEmpty()) {
        return Mistake(mistake);
    }
    ParsedCommandLine parsed;
    parsed.options = std::move(options);
    return parsed;
}

} // namespace velorin
