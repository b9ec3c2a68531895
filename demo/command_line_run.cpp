#include "demo/command_line_run.h"

#include "demo/chart_pipeline.h"
#include "demo/csv_database.h"
#include "demo/data_error.h"
#include "demo/find_report.h"
#include "demo/org_source.h"
#include "demo/output_file.h"
#include "demo/sample_database.h"
#include "demo/source_spec.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/chart/org_chart.h>
#include <velorin/chart/text_measure_cache.h>
#include <velorin/print/preview_printer.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPrinter>
#include <QSettings>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace velorin {

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotFound = 3;

enum class OutputKind { Layout, Pdf, Screenshot, Preview, Poster };

// An output the run was asked for.
struct Output {
    OutputKind kind;
    const char* option;
    QByteArray fileName;
    QString what; // for messages: "the layout", ...
};

// A name for comparing outputs that do not exist yet: the real folder and
// the last part of the name.
QByteArray PlannedName(const QByteArray& fileName) {
    const qsizetype slash = fileName.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : fileName.left(slash + 1);
    char resolved[PATH_MAX];
    const QByteArray real = realpath(folder.constData(), resolved) ? QByteArray(resolved) : folder;
    return real + '/' + fileName.mid(slash + 1);
}

// Holds a chart that the process leaves standing when it ends (below). Kept
// in reach, a leak checker counts it as memory still in use, not as lost.
const TOrgChart* chartLeftStanding = nullptr;

// A run without a window ends the process once its files are written. The
// system takes a chart's memory back at once, while freeing its boxes, lines
// and labels one by one takes a fifth of a second at 100,000 units. The chart
// holds nothing that must be flushed or closed.
void LeaveStandingAtExit(std::unique_ptr<TOrgChart> chart) {
    chartLeftStanding = chart.release();
}

bool SameFile(const QByteArray& a, const QByteArray& b) {
    const auto idA = IdentityOf(a);
    const auto idB = IdentityOf(b);
    if (idA || idB) {
        return idA == idB;
    }
    return PlannedName(a) == PlannedName(b);
}

// Opens the print preview as the preview button does, saves a picture of it
// once it is up and closes it.
bool SavePreviewPicture(TVelorinDemoFm& window, QIODevice& device, bool* opened) {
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
        saved = preview->grab().save(&device, "PNG");
        preview->close();
    });
    poll.start();
    window.PrintPreviewBtnClick();
    poll.stop();
    *opened = seen;
    return saved;
}

void ReportNoPrinter(const char* what) {
    if (!TPreviewPrinter::PrinterInstalled()) {
        ReportError(QStringLiteral("no printer is installed, so %1").arg(QLatin1String(what)));
    }
}

} // namespace

