#include "demo/velorin_demo_fm.h"

#include "demo/chart_pipeline.h"
#include "demo/data_error.h"
#include "demo/db_table.h"
#include "demo/demo_database.h"
#include "demo/org_source.h"
#include "demo/shaded_strip.h"
#include "demo/tool_icons.h"
#include <velorin/print/preview_printer.h>
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/page_setup_dialog.h>

#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace velorin {

namespace {

const char* const kPageLineHide = "Page line Hide";
const char* const kPageLineShow = "Page line Show";

// The busy cursor for the lifetime of the object, restored however the scope
// is left.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QFont ArialFont(bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setBold(bold);
    return font;
}

QTableView* MakeGrid(QWidget* parent, QAbstractItemModel* model, const QString& name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setShowGrid(true);
    grid->setTabKeyNavigation(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setVisible(true);
    grid->verticalHeader()->setVisible(true); // the row indicator
    grid->verticalHeader()->setDefaultSectionSize(18);
    return grid;
}

} // namespace

TVelorinDemoFm::TVelorinDemoFm(const QString& databasePath, bool designing, QWidget* parent)
    : TVelorinDemoFm(QFile::encodeName(databasePath), designing, parent) {}

TVelorinDemoFm::TVelorinDemoFm(const QByteArray& databaseFileName, bool designing, QWidget* parent)
    : QMainWindow(parent), databasePath_(QFile::decodeName(databaseFileName)),
      source_(std::make_unique<OrgSource>(databaseFileName)) {
    designing_ = designing;
    setObjectName(QStringLiteral("VelorinDemoFm"));
    setWindowTitle(QStringLiteral("Velorin Demo"));
    setFont(ArialFont(false));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    move(100, 170);
    resize(1000, 660);

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    CreateToolBar(client);
    column->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Horizontal, client);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: silver; }"));
    CreateDataPanel(Splitter1);
    OrgControl1 = new TOrgControl(Splitter1, designing);
    pipeline_ = std::make_unique<ChartPipeline>(*source_, OrgControl1->Chart(),
                                                OrgControl1->PrinterModel());
    OrgControl1->setObjectName(QStringLiteral("OrgControl1"));
    OrgControl1->setMinimumWidth(30);
    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(OrgControl1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({248, 1000 - 248 - 5});
    column->addWidget(Splitter1, 1);
    setCentralWidget(client);
    // The window sets no minimum size of its own: the user may make it as
    // small as wanted, and the controls keep their places.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);

    StatusText = new QLabel(this);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    statusBar()->addWidget(StatusText, 1);
    statusBar()->setSizeGripEnabled(false);

    ApplyStoredPageSettings();

    OrgTable().OnDataChange = [this] { DataSource1DataChange(); };
    connect(&OrgTable(), &DbTable::ViewRowChanged, this,
            [this](int row) { SelectGridRow(DBGrid1, row); });
    connect(&PersonTable(), &DbTable::ViewRowChanged, this,
            [this](int row) { SelectGridRow(DBGrid2, row); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!syncingGrid_ && current.isValid()) {
                    Guarded([&] { OrgTable().MoveTo(current.row()); });
                }
            });
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!syncingGrid_ && current.isValid()) {
                    Guarded([&] { PersonTable().MoveTo(current.row()); });
                }
            });
}

TVelorinDemoFm::~TVelorinDemoFm() {
    // The grids outlive the tables' models by a moment; detach them first.
    DBGrid1->setModel(nullptr);
    DBGrid2->setModel(nullptr);
}

