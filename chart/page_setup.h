#pragma once

#include <velorin/chart/page_metrics.h>

#include <QPageLayout>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace velorin {

// Paper chosen by the user instead of taking the printer's own page: paper
// size, orientation and margins. The chart is laid out on the area inside
// the margins, and every sheet (printed or PDF) is the whole paper with the
// chart drawn at the margins' corner.
class PageSetup {
public:
    // A4 landscape with 10 mm margins.
    PageSetup();
    explicit PageSetup(const QPageLayout& layout) : layout_(layout) {}

    const QPageLayout& Layout() const { return layout_; }
    QPageSize::PageSizeId Paper() const { return layout_.pageSize().id(); }
    QString PaperName() const;
    QPageLayout::Orientation Orientation() const { return layout_.orientation(); }
    // The smallest of the four margins, millimetres.
    double MarginMm() const;

    void SetPaper(QPageSize::PageSizeId paper);
    void SetOrientation(QPageLayout::Orientation orientation);
    // Sets all four margins; the caller checks HasPrintableArea afterwards.
    void SetMarginsMm(double mm);

    // Assembly aids: each sheet's label and its neighbours' in the margin
    // (which is then at least kLabelMarginMm), cut marks at the corners of
    // each sheet's own area, and a strip of `mm` repeated from each
    // neighbour for gluing.
    static constexpr double kLabelMarginMm = 5.0;
    void SetSheetLabels(bool on) { labels_ = on; }
    void SetCutMarks(bool on) { cutMarks_ = on; }
    void SetOverlapMm(double mm) { overlapMm_ = mm; }
    bool SheetLabels() const { return labels_; }
    bool CutMarks() const { return cutMarks_; }
    double OverlapMm() const { return overlapMm_; }

    // True when the margins and the overlap leave some paper inside them.
    bool HasPrintableArea() const;

    // The papers offered by name, in the order a chooser lists them.
    static QStringList PaperNames();
    // The paper of a name from PaperNames (letter case ignored).
    static std::optional<QPageSize::PageSizeId> PaperByName(const QString& name);

    // The page metrics of this paper for a printer of the given resolution
    // and scales (taken from `printer`): the printable area is the paper
    // inside the margins, and the paper fields describe the whole sheet.
    PageMetrics MetricsFor(const PageMetrics& printer) const;

    bool operator==(const PageSetup& other) const {
        return layout_.isEquivalentTo(other.layout_) && labels_ == other.labels_ &&
               cutMarks_ == other.cutMarks_ && overlapMm_ == other.overlapMm_;
    }

private:
    // The margins in force: at least kLabelMarginMm with labels.
    QMarginsF EffectiveMargins() const;

    QPageLayout layout_;
    bool labels_ = false;
    bool cutMarks_ = false;
    double overlapMm_ = 0.0;
};

} // namespace velorin