void ReportError(const QString& text) {
    std::fprintf(stderr, "velorin-demo: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

CommandLineRun::CommandLineRun(CommandLine options) : options_(std::move(options)) {}

int RunImport(const CommandLine& options) {
    for (const QByteArray& input : {options.importUnits, options.csvPersons}) {
        if (!input.isEmpty() && SameFile(options.importTo, input)) {
            ReportError(QStringLiteral("--to \"%1\" is one of the CSV files; it would be replaced")
                            .arg(DisplayName(options.importTo)));
            return kExitUsage;
        }
    }
    try {
        const QStringList warnings =
            ImportCsv(CsvFiles{options.importUnits, options.csvPersons, options.csvEncoding},
                      options.importTo, options.force);
        for (const QString& warning : warnings) {
            ReportError(QStringLiteral("warning: ") + warning);
        }
    } catch (const DataError& e) {
        ReportError(e.Message());
        ReportError(QStringLiteral("nothing was written"));
        return kExitFailure;
    }
    return 0;
}

int CommandLineRun::Execute(bool keepWindow) {
    // A run that ends once its files are written asks the print server for
    // the list of printers once: the printers there as it starts are those
    // it works with, and asking again at every step took a good part of a
    // small run's time.
    std::optional<PrinterListHold> printers;
    if (!keepWindow) {
        printers.emplace();
    }
    SourceSpec spec{options_.database, options_.csvUnits, options_.csvPersons,
                    options_.csvEncoding};
    // A window started without a source shows the one it showed last; a
    // source given to a window is the one to show next time.
    bool remembered = false;
    if (keepWindow) {
        QSettings settings;
        if (spec.IsEmpty()) {
            if (const auto last = SourceSpec::Load(settings)) {
                spec = *last;
                remembered = true;
            }
        } else {
            spec.Save(settings);
        }
    }
    QByteArray database = spec.IsServer() || spec.IsCsv() ? QByteArray() : spec.database;
    if (spec.IsEmpty()) {
        try {
            database = QFile::encodeName(SampleDatabase::EnsureDefault());
            spec.database = database;
        } catch (const DataError& e) {
            ReportError(e.Message());
            return kExitFailure;
        }
    }

    // The outputs are checked before anything is read or written.
    std::vector<Output> outputs;
    const auto want = [&](OutputKind kind, const char* option, const QByteArray& fileName,
                          const char* what) {
        if (!fileName.isEmpty()) {
            outputs.push_back({kind, option, fileName, QString::fromLatin1(what)});
        }
    };
    want(OutputKind::Layout, "--export-layout", options_.layoutFile, "the layout");
    want(OutputKind::Pdf, "--export-pdf", options_.pdfFile, "the PDF");
    want(OutputKind::Screenshot, "--screenshot", options_.screenshotFile, "the screenshot");
    want(OutputKind::Preview, "--preview-screenshot", options_.previewFile, "the preview picture");
    want(OutputKind::Poster, "--poster-pdf", options_.posterFile, "the poster");
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Output& out = outputs[i];
        if (!database.isEmpty() && SameFile(out.fileName, database)) {
            ReportError(QStringLiteral("%1 \"%2\" is the database itself; it would be replaced")
                            .arg(QLatin1String(out.option), DisplayName(out.fileName)));
            return kExitUsage;
        }
        for (const QByteArray& input : {options_.csvUnits, options_.csvPersons}) {
            if (!input.isEmpty() && SameFile(out.fileName, input)) {
                ReportError(QStringLiteral("%1 \"%2\" is one of the CSV files; it would be "
                                           "replaced")
                                .arg(QLatin1String(out.option), DisplayName(out.fileName)));
                return kExitUsage;
            }
        }
        for (size_t j = 0; j < i; ++j) {
            if (SameFile(out.fileName, outputs[j].fileName)) {
                ReportError(QStringLiteral("%1 and %2 name the same file \"%3\"")
                                .arg(QLatin1String(outputs[j].option), QLatin1String(out.option),
                                     DisplayName(out.fileName)));
                return kExitUsage;
            }
        }
    }
    for (const Output& out : outputs) {
        const QString unusable = StagedOutput::Unusable(out.fileName);
        if (!unusable.isEmpty()) {
            ReportError(QStringLiteral("cannot write %1 to \"%2\": %3")
                            .arg(out.what, DisplayName(out.fileName), unusable));
            return kExitFailure;
        }
    }

    if (!options_.printer.isEmpty() &&
        !TPreviewPrinter::PrinterNames().contains(options_.printer)) {
        ReportError(QStringLiteral("there is no printer named \"%1\"").arg(options_.printer));
        return kExitFailure;
    }

    // CSV files and a server's tables are read whole here, before anything
    // is written.
    std::unique_ptr<OrgSource> source;
    try {
        source = MakeOrgSource(spec);
    } catch (const DataError& e) {
        ReportError(e.Message());
        if (!remembered) {
            if (!outputs.empty() || options_.print) {
                ReportError(QStringLiteral("nothing was written or printed"));
            }
            return kExitFailure;
        }
    }
    if (!source) {
        // The source shown last cannot be read now: the sample instead.
        try {
            spec = SourceSpec::Database(QFile::encodeName(SampleDatabase::EnsureDefault()));
            ReportError(QStringLiteral("showing the sample organisation instead"));
            source = MakeOrgSource(spec);
        } catch (const DataError& e) {
            ReportError(e.Message());
            return kExitFailure;
        }
    }

    // The chart lives in the window when there is one, else on its own.
    std::unique_ptr<TVelorinDemoFm> window;
    std::unique_ptr<TOrgChart> chart;
    std::unique_ptr<TPreviewPrinter> printerModel;
    std::unique_ptr<ChartPipeline> ownPipeline;
    std::exception_ptr openFailure;
    const bool withWindow = options_.NeedsWindow() || keepWindow;
    if (withWindow) {
        window = std::make_unique<TVelorinDemoFm>(std::move(source), spec, options_.noWindow);
    } else {
        chart = std::make_unique<TOrgChart>();
        ApplyDemoPageSettings(chart->PageControl());
        // Making the printer model waits tens of milliseconds on the print
        // server's answers (the default printer, its paper): the tables are
        // opened meanwhile. Nothing else touches printing until it is made.
        auto making =
            std::async(std::launch::async, [] { return std::make_unique<TPreviewPrinter>(); });
        try {
            source->Open();
        } catch (...) {
            // Reported with the load's failures, below.
            openFailure = std::current_exception();
        }
        printerModel = making.get();
        ownPipeline = std::make_unique<ChartPipeline>(*source, *chart, *printerModel);
    }
    ChartPipeline& pipeline = window ? window->Pipeline() : *ownPipeline;

    if (!options_.printer.isEmpty()) {
        // Chosen before the chart is loaded: the page grid follows the
        // printer's page size.
        TPreviewPrinter& printer = pipeline.Printer();
        printer.PrinterHandle()->setPrinterName(options_.printer);
        printer.SetOrientation(poLandscape);
    }
    pipeline.Printer().SetPageSetup(options_.sheets.Setup());
    pipeline.Source().SetBranch(options_.sheets.branch);

    // Load, level limit, zoom.
    bool failed = false;
    if (window) {
        window->show();
        QApplication::processEvents();
        if (options_.levels && window->Failures().isEmpty()) {
            window->ChooseLevels(*options_.levels);
        }
        if (options_.zoomPercent && window->Failures().isEmpty()) {
            window->ChooseZoom(*options_.zoomPercent);
        }
        if (options_.find && window->Failures().isEmpty()) {
            // A picture of the window shows the search and its first match.
            window->FindEdit->setText(*options_.find);
            window->FindNext();
        }
        QApplication::processEvents();
        failed = !window->Failures().isEmpty();
    } else {
        try {
            // Built once: the widths measured for it are not kept for another build.
            TextMeasureCache::KeepWidthsForNextBuild(false);
            if (openFailure) {
                std::rethrow_exception(openFailure);
            }
            LoadOutcome outcome;
            pipeline.Load(options_.levels.value_or(-1), outcome);
            if (options_.zoomPercent) {
                pipeline.Zoom(*options_.zoomPercent);
            }
        } catch (const DataError& e) {
            ReportError(e.Message());
            failed = true;
        } catch (const std::exception& e) {
            ReportError(QString::fromUtf8(e.what()));
            failed = true;
        }
    }
    if (!failed) {
        if (window && options_.sheets.keepBoxesWhole) {
            // The window's command shows the choice; the next runs are not bound by it.
            window->KeepWholeAct->setChecked(true);
        }
        if (const std::optional<QString> mistake = ApplySheetOptions(options_.sheets, pipeline)) {
            ReportError(*mistake);
            return kExitUsage;
        }
    }
    if (!window) {
        // Without a window the chart is built once: the widths kept for
        // building it again are freed before the files are written, whose
        // pages are the peak of a run with a PDF.
        TextMeasureCache::Clear();
    }
    if (failed && (!outputs.empty() || options_.print)) {
        // A chart that could not be read completely is written nowhere.
        ReportError(QStringLiteral("nothing was written or printed"));
    }

    // Every file is written under a temporary name first.
    std::vector<std::unique_ptr<StagedOutput>> staged;
    for (const Output& out : outputs) {
        if (failed) {
            break;
        }
        auto file = std::make_unique<StagedOutput>(out.fileName);
        QString error;
        bool written = file->Open(&error);
        if (written) {
            if (out.kind == OutputKind::Layout) {
                written = pipeline.WriteLayout(file->Device(), &error);
            } else if (out.kind == OutputKind::Pdf) {
                written = pipeline.WritePdf(file->Device(), &error);
            } else if (out.kind == OutputKind::Poster) {
                written = pipeline.WritePoster(file->Device(), &error);
            } else if (out.kind == OutputKind::Screenshot) {
                const QPixmap picture = window->grab();
                written = !picture.isNull() && picture.save(&file->Device(), "PNG");
                if (!written) {
                    error = QStringLiteral("the picture could not be made");
                }
            } else {
                bool opened = false;
                written = SavePreviewPicture(*window, file->Device(), &opened);
                if (!opened) {
                    ReportNoPrinter("there is no print preview to save");
                    error = QStringLiteral("the print preview did not open");
                } else if (!written) {
                    error = QStringLiteral("the picture could not be made");
                }
            }
            written = written && file->Finish(&error);
        }
        if (!written) {
            ReportError(QStringLiteral("cannot write %1 to \"%2\": %3")
                            .arg(out.what, DisplayName(out.fileName), error));
            failed = true;
        }
        staged.push_back(std::move(file));
    }

    if (options_.print && !failed) {
        bool printed = false;
        if (window) {
            printed = window->PrintBtnClick();
        } else {
            try {
                printed = pipeline.Print();
            } catch (const std::exception& e) {
                ReportError(QString::fromUtf8(e.what()));
            }
        }
        if (!printed) {
            ReportNoPrinter("nothing was printed");
            failed = true;
        }
    }
    failed = failed || (window && !window->Failures().isEmpty());

    bool notFound = false;
    if (options_.find && !failed) {
        const QStringList found = FindReport(pipeline.Chart(), *options_.find);
        for (const QString& line : found) {
            std::fprintf(stdout, "%s\n", line.toUtf8().constData());
        }
        std::fflush(stdout);
        notFound = found.isEmpty();
    }

    if (failed) {
        if (!staged.empty()) {
            ReportError(QStringLiteral("the run failed, so no file was replaced or created"));
        }
    } else {
        for (size_t i = 0; i < staged.size(); ++i) {
            QString error;
            if (!staged[i]->Commit(&error)) {
                ReportError(QStringLiteral("cannot write %1 to \"%2\": %3")
                                .arg(outputs[i].what, DisplayName(outputs[i].fileName), error));
                failed = true;
            }
        }
    }

    if (chart) {
        LeaveStandingAtExit(std::move(chart));
    }
    if (window && keepWindow) {
        staged.clear();
        const int status = QApplication::exec();
        return status != 0 ? status : (failed || !window->Failures().isEmpty() ? kExitFailure : 0);
    }
    if (failed) {
        return kExitFailure;
    }
    return notFound ? kExitNotFound : 0;
}

} // namespace velorin
