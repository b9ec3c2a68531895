/*
 * Lets the user edit an optional page setup and keeps it between runs. SetSetup fills the
 * controls, a change in those that make up the setup runs Refresh, and Setup reads them back, so
 * the controls are the dialog's only state. An empty optional stands for the printer's page
 * throughout: a ticked box in the dialog, no stored keys in the settings. LoadPageSetup and
 * SavePageSetup do not touch the dialog; the caller carries the value between them.
 */
#include <velorin/widgets/page_setup_dialog.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace velorin {

namespace {

QDoubleSpinBox* MillimetreBox(QWidget* parent, double max) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0.0, max);
    // One decimal place also rounds what is put in: a margin of 12.34 is shown, and read back, as
    // 12.3.
    box->setDecimals(1);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

} // namespace

PageSetupDialog::PageSetupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(QStringLiteral("Page Setup"));
    PrinterPage = new QCheckBox(QStringLiteral("The printer's page"), this);
    Paper = new QComboBox(this);
    Paper->addItems(PageSetup::PaperNames());
    Orientation = new QComboBox(this);
    Orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    Margins = MillimetreBox(this, 500.0);
    Labels = new QCheckBox(QStringLiteral("Sheet labels in the margins"), this);
    CutMarks = new QCheckBox(QStringLiteral("Cut marks"), this);
    Overlap = MillimetreBox(this, 500.0);
    OverviewSheet = new QCheckBox(QStringLiteral("An overview sheet first"), this);

    auto* form = new QFormLayout;
    form->addRow(PrinterPage);
    form->addRow(QStringLiteral("Paper"), Paper);
    form->addRow(QStringLiteral("Orientation"), Orientation);
    form->addRow(QStringLiteral("Margins"), Margins);
    form->addRow(Labels);
    form->addRow(CutMarks);
    form->addRow(QStringLiteral("Glue strip"), Overlap);
    form->addRow(OverviewSheet);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);

    // OverviewSheet is not connected, as it has no part in Setup and so cannot change whether OK
    // is allowed.
    for (QCheckBox* box : {PrinterPage, Labels, CutMarks}) {
        connect(box, &QCheckBox::toggled, this, [this] { Refresh(); });
    }
    for (QComboBox* box : {Paper, Orientation}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    }
    for (QDoubleSpinBox* box : {Margins, Overlap}) {
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { Refresh(); });
    }
    // Comes last because it ends in Refresh, which looks for the button box and reads the controls
    // made above.
    SetSetup(std::nullopt);
}

void PageSetupDialog::SetSetup(const std::optional<PageSetup>& setup) {
    // With no setup the disabled controls hold the defaults, which are what the user starts from
    // on unticking the printer's page.
    const PageSetup shown = setup.value_or(PageSetup());
    PrinterPage->setChecked(!setup);
    // An unknown paper name gives index -1, raised to 0, so the first paper is shown rather than a
    // blank box.
    Paper->setCurrentIndex(
        std::max(0, static_cast<int>(PageSetup::PaperNames().indexOf(shown.PaperName()))));
    Orientation->setCurrentIndex(shown.Orientation() == QPageLayout::Portrait ? 0 : 1);
    Margins->setValue(shown.MarginMm());
    Labels->setChecked(shown.SheetLabels());
    CutMarks->setChecked(shown.CutMarks());
    Overlap->setValue(shown.OverlapMm());
    // The setters above run Refresh only for values that change; this call covers a setup equal to
    // what is shown already.
    Refresh();
}

std::optional<PageSetup> PageSetupDialog::Setup() const {
    if (PrinterPage->isChecked()) {
        return std::nullopt;
    }
    PageSetup setup;
    // A name that matches no paper leaves the default paper of a new PageSetup.
    if (const auto paper = PageSetup::PaperByName(Paper->currentText())) {
        setup.SetPaper(*paper);
    }
    setup.SetOrientation(Orientation->currentIndex() == 0 ? QPageLayout::Portrait
                                                          : QPageLayout::Landscape);
    setup.SetMarginsMm(Margins->value());
    setup.SetSheetLabels(Labels->isChecked());
    setup.SetCutMarks(CutMarks->isChecked());
    setup.SetOverlapMm(Overlap->value());
    return setup;
}

bool PageSetupDialog::Usable() const {
    const std::optional<PageSetup> setup = Setup();
    return !setup || setup->HasPrintableArea();
}

void PageSetupDialog::Refresh() {
    const bool own = !PrinterPage->isChecked();
    // OverviewSheet is left out and stays enabled, since it applies to the printer's page too.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Paper, Orientation, Margins, Labels, CutMarks, Overlap}) {
        w->setEnabled(own);
    }
    if (auto* box = findChild<QDialogButtonBox*>()) {
        box->button(QDialogButtonBox::Ok)->setEnabled(Usable());
    }
}

std::optional<PageSetup> LoadPageSetup(QSettings& settings) {
    settings.beginGroup(QStringLiteral("PageSetup"));
    std::optional<PageSetup> setup;
    // The paper key decides: without a known name the other keys are not read and the result is
    // none.
    const auto paper = PageSetup::PaperByName(settings.value(QStringLiteral("paper")).toString());
    if (paper) {
        setup.emplace();
        setup->SetPaper(*paper);
        // Anything but "portrait", a missing key included, reads as landscape.
        setup->SetOrientation(settings.value(QStringLiteral("orientation")).toString() ==
                                      QLatin1String("portrait")
                                  ? QPageLayout::Portrait
                                  : QPageLayout::Landscape);
        setup->SetMarginsMm(settings.value(QStringLiteral("margins"), 10.0).toDouble());
        setup->SetSheetLabels(settings.value(QStringLiteral("labels"), false).toBool());
        setup->SetCutMarks(settings.value(QStringLiteral("cutMarks"), false).toBool());
        setup->SetOverlapMm(settings.value(QStringLiteral("overlap"), 0.0).toDouble());
        // Stored values may not fit together, so they pass the same test that governs the OK
        // button.
        if (!setup->HasPrintableArea()) {
            setup.reset();
        }
    }
    settings.endGroup();
    return setup;
}

void SavePageSetup(QSettings& settings, const std::optional<PageSetup>& setup) {
    settings.beginGroup(QStringLiteral("PageSetup"));
    // Clears the whole group, so that saving the printer's page leaves no paper name behind for
    // LoadPageSetup to find.
    settings.remove(QString());
    if (setup) {
        settings.setValue(QStringLiteral("paper"), setup->PaperName());
        settings.setValue(QStringLiteral("orientation"),
                          setup->Orientation() == QPageLayout::Portrait
                              ? QStringLiteral("portrait")
                              : QStringLiteral("landscape"));
        settings.setValue(QStringLiteral("margins"), setup->MarginMm());
        settings.setValue(QStringLiteral("labels"), setup->SheetLabels());
        settings.setValue(QStringLiteral("cutMarks"), setup->CutMarks());
        settings.setValue(QStringLiteral("overlap"), setup->OverlapMm());
    }
    settings.endGroup();
}

} // namespace velorin
