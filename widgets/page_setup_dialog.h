#pragma once

#include <velorin/chart/page_setup.h>

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSettings;

namespace velorin {

// The window's own page setup: paper, orientation, margins and the assembly
// aids, on any paper whatever the print queue lists, and with no printer
// at all. "The printer's page" gives the paper back to the printer. Whether
// an overview sheet leads the sheets is asked here too, on any paper; it is
// not part of the page setup, so its box is read and set on its own.
class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(QWidget* parent = nullptr);

    // Shows `setup` (none: the printer's page).
    void SetSetup(const std::optional<PageSetup>& setup);
    // What the dialog shows; none for the printer's page.
    std::optional<PageSetup> Setup() const;
    // False while the margins and the strip leave no paper (OK is then off).
    bool Usable() const;

    QCheckBox* PrinterPage = nullptr;
    QComboBox* Paper = nullptr;
    QComboBox* Orientation = nullptr;
    QDoubleSpinBox* Margins = nullptr; // millimetres, all four sides
    QCheckBox* Labels = nullptr;
    QCheckBox* CutMarks = nullptr;
    QDoubleSpinBox* Overlap = nullptr; // millimetres
    QCheckBox* OverviewSheet = nullptr;

private:
    void Refresh();
};

// The page setup kept between runs under the group "PageSetup" of
// `settings`; none when nothing (or the printer's page) was kept, or what
// was kept is no paper we know.
std::optional<PageSetup> LoadPageSetup(QSettings& settings);
void SavePageSetup(QSettings& settings, const std::optional<PageSetup>& setup);

} // namespace velorin
