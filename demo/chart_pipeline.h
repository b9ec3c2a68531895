#pragma once

#include "demo/org_source.h"

#include <QString>

#include <optional>
#include <vector>

class QIODevice;

namespace velorin {

class TOrgChart;
class TPageControl;
class TPreviewPrinter;

// The page settings the demo starts with: 2 rows of 4 pages, the chart
// beginning in the second column, outlines shown, a white background.
void ApplyDemoPageSettings(TPageControl& pages);

// The steps from the organisation tables to a finished chart and its
// outputs, the same for the window and for runs without one: open the
// tables, load (with a level limit), zoom, then write the layout or the
// pages, or print them. The chart, the printer model whose page metrics it
// lays out against and the source are not owned; the chart and the printer
// model may be those of a window's chart control.
class ChartPipeline {
public:
    ChartPipeline(OrgSource& source, TOrgChart& chart, TPreviewPrinter& printer);

    OrgSource& Source() { return source_; }
    TOrgChart& Chart() { return chart_; }
    TPreviewPrinter& Printer() { return printer_; }

    // Opens the tables. Throws DataError.
    void Open();
    // Rebuilds the chart from levels 1..levelLimit (-1: all), as
    // OrgSource::Load does; the warnings of the load also go to standard
    // error. Throws what the load throws, after `outcome` is filled.
    void Load(int levelLimit, LoadOutcome& outcome);
    // Zooms the chart to `percent` and fits the page grid to it.
    void Zoom(int percent);

    // Whether no box is cut by a sheet's edge (see TOrgChart::SetKeepBoxesWhole);
    // the chart is arranged again. Why the boxes cannot be kept whole at this
    // zoom and paper, naming the box, or empty when they are (or not asked).
    QString KeepBoxesWhole(bool on);

    // Zooms the chart to the largest zoom at which it takes at most
    // `columns` x `rows` sheets and answers it; nothing when none fits (the
    // zoom is then as it was).
    std::optional<int> FitToSheets(int columns, int rows);
    // From now on only the sheets a list names (see SelectSheets) are
    // written and printed; false with `error` set when the list names
    // sheets the chart does not have.
    bool ChooseSheets(const QString& list, QString* error);
    // Whether the PDF, the print job and the preview begin with an overview
    // sheet of the whole wall.
    void SetOverview(bool on);

    // The laid-out chart as JSON, or every page as one PDF page, into
    // `device`; false with `error` set when it cannot be written.
    bool WriteLayout(QIODevice& device, QString* error);
    bool WritePdf(QIODevice& device, QString* error);
    // The whole chart as one PDF page; a poster scaled down to the largest
    // size viewers take says so on standard error.
    bool WritePoster(QIODevice& device, QString* error);
    // Prints every page (or the chosen sheets, or the print dialog's page
    // range) as one job; false when nothing was printed (no printer: the
    // no-printer message says so). A queue that does not offer the chosen
    // paper is told of, and the pages go to it all the same.
    bool Print();

private:
    OrgSource& source_;
    TOrgChart& chart_;
    TPreviewPrinter& printer_;
    std::optional<std::vector<int>> chosenSheets_;
};

} // namespace velorin
