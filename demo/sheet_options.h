#pragma once

#include <velorin/chart/page_setup.h>

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace velorin {

// The command line's choices about sheets of paper: the paper itself, which
// sheets to print, and a fit of the chart to a number of sheets.
struct SheetOptions {
    std::optional<QPageSize::PageSizeId> paper;
    std::optional<QPageLayout::Orientation> orientation;
    std::optional<double> marginsMm;
    QString pages;            // empty: every sheet
    std::optional<QSize> fit; // columns x rows
    bool pageLabels = false;
    bool cutMarks = false;
    std::optional<double> overlapMm;
    QString branch; // empty: the whole organisation
    bool overview = false;
    bool keepBoxesWhole = false;

    // The paper to use when any of paper, orientation or margins was given:
    // the rest come from the defaults (A4, landscape, 10 mm).
    std::optional<PageSetup> Setup() const;
};

// Whether `name` (without the leading dashes) is one of the sheet options.
bool IsSheetOption(const QByteArray& name);

// Takes the value of a sheet option; the mistake to report, naming the
// value, when it cannot be used.
std::optional<QString> TakeSheetOption(const QByteArray& name, const QString& value,
                                       SheetOptions& options);

// The mistakes only the options together show (margins that leave no
// paper); empty when there are none.
QString CheckSheetOptions(const SheetOptions& options);

class ChartPipeline;

// Applies the fit and the choice of sheets to a loaded chart; the mistake
// to report (exit status 2), naming the value, when the chart cannot meet
// them. A fit says on standard output which zoom it chose.
std::optional<QString> ApplySheetOptions(const SheetOptions& options, ChartPipeline& pipeline);

// The lines of --help for the sheet options.
extern const char* const kSheetOptionsUsage;

} // namespace velorin
