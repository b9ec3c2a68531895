#pragma once

#include "demo/command_line.h"

#include <QString>

namespace velorin {

// Runs a parsed command line once the application object exists: load,
// level limit, zoom, then the files and printing, in the order the window
// takes them. Without a window the chart is built and written headless; the
// window is built only to show it or to take a picture of it.
//
// Files are staged and put in place together at the end, and only when the
// whole run succeeded: a run that fails (data that cannot be read, a file
// that cannot be written, printing that fails) leaves every existing output
// as it was.
class CommandLineRun {
public:
    explicit CommandLineRun(CommandLine options);

    // The exit status: 0, 1 (data, files or printing failed), 2 (a mistake
    // on the command line that only the files could show) or 3 (--find
    // found nothing). With `keepWindow`
    // and a window built, the window stays for the user: the caller runs the
    // event loop and adds its status.
    int Execute(bool keepWindow);

private:
    CommandLine options_;
};

// Runs --import-csv: writes the CSV files into a new SQLite file. Needs an
// application object but no window. Returns the exit status.
int RunImport(const CommandLine& options);

// Reports a problem on standard error, prefixed with the program's name.
void ReportError(const QString& text);

} // namespace velorin
