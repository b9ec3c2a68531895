/*
 * Turns a chosen paper, its margins and the assembly aids into the pixel metrics a chart is laid
 * out against. The setters only store values and check nothing, so HasPrintableArea has to be
 * asked before MetricsFor is relied on. Both work from EffectiveMargins, so the check and the
 * layout agree on the margins in force.
 */
#include <velorin/chart/page_setup.h>

#include <QMarginsF>
#include <QPageSize>
#include <QRectF>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace velorin {

namespace {

constexpr double kDefaultMarginMm = 10.0;

struct NamedPaper {
    const char* name;
    QPageSize::PageSizeId id;
};

constexpr std::array kPapers = {
    NamedPaper{"A4", QPageSize::A4},           NamedPaper{"A3", QPageSize::A3},
    NamedPaper{"A2", QPageSize::A2},           NamedPaper{"A1", QPageSize::A1},
    NamedPaper{"A0", QPageSize::A0},           NamedPaper{"A5", QPageSize::A5},
    NamedPaper{"Letter", QPageSize::Letter},   NamedPaper{"Legal", QPageSize::Legal},
    NamedPaper{"Tabloid", QPageSize::Tabloid},
};

// Millimetres to device pixels at `dpi`, to the nearest pixel.
int Pixels(double mm, int dpi) {
    // Rounding happens per length: 10 mm at 600 dpi is 236.2, giving 236.
    return static_cast<int>(std::lround(mm / 25.4 * dpi));
}

} // namespace

PageSetup::PageSetup()
    : layout_(QPageSize(QPageSize::A4), QPageLayout::Landscape,
              QMarginsF(kDefaultMarginMm, kDefaultMarginMm, kDefaultMarginMm, kDefaultMarginMm),
              QPageLayout::Millimeter) {
    // The margins are ours, not a printer's: any that leave paper are allowed.
    layout_.setMode(QPageLayout::FullPageMode);
}

QString PageSetup::PaperName() const {
    for (const NamedPaper& paper : kPapers) {
        if (paper.id == Paper()) {
            return QLatin1String(paper.name);
        }
    }
    // A size outside the table, such as a custom one, goes by the name Qt gives it.
    return layout_.pageSize().name();
}

double PageSetup::MarginMm() const {
    const QMarginsF m = layout_.margins(QPageLayout::Millimeter);
    return std::min({m.left(), m.top(), m.right(), m.bottom()});
}

void PageSetup::SetPaper(QPageSize::PageSizeId paper) {
    layout_.setPageSize(QPageSize(paper));
}

void PageSetup::SetOrientation(QPageLayout::Orientation orientation) {
    layout_.setOrientation(orientation);
}

void PageSetup::SetMarginsMm(double mm) {
    // setMargins reads its numbers in the layout's current unit, and a layout handed to the
    // constructor may use inches or points, so the unit is set first. The mode is set again for
    // the same reason.
    layout_.setUnits(QPageLayout::Millimeter);
    layout_.setMode(QPageLayout::FullPageMode);
    layout_.setMargins(QMarginsF(mm, mm, mm, mm));
}

QMarginsF PageSetup::EffectiveMargins() const {
    QMarginsF m = layout_.margins(QPageLayout::Millimeter);
    // Labels raise only margins below the minimum: 3 mm counts as 5, 10 mm stays 10. The stored
    // layout is untouched, so switching labels off restores the chosen margins.
    if (labels_) {
        m = QMarginsF(std::max(m.left(), kLabelMarginMm), std::max(m.top(), kLabelMarginMm),
                      std::max(m.right(), kLabelMarginMm), std::max(m.bottom(), kLabelMarginMm));
    }
    return m;
}

bool PageSetup::HasPrintableArea() const {
    const QMarginsF m = EffectiveMargins();
    const QSizeF paper = layout_.fullRect(QPageLayout::Millimeter).size();
    // The overlap is taken on both sides of the sheet. On A4 landscape, 210 mm high with 10 mm
    // margins, it must stay below 95 mm.
    const double strips = 2 * overlapMm_;
    return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 && overlapMm_ >= 0 &&
           m.left() + m.right() + strips < paper.width() &&
           m.top() + m.bottom() + strips < paper.height();
}

QStringList PageSetup::PaperNames() {
    QStringList names;
    for (const NamedPaper& paper : kPapers) {
        names << QLatin1String(paper.name);
    }
    return names;
}

std::optional<QPageSize::PageSizeId> PageSetup::PaperByName(const QString& name) {
    for (const NamedPaper& paper : kPapers) {
        if (name.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0) {
            return paper.id;
        }
    }
    return std::nullopt;
}

PageMetrics PageSetup::MetricsFor(const PageMetrics& printer) const {
    // Starting from a copy carries the resolutions, font resolution and scales over unchanged.
    PageMetrics m = printer;
    const QSizeF paper = layout_.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = EffectiveMargins();
    m.paperWidth = Pixels(paper.width(), printer.printerDpiX);
    m.paperHeight = Pixels(paper.height(), printer.printerDpiY);
    m.overlapX = Pixels(overlapMm_, printer.printerDpiX);
    m.overlapY = Pixels(overlapMm_, printer.printerDpiY);
    // The own area of a sheet lies inside the margins and the strips.
    m.paperLeft = Pixels(margins.left(), printer.printerDpiX) + m.overlapX;
    m.paperTop = Pixels(margins.top(), printer.printerDpiY) + m.overlapY;
    // paperLeft already holds the left margin and one strip, so only the right strip and margin
    // remain to subtract. A4 landscape at 600 dpi with 10 mm margins and no overlap gives 7016 -
    // 236 - 236 = 6544. The lower bound of 1 keeps the page from becoming empty or negative when
    // the margins use up the paper.
    m.printerPageWidth = std::max(1, m.paperWidth - m.paperLeft - m.overlapX -
                                         Pixels(margins.right(), printer.printerDpiX));
    m.printerPageHeight = std::max(1, m.paperHeight - m.paperTop - m.overlapY -
                                          Pixels(margins.bottom(), printer.printerDpiY));
    m.sheetLabels = labels_;
    m.cutMarks = cutMarks_;
    // Both divide by the horizontal scale, as element positions do on paper.
    m.pageWidthPx =
        std::max(1, static_cast<int>(std::nearbyint(m.printerPageWidth / m.printerScaleX)));
    m.pageHeightPx =
        std::max(1, static_cast<int>(std::nearbyint(m.printerPageHeight / m.printerScaleX)));
    return m;
}

} // namespace velorin
