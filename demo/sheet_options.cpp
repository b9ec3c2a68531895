/*
 * Turns command-line options about paper and sheets into settings and applies them to a chart.
 * TakeSheetOption checks one option at a time and stores it in a SheetOptions, from which Setup
 * derives a PageSetup. CheckSheetOptions judges that setup as a whole, so it belongs after the
 * last option has been taken. ApplySheetOptions then passes the remaining choices to a
 * ChartPipeline. Success is an empty optional from the Take and Apply functions, but an empty
 * string from CheckSheetOptions.
 */
#include "demo/sheet_options.h"

#include "demo/chart_pipeline.h"
#include <velorin/chart/org_chart.h>
#include <velorin/chart/page_fit.h>

#include <QRegularExpression>

#include <cstdio>

namespace velorin {

const char* const kSheetOptionsUsage =
    "  --paper NAME          print on this paper instead of the printer's page:\n"
    "                        A4, A3, A2, A1, A0, A5, Letter, Legal or Tabloid\n"
    "  --orientation portrait|landscape\n"
    "                        the paper's orientation (default landscape)\n"
    "  --margins MM          margins on all four sides of the paper, millimetres\n"
    "                        (default 10); any of these three options lays the\n"
    "                        chart out on that paper (A4 unless --paper says)\n"
    "  --pages LIST          export or print only these sheets: labels such as B3\n"
    "                        (row letter, column number) and page numbers or\n"
    "                        ranges such as 4-6, separated by commas\n"
    "  --fit-pages CxR       choose the largest zoom from 200 % down to 10 % at\n"
    "                        which the chart takes at most C columns and R rows of\n"
    "                        sheets (for example 4x3); not with --zoom\n"
    "  --page-labels         put each sheet's label (B3: row letter, column number)\n"
    "                        and its neighbours' in the margins (at least 5 mm)\n"
    "  --cut-marks           mark the corners of each sheet's own area in the margins\n"
    "  --overlap MM          each sheet repeats a strip of MM millimetres of its\n"
    "                        neighbours, marked in the margins, for gluing\n"
    "  --keep-boxes-whole    cut no box at a sheet's edge: rows of sheets end in\n"
    "                        space opened between rows of boxes, and each sheet\n"
    "                        ends between boxes, so sheets may be narrower\n"
    "  --overview            begin the PDF, the print job and the preview with a\n"
    "                        sheet of the whole chart, scaled down, with every\n"
    "                        sheet outlined and labelled on it (not numbered)\n"
    "  --branch CODE         chart only the unit CODE and everything under it\n"
    "  --poster-pdf FILE     write the whole chart at its zoom as one PDF page of\n"
    "                        the chart's own size (at most 200 inches a side)\n";

// An empty result means that no option about the page itself was given; branch, pages, fit,
// overview and whole boxes do not count. One option is enough for a full setup, with PageSetup's
// defaults for the rest. Presence is what counts for the optional values, so --overlap 0 also
// yields a setup.
std::optional<PageSetup> SheetOptions::Setup() const {
    if (!paper && !orientation && !marginsMm && !pageLabels && !cutMarks && !overlapMm) {
        return std::nullopt;
    }
    PageSetup setup;
    if (paper) {
        setup.SetPaper(*paper);
    }
    if (orientation) {
        setup.SetOrientation(*orientation);
    }
    if (marginsMm) {
        setup.SetMarginsMm(*marginsMm);
    }
    setup.SetSheetLabels(pageLabels);
    setup.SetCutMarks(cutMarks);
    setup.SetOverlapMm(overlapMm.value_or(0.0));
    return setup;
}

// Keep this list in step with TakeSheetOption: a name found only here would pass there without an
// error and without effect. The usage text also describes --poster-pdf, for which the answer here
// is false.
bool IsSheetOption(const QByteArray& name) {
    return name == "paper" || name == "orientation" || name == "margins" || name == "pages" ||
           name == "fit-pages" || name == "page-labels" || name == "cut-marks" ||
           name == "overlap" || name == "branch" || name == "overview" ||
           name == "keep-boxes-whole";
}

// Returns a message when the value is refused and nothing when it is taken. Options that are plain
// switches ignore `value`, and a repeated option overwrites the earlier one.
std::optional<QString> TakeSheetOption(const QByteArray& name, const QString& value,
                                       SheetOptions& options) {
    if (name == "paper") {
        // The result is stored before it is tested, so an unknown name also clears a paper chosen
        // earlier.
        options.paper = PageSetup::PaperByName(value);
        if (!options.paper) {
            return QStringLiteral("--paper takes %1, not \"%2\"")
                .arg(PageSetup::PaperNames().join(QStringLiteral(", ")), value);
        }
    } else if (name == "orientation") {
        if (value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0) {
            options.orientation = QPageLayout::Portrait;
        } else if (value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0) {
            options.orientation = QPageLayout::Landscape;
        } else {
            return QStringLiteral("--orientation takes portrait or landscape, not \"%1\"")
                .arg(value);
        }
    } else if (name == "margins") {
        bool ok = false;
        const double mm = value.toDouble(&ok);
        if (!ok || !(mm >= 0) || mm > 1000) {
            return QStringLiteral("--margins takes millimetres from 0 to 1000, not \"%1\"")
                .arg(value);
        }
        options.marginsMm = mm;
    } else if (name == "page-labels") {
        options.pageLabels = true;
    } else if (name == "cut-marks") {
        options.cutMarks = true;
    } else if (name == "overlap") {
        bool ok = false;
        const double mm = value.toDouble(&ok);
        // The same range test as for --margins. Whether overlap and margins together leave room
        // depends on the paper, which CheckSheetOptions looks at.
        if (!ok || !(mm >= 0) || mm > 1000) {
            return QStringLiteral("--overlap takes millimetres from 0 to 1000, not \"%1\"")
                .arg(value);
        }
        options.overlapMm = mm;
    } else if (name == "overview") {
        options.overview = true;
    } else if (name == "keep-boxes-whole") {
        options.keepBoxesWhole = true;
    } else if (name == "branch") {
        // Only emptiness can be judged here; ApplySheetOptions reports a code that the chart's
        // source did not find.
        if (value.isEmpty()) {
            return QStringLiteral("--branch needs the code of a unit");
        }
        options.branch = value;
    } else if (name == "pages") {
        // The list is kept as text because labels and page numbers have meaning only once the
        // chart is divided into sheets; ChooseSheets reads it then.
        if (value.trimmed().isEmpty()) {
            return QStringLiteral("--pages needs a list of sheets, such as B3,C1 or 4-6");
        }
        options.pages = value;
    } else if (name == "fit-pages") {
        // At most four digits a side keeps toInt within range. "4x3" gives 4 columns and 3 rows;
        // "12345x2" does not match and counts as 0, and "0x3" matches but is refused by the test
        // below.
        static const QRegularExpression form(QStringLiteral("^(\\d{1,4})[xX](\\d{1,4})$"));
        const QRegularExpressionMatch match = form.match(value);
        const int columns = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int rows = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (columns < 1 || rows < 1) {
            return QStringLiteral("--fit-pages takes columns x rows of sheets, such as 4x3, "
                                  "not \"%1\"")
                .arg(value);
        }
        // Width holds the columns and height the rows; ApplySheetOptions reads them back that way.
        options.fit = QSize(columns, rows);
    }
    return std::nullopt;
}

// Without a page setup there is nothing to check, and the result is empty.
QString CheckSheetOptions(const SheetOptions& options) {
    const std::optional<PageSetup> setup = options.Setup();
    if (setup && !setup->HasPrintableArea()) {
        // Collects the given options that take room from the sheet, so that the message names
        // them. One gives "--margins 150 leaves no room", two give "--margins 150 with --overlap
        // 20 leave no room".
        QStringList given;
        if (options.marginsMm) {
            given << QStringLiteral("--margins %1").arg(*options.marginsMm);
        }
        if (options.overlapMm) {
            given << QStringLiteral("--overlap %1").arg(*options.overlapMm);
        }
        if (options.pageLabels) {
            given << QStringLiteral("--page-labels (margins of at least 5 mm)");
        }
        return QStringLiteral("%1 leave%2 no room for the chart on %3 paper")
            .arg(given.join(QStringLiteral(" with ")),
                 given.size() == 1 ? QStringLiteral("s") : QString(), setup->PaperName());
    }
    return QString();
}

} // namespace velorin

