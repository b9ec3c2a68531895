#pragma once

#include <velorin/platform/color.h>

namespace velorin {

class TOrgChart;

// The page settings of a chart: the grid of page columns and rows, the page
// at which the chart's grid origin lies, whether page outlines are shown and
// the background colour. Changing the grid size or the outline switch makes
// the chart scroll back to (0, 0) and lay out its page area again.
class TPageControl {
public:
    TPageControl() = default;
    TPageControl(const TPageControl&) = delete;
    TPageControl& operator=(const TPageControl&) = delete;

    int RowPages() const { return rowPages_; }
    int ColPages() const { return colPages_; }
    int BeginRowPage() const { return beginRowPage_; }
    int BeginColPage() const { return beginColPage_; }
    bool PageOutLine() const { return pageOutLine_; }
    TColor BackgroundColor() const { return backgroundColor_; }

    void SetRowPages(int n);
    void SetColPages(int n);
    void SetPageOutLine(bool on);
    void SetBeginRowPage(int n) { beginRowPage_ = n; } // stored only
    void SetBeginColPage(int n) { beginColPage_ = n; } // stored only
    void SetBackgroundColor(TColor c);

    // Copies RowPages, ColPages, BeginRowPage, BeginColPage and PageOutLine
    // straight into the fields: no refresh, background colour kept.
    void Assign(const TPageControl& source);

    // Sets the grid size without any refresh (the chart's construction).
    void SetGridDirect(int rows, int cols) {
        rowPages_ = rows;
        colPages_ = cols;
    }

    TOrgChart* OrgControl = nullptr; // the chart whose page area the setters refresh; not owned

private:
    int rowPages_ = 0;
    int colPages_ = 0;
    int beginRowPage_ = 0;
    int beginColPage_ = 0;
    bool pageOutLine_ = false;
    TColor backgroundColor_ = clWhite;
};

} // namespace velorin
