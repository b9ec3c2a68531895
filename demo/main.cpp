/*
 * Starts the demo: it reads the arguments, then ends at once for help or a usage error, runs an
 * import without a display, or hands over to the chart run. The order matters, because the
 * platform and font variables must be in the environment before QApplication is constructed and
 * reads them.
 */
#include "demo/allocator_tuning.h"
#include "demo/command_line.h"
#include "demo/command_line_run.h"
#include <velorin/platform/font_config_paths.h>
#include <velorin/widgets/message_seam.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <vector>

using namespace velorin;

namespace {

constexpr int kExitUsage = 2;

int UsageError(const QString& text) {
    ReportError(text);
    std::fputs("Try 'velorin-demo --help' for the options.\n", stderr);
    return kExitUsage;
}

// Looks only at whether a variable is set and tries no connection. A platform named outright
// counts, since it may need no display.
bool HasDisplay() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char** argv) {
    KeepFreedMemoryForReuse();
    std::vector<QByteArray> arguments;
    // Arguments stay bytes, so a file name that is not UTF-8 is not altered here.
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (parsed.help) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    if (!parsed.options) {
        return UsageError(parsed.error);
    }
    CommandLine options = *parsed.options;
    if (options.IsImport()) {
        // Writes a file and exits: no window, no display.
        QCoreApplication app(argc, argv);
        return RunImport(options);
    }

    if (options.find) {
        // An answer on standard output: nobody waits for a window.
        options.noWindow = true;
    }
    if (options.noWindow && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Checked beforehand because QApplication aborts the process when no platform can start.
    if (!options.noWindow && !HasDisplay()) {
        ReportError(QStringLiteral("no display to show the window on; use --no-window to only "
                                   "write files (see --help)"));
        return kExitUsage;
    }
    if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE") &&
        QFile::exists(QString::fromUtf8(ProjectFontConfigInSourceTree()))) {
        qputenv("FONTCONFIG_FILE", QByteArray(ProjectFontConfigInSourceTree()));
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velorin-demo"));
    QApplication::setOrganizationName(QStringLiteral("Velorin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velorin Demo"));

    // With QT_QPA_PLATFORM=offscreen set by the user, HasDisplay is true and noWindow may still be
    // false; it becomes true here.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        // A window nobody can see would wait for a user forever.
        options.noWindow = true;
    }
    // Comes after the last change to noWindow, so a run forced windowless is covered too.
    if (options.noWindow) {
        // Nobody looks at a window: every message goes to standard error.
        messages::SetHandler([](const messages::Message& message) { ReportError(message.text); });
    }
    return CommandLineRun(options).Execute(!options.noWindow);
}
