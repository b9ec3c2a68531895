#pragma once

#include "demo/sheet_options.h"
#include "demo/text_decoding.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace velorin {

// What the demo's command line asks for, parsed but not yet run. File names
// are kept as the bytes the shell passed: a name that is not valid UTF-8
// still names the same file when it is opened.
struct CommandLine {
    QByteArray database;   // empty: the sample organisation (or the CSV files)
    QByteArray csvUnits;   // the units CSV file, instead of a database
    QByteArray csvPersons; // its persons CSV file (with --csv or --import-csv)
    TextEncoding csvEncoding = TextEncoding::Detect;
    QByteArray importUnits; // --import-csv: write these CSV files to importTo
    QByteArray importTo;
    bool force = false; // the import may replace an existing file
    std::optional<int> levels;
    std::optional<int> zoomPercent;
    QByteArray layoutFile;
    QByteArray pdfFile;
    QByteArray screenshotFile;
    QByteArray previewFile;
    QByteArray posterFile;
    bool print = false;
    QString printer;
    bool noWindow = false;
    // --find: the text to look for; the run prints the matches and needs no window.
    std::optional<QString> find;

    bool IsImport() const { return !importUnits.isEmpty(); }
    SheetOptions sheets;

    // A picture of the window (or of its preview) needs the window itself.
    bool NeedsWindow() const { return !screenshotFile.isEmpty() || !previewFile.isEmpty(); }
};

// The outcome of parsing: options to run, the help text to show, or a
// mistake to report (exit status 2).
struct ParsedCommandLine {
    std::optional<CommandLine> options;
    bool help = false;
    QString error;
};

// Parses the arguments after the program name. Options take their value as
// the next argument or after "=".
ParsedCommandLine ParseCommandLine(const std::vector<QByteArray>& arguments);

// The text of --help.
const char* CommandLineUsage();

// The zoom percentages the zoom chooser offers, in its order.
const std::vector<int>& ZoomChoices();

// A file name for messages: the bytes read as UTF-8, with anything that is
// not UTF-8 shown as the replacement character.
QString DisplayName(const QByteArray& fileName);

} // namespace velorin
