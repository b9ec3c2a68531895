#pragma once

#include <velorin/chart/page_metrics.h>
#include <velorin/chart/page_setup.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace velorin {

class DisplayList;
class OverviewSheet;

enum TPrinterOrientation { poPortrait = 0, poLandscape = 1 };

// Where the chart learns about paper: page geometry of the current printer
// (read afresh at every query, with fixed fallbacks when no printer is
// installed, or when the print server does not answer in time), the store of
// rendered page pictures, and printing them.
//
// Units: PrinterPageWidth/Height are printer device pixels of the printable
// area; PageWidthPx/Height are screen pixels at 100 % zoom; the scales are
// printer pixels per screen pixel.
// While one of these lives, the list of installed printers is asked of the
// print server once and reused: with a print server each such question is a
// round trip of milliseconds, and one chart operation (a build, a zoom,
// rendering the pages) asks it thousands of times. Holds nest; the list is
// asked afresh by the first query after the outermost one ends. Main thread
// only, like all printing.
class PrinterListHold {
public:
    PrinterListHold();
    ~PrinterListHold();
    PrinterListHold(const PrinterListHold&) = delete;
    PrinterListHold& operator=(const PrinterListHold&) = delete;
};

class TPreviewPrinter {
public:
    TPreviewPrinter(); // switches the current printer to landscape
    ~TPreviewPrinter();
    TPreviewPrinter(const TPreviewPrinter&) = delete;
    TPreviewPrinter& operator=(const TPreviewPrinter&) = delete;

    // Installed printers as the platform lists them; none when the print
    // server does not answer in time.
    static bool PrinterInstalled();
    static QStringList PrinterNames();
    // Index of the selected printer among the installed ones; -1 for none.
    int SelectedIndex() const;
    // The current printer; null when no printer is installed.
    QPrinter* PrinterHandle() const;
    // The printer a print dialog sets up; null when the print server could
    // not be asked for one.
    QPrinter* SetupPrinter() const { return printer_.get(); }

    // Everything a chart operation needs to know about paper, read from the
    // current printer in one go.
    PageMetrics Metrics() const;

    int PrinterPageWidth() const;  // fallback 6758
    int PrinterPageHeight() const; // fallback 4732
    int PrinterDpiX() const;       // fallback 600
    int PrinterDpiY() const;       // fallback 600
    double PrinterScaleX() const;  // fallback 6.2
    double PrinterScaleY() const;  // fallback 6.2
    int PageWidthPx() const;       // round-half-even(PrinterPageWidth / PrinterScaleX); 1090
    int PageHeightPx() const;      // round-half-even(PrinterPageHeight / PrinterScaleX); 763

    // Fixed ratios that PrinterScaleX and PrinterScaleY report instead of the
    // printer's (or the fallback), for checking print geometry at printer
    // resolutions the machine has no printer for. 0 gives the ratio back to
    // the printer. Nothing in the product sets them.
    void SetScaleOverride(double x, double y) {
        scaleOverrideX_ = x;
        scaleOverrideY_ = y;
    }

    // Paper chosen by the user: while set, the page metrics are those of
    // this paper inside its margins (at the printer's resolution, or the
    // no-printer one), and printing uses the whole sheet with these margins.
    // Unset, the printer's own printable area is the page.
    void SetPageSetup(std::optional<PageSetup> setup);
    const std::optional<PageSetup>& ChosenPageSetup() const { return pageSetup_; }
    // With a page setup and a selected printer whose queue does not list the
    // chosen paper: a sentence that says so; empty otherwise.
    QString PaperNotOffered() const;

    TPrinterOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPrinterOrientation orientation);
    QString Title;

    // Page store: refers to page pictures owned by the chart.
    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Throws std::out_of_range outside 0 .. PageCount()-1.
    const DisplayList& PageAt(int index) const;
    // `marks`: what goes in the margins of the page's sheet of paper (a
    // picture of the whole paper), or null.
    int AddPage(const DisplayList* picture, const DisplayList* marks = nullptr);
    const DisplayList* MarksAt(int index) const;
    void ClearPages();

    // The overview sheet of the wall, when asked for: printed and shown
    // before the chart's sheets and not one of them (PageCount, the page
    // indices and the sheet numbers count the chart's sheets alone). The
    // wish stays; the sheet itself goes with the pages (ClearPages).
    void SetOverviewWanted(bool on) { overviewWanted_ = on; }
    bool OverviewWanted() const { return overviewWanted_; }
    void SetOverview(std::unique_ptr<const OverviewSheet> sheet);
    const OverviewSheet* Overview() const { return overview_.get(); }

    // The pages a print job takes, as indices into the store: the sheets of
    // the page range the print dialog was left with (sheet numbers from 1;
    // numbers past the last sheet name none), else `chosen` when given,
    // else every page.
    std::vector<int> PagesToPrint(const std::vector<int>* chosen = nullptr) const;

    // Prints pages first..last (0-based, inclusive) as one job, after the
    // overview sheet when there is one, each page
    // picture at the corner of the printable area at its own size; false when
    // no printer is selected. A range outside the store throws
    // std::out_of_range before any job starts; a job that cannot be started,
    // continued or finished, and a job the print server refuses or fails
    // (a queue not accepting jobs, an aborted job), throws std::runtime_error
    // with the server's reason. The wait cursor shows
    // meanwhile and is restored in every case.
    bool PrintRange(int first, int last);
    bool PrintAll();
    // The same for the pages of the given indices, in the order given.
    bool PrintPages(const std::vector<int>& indices);

private:
    std::vector<const DisplayList*> pages_;
    std::vector<const DisplayList*> marks_;
    TPrinterOrientation orientation_ = poLandscape;
    std::unique_ptr<QPrinter> printer_;
    double scaleOverrideX_ = 0.0;
    double scaleOverrideY_ = 0.0;
    std::optional<PageSetup> pageSetup_;
    bool overviewWanted_ = false;
    std::unique_ptr<const OverviewSheet> overview_;
};

} // namespace velorin