namespace velorin {

// The order matters: whole boxes are requested before the fit, which searches with that setting,
// and sheets are chosen last, from the final grid. The first problem ends the run, and steps
// already carried out stay in effect.
std::optional<QString> ApplySheetOptions(const SheetOptions& options, ChartPipeline& pipeline) {
    // The branch is not applied here; this only asks whether the pipeline's source found it.
    if (!options.branch.isEmpty() && !pipeline.Source().BranchFound()) {
        return QStringLiteral("--branch: there is no unit \"%1\"").arg(options.branch);
    }
    if (options.overview) {
        // Unasked, the window keeps what it remembered.
        pipeline.SetOverview(true);
    }
    if (options.keepBoxesWhole) {
        // A fit looks for a zoom at which the boxes can be kept whole.
        const QString problem = pipeline.KeepBoxesWhole(true);
        // Without a fit no other zoom will be tried, so the problem is final.
        if (!problem.isEmpty() && !options.fit) {
            return QStringLiteral("--keep-boxes-whole: %1").arg(problem);
        }
    }
    if (options.fit) {
        const int columns = options.fit->width();
        const int rows = options.fit->height();
        const std::optional<int> zoom = pipeline.FitToSheets(columns, rows);
        if (!zoom) {
            // Each arg call fills both places of its number, and the lone % at the end stays as it
            // is. For 4x3 the text names "4x3" first and "4 x 3 sheets" later.
            return QStringLiteral("--fit-pages %1x%2: the chart does not fit on %1 x %2 sheets "
                                  "even at %3 %")
                .arg(columns)
                .arg(rows)
                .arg(kFitZoomSmallest);
        }
        // Read after the fit, so the line reports the sheets really used, which may be fewer than
        // the limits asked for.
        const TPageControl& grid = pipeline.Chart().PageControl();
        std::printf("velorin-demo: zoom %d %% fits the chart on %d x %d sheets\n", *zoom,
                    grid.ColPages(), grid.RowPages());
        // Output to a pipe or file is buffered, so without the flush the line could appear much
        // later.
        std::fflush(stdout);
    }
    if (!options.pages.isEmpty()) {
        QString error;
        // `error` gets the reason from ChooseSheets, and the message puts the user's own list in
        // front of it.
        if (!pipeline.ChooseSheets(options.pages, &error)) {
            return QStringLiteral("--pages %1: %2").arg(options.pages, error);
        }
    }
    return std::nullopt;
}

} // namespace velorin