void TVelorinDemoFm::CreateToolBar(QWidget* parent) {
    Panel1 = new QWidget(parent);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(31);
    Panel1->installEventFilter(this);

    Image1 = new ShadedStrip(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(-3, 0, 994, 30);

    PrintPreviewBtn = new QToolButton(Panel1);
    PrintPreviewBtn->setObjectName(QStringLiteral("PrintPreviewBtn"));
    PrintPreviewBtn->setAutoRaise(true);
    PrintPreviewBtn->setIcon(ToolIcons::PrintPreview());
    PrintPreviewBtn->setIconSize(QSize(16, 16));
    PrintPreviewBtn->setToolTip(QStringLiteral("Print preview"));
    PrintPreviewBtn->setGeometry(3, 2, 26, 26);
    connect(PrintPreviewBtn, &QToolButton::clicked, this, [this] { PrintPreviewBtnClick(); });

    PrintBtn = new QToolButton(Panel1);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setAutoRaise(true);
    PrintBtn->setIcon(ToolIcons::Printer());
    PrintBtn->setIconSize(QSize(16, 16));
    PrintBtn->setToolTip(QStringLiteral("Print"));
    PrintBtn->setGeometry(31, 2, 26, 26);
    connect(PrintBtn, &QToolButton::clicked, this, [this] { PrintBtnClick(); });

    Label4 = new QLabel(QStringLiteral("Level"), Panel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->move(72, 7);
    Label4->adjustSize();

    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setFont(ArialFont(true));
    ComboBox2->addItem(QStringLiteral("All levels"));
    for (int i = 1; i <= 6; ++i) {
        ComboBox2->addItem(QStringLiteral("%1 levels").arg(i));
    }
    ComboBox2->setCurrentIndex(0);
    ComboBox2->setGeometry(105, 3, 84, 22);
    // activated: a choice by the user, also of the item already shown.
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });

    Label3 = new QLabel(QStringLiteral("Auto Width Page"), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(203, 7);
    Label3->adjustSize();

    ZomComboBox = new QComboBox(Panel1);
    ZomComboBox->setObjectName(QStringLiteral("ZomComboBox"));
    ZomComboBox->setFont(ArialFont(true));
    for (const int percent : {20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200}) {
        ZomComboBox->addItem(QStringLiteral("%1%").arg(percent));
    }
    ZomComboBox->setCurrentIndex(8);
    ZomComboBox->setGeometry(297, 3, 79, 22);
    connect(ZomComboBox, &QComboBox::activated, this, [this] { ZomComboBoxChange(); });

    PageLineShowBtn = new QToolButton(Panel1);
    PageLineShowBtn->setObjectName(QStringLiteral("PageLineShowBtn"));
    PageLineShowBtn->setAutoRaise(true);
    PageLineShowBtn->setText(QString::fromLatin1(kPageLineHide));
    PageLineShowBtn->setGeometry(389, 3, 97, 26);
    connect(PageLineShowBtn, &QToolButton::clicked, this, [this] { PageLineShowBtnClick(); });

    PageSetupBtn = new QToolButton(Panel1);
    PageSetupBtn->setObjectName(QStringLiteral("PageSetupBtn"));
    PageSetupBtn->setAutoRaise(true);
    PageSetupBtn->setText(QStringLiteral("Page Setup"));
    PageSetupBtn->setGeometry(490, 3, 80, 26);
    connect(PageSetupBtn, &QToolButton::clicked, this, [this] { PageSetupBtnClick(); });

    FitBtn = new QToolButton(Panel1);
    FitBtn->setObjectName(QStringLiteral("FitBtn"));
    FitBtn->setAutoRaise(true);
    FitBtn->setText(QStringLiteral("Fit to Sheets"));
    FitBtn->setGeometry(572, 3, 90, 26);
    connect(FitBtn, &QToolButton::clicked, this, [this] { FitBtnClick(); });
}

void TVelorinDemoFm::PageSetupBtnClick() {
    PageSetupDialog dialog(this);
    dialog.SetSetup(pipeline_->Printer().ChosenPageSetup());
    if (dialog.exec() == QDialog::Accepted) {
        ApplyPageSetup(dialog.Setup());
    }
}

void TVelorinDemoFm::ApplyPageSetup(const std::optional<PageSetup>& setup) {
    pipeline_->Printer().SetPageSetup(setup);
    if (!designing_) {
        QSettings settings;
        SavePageSetup(settings, setup);
    }
    // The zoom in force, laid out on the new paper.
    ZomComboBoxChange();
}

void TVelorinDemoFm::FitBtnClick() {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("Fit to Sheets"),
                                               QStringLiteral("Columns x rows of sheets:"),
                                               QLineEdit::Normal, QStringLiteral("4x3"), &ok);
    if (!ok) {
        return;
    }
    const QStringList parts = text.trimmed().toLower().split(QLatin1Char('x'));
    const int columns = parts.size() == 2 ? parts[0].toInt() : 0;
    const int rows = parts.size() == 2 ? parts[1].toInt() : 0;
    if (columns < 1 || rows < 1) {
        messages::Show(
            messages::Kind::Information,
            QStringLiteral("\"%1\" is not columns x rows of sheets, such as 4x3.").arg(text));
        return;
    }
    FitToSheets(columns, rows);
}

