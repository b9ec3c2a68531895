#pragma once

#include "demo/org_source.h"

#include <QString>

class QIODevice;
class TOrgChart;
class TPageControl;

// The page settings the demo starts with: 2 rows of 4 pages, the chart
// beginning in the second column, outlines shown, a white background.
void ApplyDemoPageSettings(TPageControl& pages);

// The steps from the organisation tables to a finished chart and its
// outputs, the same for the window and for runs without one: open the
// tables, load (with a level limit), zoom, then write the layout or the
// pages, or print them. The chart and the source are not owned; the chart
// may be one a window shows.
class ChartPipeline {
public:
    ChartPipeline(OrgSource& source, TOrgChart& chart);

    OrgSource& Source() { return source_; }
    TOrgChart& Chart() { return chart_; }

    // Opens the tables. Throws DataError.
    void Open();
    // Rebuilds the chart from levels 1..levelLimit (-1: all), as
    // OrgSource::Load does; the warnings of the load also go to standard
    // error. Throws what the load throws, after `outcome` is filled.
    void Load(int levelLimit, LoadOutcome& outcome);
    // Zooms the chart to `percent` and fits the page grid to it.
    void Zoom(int percent);

    // The laid-out chart as JSON, or every page as one PDF page, into
    // `device`; false with `error` set when it cannot be written.
    bool WriteLayout(QIODevice& device, QString* error);
    bool WritePdf(QIODevice& device, QString* error);
    // Prints every page as one job; false when nothing was printed (no
    // printer: the chart says so).
    bool Print();

private:
    OrgSource& source_;
    TOrgChart& chart_;
};
