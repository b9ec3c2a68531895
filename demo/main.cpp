#include "demo/data_error.h"
#include "demo/sample_database.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/chart/layout_dump.h>
#include <velorin/print/pdf_export.h>
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QFile>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>
#include <iterator>
#include <optional>

using namespace velorin;

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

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
    "  --no-window           do only the above and exit; needs no display\n"
    "                        (uses Qt's offscreen platform unless QT_QPA_PLATFORM\n"
    "                        says otherwise; on the offscreen platform every run\n"
    "                        is a --no-window run)\n"
    "  -h, --help            show this help and exit\n"
    "\n"
    "Exit status: 0 on success, 1 when the data could not be read completely or a\n"
    "file could not be written or printed, 2 for a mistake on the command line.\n"
    "Problems are reported on standard error; suspicious rows are listed there as\n"
    "warnings.\n";

void Error(const QString& text) {
    std::fprintf(stderr, "velorin-demo: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

int UsageError(const QString& text) {
    Error(text);
    std::fputs("Try 'velorin-demo --help' for the options.\n", stderr);
    return kExitUsage;
}

bool HasDisplay() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

bool WriteFile(const QString& path, const QByteArray& data, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Opens the print preview as the preview button does, saves a picture of it
// once it is up and closes it.
bool SavePreviewPicture(TVelorinDemoFm& window, const QString& path) {
    bool saved = false;
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        if (!preview || preview == &window) {
            return;
        }
        poll.stop();
        seen = true;
        // Let the window take its final size and lay out its sheets.
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents, 200);
        saved = preview->grab().save(path, "PNG");
        preview->close();
    });
    poll.start();
    window.PrintPreviewBtnClick();
    poll.stop();
    if (!seen) {
        Error(QStringLiteral("the print preview did not open, so \"%1\" was not saved").arg(path));
    } else if (!saved) {
        Error(QStringLiteral("cannot save the preview picture \"%1\"").arg(path));
    }
    return saved;
}

struct Options {
    QString database;
    std::optional<int> levels;
    std::optional<int> zoomIndex;
    QString layoutFile;
    QString pdfFile;
    QString screenshotFile;
    QString previewFile;
    bool print = false;
    QString printer;
    bool noWindow = false;
};