std::optional<int> TVelorinDemoFm::FitToSheets(int columns, int rows) {
    std::optional<int> zoom;
    Guarded([&] {
        const WaitCursor wait;
        zoom = pipeline_->FitToSheets(columns, rows);
    });
    if (!zoom) {
        messages::Show(messages::Kind::Information,
                       QStringLiteral("The chart does not fit on %1 x %2 sheets even at 10 %.")
                           .arg(columns)
                           .arg(rows));
        return zoom;
    }
    // The chooser shows the fitted zoom (an item of its own when it offers
    // no such percentage).
    const QString item = QStringLiteral("%1%").arg(*zoom);
    if (ZomComboBox->findText(item) < 0) {
        ZomComboBox->addItem(item);
    }
    ZomComboBox->setCurrentIndex(ZomComboBox->findText(item));
    return zoom;
}

void TVelorinDemoFm::CreateDataPanel(QWidget* parent) {
    Panel2 = new QWidget(parent);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumWidth(30);
    Panel2->installEventFilter(this);

    Image2 = new ShadedStrip(Panel2);
    Image2->setObjectName(QStringLiteral("Image2"));

    Label1 = new QLabel(QStringLiteral("Data"), Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(10, 8);
    Label1->adjustSize();

    DBGrid1 = MakeGrid(Panel2, OrgTable().ViewModel(), QStringLiteral("DBGrid1"));
    DBGrid2 = MakeGrid(Panel2, PersonTable().ViewModel(), QStringLiteral("DBGrid2"));
    Label1->raise();
}

bool TVelorinDemoFm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // Anchored children: the strips follow the width; the organisation
        // grid grows with the panel while the person grid keeps its height
        // at the bottom.
        if (watched == Panel1) {
            Image1->setGeometry(-3, 0, Panel1->width() + 2, 30);
        } else if (watched == Panel2) {
            const int w = Panel2->width();
            const int h = Panel2->height();
            Image2->setGeometry(1, 0, w - 4, 30);
            DBGrid1->setGeometry(1, 31, w - 4, std::max(0, h - 31 - 273));
            DBGrid2->setGeometry(1, h - 269, w - 4, 267);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TVelorinDemoFm::ApplyStoredPageSettings() {
    ApplyDemoPageSettings(OrgControl1->PageControl());
}

DbTable& TVelorinDemoFm::OrgTable() {
    return source_->OrgTable();
}
DbTable& TVelorinDemoFm::PersonTable() {
    return source_->PersonTable();
}
QSqlQueryModel* TVelorinDemoFm::DataSource1() const {
    return source_->OrgTable().ViewModel();
}
QSqlQueryModel* TVelorinDemoFm::DataSource2() const {
    return source_->PersonTable().ViewModel();
}

void TVelorinDemoFm::ReportFailure(const QString& text) {
    failures_ << text;
    StatusText->setText(text);
    StatusText->setToolTip(text);
    messages::Show(messages::Kind::Error, text);
}

template <typename F> bool TVelorinDemoFm::Guarded(F&& action) {
    try {
        action();
        return true;
    } catch (const DataError& e) {
        ReportFailure(e.Message());
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(e.what()));
    }
    return false;
}

void TVelorinDemoFm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!formShown_) {
        FormShow();
    }
}