const int kZoomChoices[] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200};

} // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    const QCommandLineOption databaseOption(QStringLiteral("database"), QString(),
                                            QStringLiteral("FILE"));
    const QCommandLineOption levelsOption(QStringLiteral("levels"), QString(), QStringLiteral("N"));
    const QCommandLineOption zoomOption(QStringLiteral("zoom"), QString(),
                                        QStringLiteral("PERCENT"));
    const QCommandLineOption layoutOption(QStringLiteral("export-layout"), QString(),
                                          QStringLiteral("FILE"));
    const QCommandLineOption pdfOption(QStringLiteral("export-pdf"), QString(),
                                       QStringLiteral("FILE"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"), QString(),
                                              QStringLiteral("FILE"));
    const QCommandLineOption previewOption(QStringLiteral("preview-screenshot"), QString(),
                                           QStringLiteral("FILE"));
    const QCommandLineOption printOption(QStringLiteral("print"));
    const QCommandLineOption printerOption(QStringLiteral("printer"), QString(),
                                           QStringLiteral("NAME"));
    const QCommandLineOption noWindowOption(QStringLiteral("no-window"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({databaseOption, levelsOption, zoomOption, layoutOption, pdfOption,
                       screenshotOption, previewOption, printOption, printerOption, noWindowOption,
                       helpOption});
    if (!parser.parse(arguments)) {
        return UsageError(parser.errorText());
    }
    if (parser.isSet(helpOption)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return UsageError(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    }

    Options options;
    options.database = parser.value(databaseOption);
    if (parser.isSet(databaseOption) && options.database.isEmpty()) {
        return UsageError(QStringLiteral("--database needs a file name"));
    }
    if (parser.isSet(levelsOption)) {
        bool ok = false;
        const int n = parser.value(levelsOption).toInt(&ok);
        if (!ok || n < 1 || n > 6) {
            return UsageError(QStringLiteral("--levels takes a number from 1 to 6, not \"%1\"")
                                  .arg(parser.value(levelsOption)));
        }
        options.levels = n;
    }
    if (parser.isSet(zoomOption)) {
        QString text = parser.value(zoomOption);
        text.remove(QLatin1Char('%'));
        bool ok = false;
        const int percent = text.toInt(&ok);
        for (int i = 0; ok && i < static_cast<int>(std::size(kZoomChoices)); ++i) {
            if (kZoomChoices[i] == percent) {
                options.zoomIndex = i;
            }
        }
        if (!options.zoomIndex) {
            return UsageError(QStringLiteral("--zoom takes 20, 30, 40, 50, 60, 70, 80, 90, 100, "
                                             "150 or 200, not \"%1\"")
                                  .arg(parser.value(zoomOption)));
        }
    }
    options.layoutFile = parser.value(layoutOption);
    options.pdfFile = parser.value(pdfOption);
    options.screenshotFile = parser.value(screenshotOption);
    options.previewFile = parser.value(previewOption);
    options.print = parser.isSet(printOption);
    options.printer = parser.value(printerOption);
    options.noWindow = parser.isSet(noWindowOption);
    if (parser.isSet(printerOption) && !options.print) {
        return UsageError(QStringLiteral("--printer is used with --print"));
    }

    if (options.noWindow && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!options.noWindow && !HasDisplay()) {
        Error(QStringLiteral("no display to show the window on; use --no-window to only write "
                             "files (see --help)"));
        return kExitUsage;
    }
    if (!qEnvironmentVariableIsSet("FONTCONFIG_FILE") &&
        QFile::exists(QStringLiteral(VELORIN_FONTCONFIG))) {
        qputenv("FONTCONFIG_FILE", QByteArrayLiteral(VELORIN_FONTCONFIG));
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velorin-demo"));
    QApplication::setOrganizationName(QStringLiteral("Velorin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velorin Demo"));

    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        // A window nobody can see would wait for a user forever.
        options.noWindow = true;
    }
    if (options.noWindow) {
        // Nobody looks at a window: every message goes to standard error.
        messages::SetHandler([](const messages::Message& message) { Error(message.text); });
    }

    if (options.database.isEmpty()) {
        try {
            options.database = SampleDatabase::EnsureDefault();
        } catch (const DataError& e) {
            Error(e.Message());
            return kExitFailure;
        }
    }

    if (!options.printer.isEmpty() && !TPreviewPrinter::PrinterNames().contains(options.printer)) {
        Error(QStringLiteral("there is no printer named \"%1\"").arg(options.printer));
        return kExitFailure;
    }

    TVelorinDemoFm window(options.database, options.noWindow);
    if (!options.printer.isEmpty()) {
        // Chosen before the chart is loaded: the page grid follows the
        // printer's page size.
        TPreviewPrinter& printer = window.OrgControl1->PrinterModel();
        printer.PrinterHandle()->setPrinterName(options.printer);
        printer.SetOrientation(poLandscape);
    }
    window.show();
    QApplication::processEvents();

    if (options.levels) {
        window.ComboBox2->setCurrentIndex(*options.levels);
        window.ComboBox2Change();
    }
    if (options.zoomIndex) {
        window.ZomComboBox->setCurrentIndex(*options.zoomIndex);
        window.ZomComboBoxChange();
    }
    QApplication::processEvents();

    bool failed = false;
    TOrgChart& chart = window.OrgControl1->Chart();
    if (!options.layoutFile.isEmpty()) {
        QString error;
        if (!WriteFile(options.layoutFile, LayoutDumpJson(chart), &error)) {
            Error(QStringLiteral("cannot write the layout to \"%1\": %2")
                      .arg(options.layoutFile, error));
            failed = true;
        }
    }
    if (!options.pdfFile.isEmpty()) {
        QString error;
        if (!SavePagesAsPdf(chart, options.pdfFile, &error)) {
            Error(QStringLiteral("cannot write the PDF \"%1\": %2").arg(options.pdfFile, error));
            failed = true;
        }
    }
    if (!options.screenshotFile.isEmpty()) {
        const QPixmap picture = window.grab();
        if (picture.isNull() || !picture.save(options.screenshotFile, "PNG")) {
            Error(QStringLiteral("cannot save the screenshot \"%1\"").arg(options.screenshotFile));
            failed = true;
        }
    }
    if (!options.previewFile.isEmpty() && !SavePreviewPicture(window, options.previewFile)) {
        failed = true;
    }
    if (options.print && !window.PrintBtnClick()) {
        failed = true;
    }
    failed = failed || !window.Failures().isEmpty();

    if (options.noWindow) {
        return failed ? kExitFailure : 0;
    }
    const int status = QApplication::exec();
    return status != 0 ? status : (failed || !window.Failures().isEmpty() ? kExitFailure : 0);
}