void TVelorinDemoFm::FormShow() {
    if (formShown_) {
        return;
    }
    formShown_ = true;
    if (!designing_ && !pipeline_->Printer().ChosenPageSetup()) {
        // The paper chosen in an earlier run, unless the command line chose one.
        QSettings settings;
        pipeline_->Printer().SetPageSetup(LoadPageSetup(settings));
    }
    Guarded([this] {
        pipeline_->Open();
        LoadChart(-1);
        OrgTable().First();
    });
}

void TVelorinDemoFm::LoadChart(int levelLimit) {
    const WaitCursor wait;
    LoadOutcome outcome;
    const auto show = [&] {
        loadedUnits_ = outcome.units;
        warnings_ = outcome.warnings;
        ShowLoadResult(loadedUnits_);
    };
    try {
        pipeline_->Load(levelLimit, outcome);
    } catch (...) {
        show();
        throw;
    }
    show();
}

void TVelorinDemoFm::ShowLoadResult(int units) {
    QString text;
    if (warnings_.isEmpty()) {
        text = QStringLiteral("%1 units from %2").arg(units).arg(source_->Database().QuotedPath());
    } else {
        text =
            QStringLiteral("%1 units, %2 %3: %4")
                .arg(units)
                .arg(warnings_.size())
                .arg(warnings_.size() == 1 ? QStringLiteral("warning") : QStringLiteral("warnings"))
                .arg(warnings_.first());
    }
    StatusText->setText(text);
    StatusText->setToolTip(warnings_.join(QLatin1Char('\n')));
}

void TVelorinDemoFm::ComboBox2Change() {
    const int index = ComboBox2->currentIndex();
    Guarded([&] { LoadChart(index <= 0 ? -1 : index); });
}

void TVelorinDemoFm::DataSource1DataChange() {
    const QString personId = OrgTable().FieldAsString(QStringLiteral("Person_ID"));
    PersonTable().SetRange({personId}, {personId});
}

void TVelorinDemoFm::ZomComboBoxChange() {
    Guarded([this] {
        const WaitCursor wait;
        QString text = ZomComboBox->currentText();
        text.remove(QLatin1Char('%'));
        bool ok = false;
        const int percent = text.toInt(&ok);
        if (!ok) {
            throw std::invalid_argument("the zoom chooser holds no percentage");
        }
        pipeline_->Zoom(percent);
    });
}

void TVelorinDemoFm::PageLineShowBtnClick() {
    TPageControl& pages = OrgControl1->PageControl();
    pages.SetPageOutLine(!pages.PageOutLine());
    PageLineShowBtn->setText(
        QString::fromLatin1(pages.PageOutLine() ? kPageLineHide : kPageLineShow));
}

bool TVelorinDemoFm::PrintBtnClick() {
    bool printed = false;
    Guarded([&] { printed = pipeline_->Print(); });
    return printed;
}

bool TVelorinDemoFm::PrintPreviewBtnClick() {
    bool shown = false;
    Guarded([&] { shown = OrgControl1->ShowPreview(); });
    return shown;
}

void TVelorinDemoFm::ChooseLevels(int levels) {
    ComboBox2->setCurrentIndex(levels);
    ComboBox2Change();
}

void TVelorinDemoFm::ChooseZoom(int percent) {
    const int index = ZomComboBox->findText(QStringLiteral("%1%").arg(percent));
    if (index >= 0) {
        ZomComboBox->setCurrentIndex(index);
        ZomComboBoxChange();
    }
}

void TVelorinDemoFm::SelectGridRow(QTableView* grid, int row) {
    syncingGrid_ = true;
    QAbstractItemModel* model = grid->model();
    if (model && row >= 0 && row < model->rowCount()) {
        const QModelIndex index = model->index(row, std::max(0, grid->currentIndex().column()));
        grid->setCurrentIndex(index);
        grid->scrollTo(index);
    } else {
        grid->clearSelection();
        grid->setCurrentIndex(QModelIndex());
    }
    syncingGrid_ = false;
}

} // namespace velorin
