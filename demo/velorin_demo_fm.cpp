/*
 * Runs the main window: data grids on the left, the chart on the right, and a tool bar to open,
 * search, zoom and print. Loading goes through pipeline_, which is made for one source and must be
 * replaced along with source_. Selection runs both ways between the organisation grid and the
 * chart, and syncingGrid_ and selectingFromGrid_ stop a change from coming back to where it began.
 * Failures of guarded actions end in Guarded(), which reports them. The first load is made by
 * FormShow(), unless OpenSource() has been there before.
 */
#include "demo/velorin_demo_fm.h"

#include "demo/chart_pipeline.h"
#include "demo/data_error.h"
#include "demo/db_table.h"
#include "demo/demo_database.h"
#include "demo/org_source.h"
#include "demo/server_copy.h"
#include "demo/shaded_strip.h"
#include "demo/tool_icons.h"
#include <velorin/chart/box_navigation.h>
#include <velorin/chart/box_search.h>
#include <velorin/chart/org_base.h>
#include <velorin/print/preview_printer.h>
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/page_setup_dialog.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace velorin {

namespace {

// The button names what the next click does, so it reads "Hide" while the page lines are showing.
const char* const kPageLineHide = "Page line Hide";
const char* const kPageLineShow = "Page line Show";
// The settings key of the Keep Boxes Whole command.
const char* const kKeepWholeKey = "sheets/keepBoxesWhole";
// The list under the search field shows this many matches at most; Enter
// and F3 still go through all of them.
constexpr int kListedMatches = 100;

// One match as the list shows it: the unit's name, its person and its code
// (the loader's first and fifth lines).
QString MatchLabel(const TOrgBase& box) {
    const TOrgItemList& lines = box.DataInfo().ContentInfo().Items;
    // A box may have fewer lines than the loader's full set, so each line is asked for only when
    // it exists. Without a person the label is just the name and the code.
    const QString name = lines.LineCount() > 0 ? lines.LineText(0).trimmed() : QString();
    const QString person = lines.LineCount() > 4 ? lines.LineText(4).trimmed() : QString();
    QString label = name;
    if (!person.isEmpty()) {
        label += QStringLiteral(" \u00b7 ") + person;
    }
    return label + QStringLiteral("  (%1)").arg(box.DataInfo().GetCode());
}

// The busy cursor for the lifetime of the object, restored however the scope
// is left.
class WaitCursor {
public:
    // Qt stacks override cursors, so these objects may be nested: each takes back only the one it
    // set.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QFont ArialFont(bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setBold(bold);
    return font;
}

// Makes a read-only grid that selects one whole row at a time. `model` may be null: the window's
// grids start empty and get their models in ConnectTables().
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

// The two short constructors only turn a path into bytes and bytes into a source and its spec; the
// third one builds the window.
TVelorinDemoFm::TVelorinDemoFm(const QString& databasePath, bool designing, QWidget* parent)
    : TVelorinDemoFm(QFile::encodeName(databasePath), designing, parent) {}

TVelorinDemoFm::TVelorinDemoFm(const QByteArray& databaseFileName, bool designing, QWidget* parent)
    : TVelorinDemoFm(std::make_unique<OrgSource>(databaseFileName),
                     SourceSpec::Database(databaseFileName), designing, parent) {}

// databasePath_ reads `spec` and spec_ moves from it. Members are initialised in the order of
// their declaration, so databasePath_ has to be declared before spec_.
TVelorinDemoFm::TVelorinDemoFm(std::unique_ptr<OrgSource> source, SourceSpec spec, bool designing,
                               QWidget* parent)
    : QMainWindow(parent),
      databasePath_(QFile::decodeName(spec.IsCsv() ? spec.csvUnits : spec.database)),
      spec_(std::move(spec)), source_(std::move(source)) {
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

    // Also makes the search field, the zoom chooser and the menu actions, which the rest of this
    // constructor and the handlers connected in it use.
    CreateToolBar(client);
    column->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Horizontal, client);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: silver; }"));
    CreateDataPanel(Splitter1);
    OrgControl1 = new TOrgControl(Splitter1, designing);
    // Needs the chart and the printer model, so it comes after OrgControl1 has been made.
    pipeline_ = std::make_unique<ChartPipeline>(*source_, OrgControl1->Chart(),
                                                OrgControl1->PrinterModel());
    OrgControl1->setObjectName(QStringLiteral("OrgControl1"));
    OrgControl1->setMinimumWidth(30);
    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(OrgControl1);
    // When the window grows, the added width goes to the chart and the data panel keeps its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // 248 for the data, 5 for the handle and the remaining 747 for the chart make up the window's
    // width of 1000.
    Splitter1->setSizes({248, 1000 - 248 - 5});
    // Tab from the search field goes on to the chart, to walk the boxes.
    QWidget::setTabOrder(FindEdit, OrgControl1);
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

    // The chart control stays for the window's life; the tables change with
    // the source, so only their connections are made again.
    connect(OrgControl1, &TOrgControl::SelectionChanged, this,
            [this](TOrgBase* box) { ChartSelectionChanged(box); });
    // matches_ holds plain pointers to boxes, so the search is run again for a rebuilt chart and
    // the pointers from before it are dropped.
    connect(OrgControl1, &TOrgControl::ChartRebuilt, this, [this] { UpdateMatches(); });
    // setCurrentIndex() does not emit `activated`, so showing the new zoom here does not start
    // another zoom. A percentage the chooser does not offer leaves it as it is.
    connect(OrgControl1, &TOrgControl::ZoomChanged, this, [this](int percent) {
        const int index = ZomComboBox->findText(QStringLiteral("%1%").arg(percent));
        if (index >= 0) {
            ZomComboBox->setCurrentIndex(index);
        }
    });
    ConnectTables();
}

TVelorinDemoFm::~TVelorinDemoFm() {
    // The grids outlive the tables' models by a moment; detach them first.
    DBGrid1->setModel(nullptr);
    DBGrid2->setModel(nullptr);
}

// Ties the tables of the present source to the grids; it has to run again whenever source_ is
// replaced. The models are set before the selection models are connected, because setModel() gives
// each grid a new selection model.
void TVelorinDemoFm::ConnectTables() {
    for (auto [grid, model] : {std::pair{DBGrid1, OrgTable().ViewModel()},
                               std::pair{DBGrid2, PersonTable().ViewModel()}}) {
        // A grid makes a new selection model for a new model; the old one
        // is the grid's to drop.
        QItemSelectionModel* old = grid->selectionModel();
        grid->setModel(model);
        if (old && old != grid->selectionModel()) {
            old->deleteLater();
        }
    }
    // Keeps the person grid on the person of the current organisation row.
    OrgTable().OnDataChange = [this] { DataSource1DataChange(); };
    // From table to grid: the row a table reports is selected in its grid. SelectGridRow() raises
    // syncingGrid_ meanwhile, so the handlers below do not send the same row back to the table.
    connect(&OrgTable(), &DbTable::ViewRowChanged, this,
            [this](int row) { SelectGridRow(DBGrid1, row); });
    connect(&PersonTable(), &DbTable::ViewRowChanged, this,
            [this](int row) { SelectGridRow(DBGrid2, row); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!syncingGrid_ && current.isValid()) {
                    // The chart follows only when the table could move; otherwise the code read
                    // next would belong to another row.
                    if (Guarded([&] { OrgTable().MoveTo(current.row()); })) {
                        OrgRowChosen();
                    }
                }
            });
    connect(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!syncingGrid_ && current.isValid()) {
                    Guarded([&] { PersonTable().MoveTo(current.row()); });
                }
            });
}

// Builds and opens the new source before touching the old one, so a source that cannot be opened
// leaves the window as it was. Returns true only when the chart could be loaded too.
bool TVelorinDemoFm::OpenSource(const SourceSpec& spec, bool remember) {
    std::unique_ptr<OrgSource> source;
    const bool opened = Guarded([&] {
        const WaitCursor wait;
        source = MakeOrgSource(spec);
        source->Open();
    });
    if (!opened) {
        return false;
    }
    // The grids let go of the old tables before they go.
    DBGrid1->setModel(nullptr);
    DBGrid2->setModel(nullptr);
    // The new pipeline takes the place of the old one while the old source still exists. Moving
    // the unique_ptr on the next line does not move the OrgSource itself, so the reference given
    // here stays good.
    pipeline_ =
        std::make_unique<ChartPipeline>(*source, OrgControl1->Chart(), OrgControl1->PrinterModel());
    source_ = std::move(source);
    // ReloadSource() passes spec_ itself, so this may be an assignment of spec_ to itself, which
    // changes nothing.
    spec_ = spec;
    databasePath_ = QFile::decodeName(spec.IsCsv() ? spec.csvUnits : spec.database);
    ConnectTables();
    // With a source already loaded, showing the window for the first time must not load another
    // one.
    formShown_ = true;
    if (remember) {
        QSettings settings;
        spec_.Save(settings);
    }
    const int index = ComboBox2->currentIndex();
    return Guarded([&] {
        // The chooser's first item, "All levels", has index 0 and becomes -1, meaning no limit, as
        // does an empty choice (-1). Item 3, "3 levels", passes 3.
        LoadChart(index <= 0 ? -1 : index);
        OrgTable().First();
    });
}

// Makes the source anew from its spec, so files are opened and read again. The settings are left
// alone.
bool TVelorinDemoFm::ReloadSource() {
    return OpenSource(spec_, false);
}

void TVelorinDemoFm::OpenDatabaseDialog() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open a database"), QString(),
        QStringLiteral("SQLite databases (*.db *.sqlite *.sqlite3);;All files (*)"));
    // The dialog returns an empty name when it is cancelled.
    if (!file.isEmpty()) {
        OpenSource(SourceSpec::Database(QFile::encodeName(file)));
    }
}

void TVelorinDemoFm::OpenCsvDialog() {
    const QString filter = QStringLiteral("CSV files (*.csv *.txt *.tsv);;All files (*)");
    const QString units = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open the units CSV file"), QString(), filter);
    if (units.isEmpty()) {
        return;
    }
    // Cancelled: the units only, every box without a person.
    const QString persons = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open the persons CSV file (Cancel for none)"),
        QFileInfo(units).path(), filter);
    SourceSpec spec;
    spec.csvUnits = QFile::encodeName(units);
    // After Cancel this stays empty. IsCsv() looks only at csvUnits, so the spec is a CSV source
    // all the same.
    spec.csvPersons = QFile::encodeName(persons);
    OpenSource(spec);
}

void TVelorinDemoFm::OpenServerDialog() {
    bool ok = false;
    // Offers the present URL for editing when the source is a server, and an empty field when it
    // is a file.
    const QString url = QInputDialog::getText(
        this, QStringLiteral("Open a server"),
        QStringLiteral("postgresql://USER@HOST:PORT/DBNAME[?schema=NAME&sslmode=MODE]\n"
                       "(the password comes from PGPASSWORD or ~/.pgpass)"),
        QLineEdit::Normal, spec_.IsServer() ? QString::fromUtf8(spec_.database) : QString(), &ok);
    if (!ok || url.trimmed().isEmpty()) {
        return;
    }
    // UTF-8, not the encoding of file names, because the URL is read back with fromUtf8().
    const QByteArray name = url.trimmed().toUtf8();
    // Has to be caught here: a name that is not a server URL would be opened by MakeOrgSource() as
    // a SQLite file.
    if (!IsServerUrl(name)) {
        ReportFailure(QStringLiteral("a server URL begins with postgresql://"));
        return;
    }
    OpenSource(SourceSpec::Database(name));
}

// Places the controls at fixed pixel positions, without a layout. When the panel is resized,
// eventFilter() stretches only the strip behind them, so a new control has to find free room among
// the numbers given here.
void TVelorinDemoFm::CreateToolBar(QWidget* parent) {
    Panel1 = new QWidget(parent);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(31);
    Panel1->installEventFilter(this);

    // Made before the other children so that it lies behind them: Qt puts later siblings on top.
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
    // Index 8 is the ninth item of the list above, 100 %.
    ZomComboBox->setCurrentIndex(8);
    ZomComboBox->setGeometry(297, 3, 79, 22);
    connect(ZomComboBox, &QComboBox::activated, this, [this] { ZomComboBoxChange(); });

    PageLineShowBtn = new QToolButton(Panel1);
    PageLineShowBtn->setObjectName(QStringLiteral("PageLineShowBtn"));
    PageLineShowBtn->setAutoRaise(true);
    PageLineShowBtn->setText(QString::fromLatin1(kPageLineHide));
    PageLineShowBtn->setGeometry(389, 3, 97, 26);
    connect(PageLineShowBtn, &QToolButton::clicked, this, [this] { PageLineShowBtnClick(); });

    OpenBtn = new QToolButton(Panel1);
    OpenBtn->setObjectName(QStringLiteral("OpenBtn"));
    OpenBtn->setAutoRaise(true);
    OpenBtn->setText(QStringLiteral("Open"));
    OpenBtn->setToolTip(QStringLiteral("Open a database file, a CSV file or a server"));
    OpenBtn->setPopupMode(QToolButton::InstantPopup);
    auto* openMenu = new QMenu(OpenBtn);
    openMenu->addAction(QStringLiteral("Database file..."), this, [this] { OpenDatabaseDialog(); });
    openMenu->addAction(QStringLiteral("CSV file..."), this, [this] { OpenCsvDialog(); });
    openMenu->addAction(QStringLiteral("Server URL..."), this, [this] { OpenServerDialog(); });
    OpenBtn->setMenu(openMenu);
    OpenBtn->setGeometry(494, 3, 56, 26);

    ReloadBtn = new QToolButton(Panel1);
    ReloadBtn->setObjectName(QStringLiteral("ReloadBtn"));
    ReloadBtn->setAutoRaise(true);
    ReloadBtn->setText(QStringLiteral("Reload"));
    ReloadBtn->setToolTip(QStringLiteral("Read the current source again"));
    ReloadBtn->setGeometry(552, 3, 56, 26);
    connect(ReloadBtn, &QToolButton::clicked, this, [this] { ReloadSource(); });

    PageSetupBtn = new QToolButton(Panel1);
    PageSetupBtn->setObjectName(QStringLiteral("PageSetupBtn"));
    PageSetupBtn->setAutoRaise(true);
    PageSetupBtn->setText(QStringLiteral("Page Setup"));
    PageSetupBtn->setGeometry(610, 3, 80, 26);
    connect(PageSetupBtn, &QToolButton::clicked, this, [this] { PageSetupBtnClick(); });

    FitBtn = new QToolButton(Panel1);
    FitBtn->setObjectName(QStringLiteral("FitBtn"));
    FitBtn->setAutoRaise(true);
    FitBtn->setText(QStringLiteral("Fit to Sheets"));
    FitBtn->setGeometry(692, 3, 104, 26);
    // A click on the button itself opens the fit dialog; the arrow beside it opens the menu.
    FitBtn->setPopupMode(QToolButton::MenuButtonPopup);
    connect(FitBtn, &QToolButton::clicked, this, [this] { FitBtnClick(); });
    auto* sheetMenu = new QMenu(FitBtn);
    sheetMenu->addAction(QStringLiteral("Fit to Sheets..."), this, [this] { FitBtnClick(); });
    KeepWholeAct = sheetMenu->addAction(QStringLiteral("Keep Boxes Whole"));
    KeepWholeAct->setObjectName(QStringLiteral("KeepWholeAct"));
    KeepWholeAct->setCheckable(true);
    KeepWholeAct->setToolTip(
        QStringLiteral("No box is cut by a sheet's edge: sheets end between boxes"));
    // Connected to `triggered`, which setChecked() does not emit. SetKeepBoxesWhole() and
    // FormShow() can therefore set the check mark without calling this handler again.
    connect(KeepWholeAct, &QAction::triggered, this, [this](bool on) { SetKeepBoxesWhole(on); });
    sheetMenu->addSeparator();
    BranchAct = sheetMenu->addAction(QStringLiteral("Chart the Selected Branch"));
    BranchAct->setObjectName(QStringLiteral("BranchAct"));
    BranchAct->setToolTip(QStringLiteral("Only the selected unit and everything under it, for "
                                         "printing one department"));
    // Needs a selected box; ChartSelectionChanged() switches it on and off.
    BranchAct->setEnabled(false);
    connect(BranchAct, &QAction::triggered, this, [this] {
        if (const TOrgBase* box = OrgControl1->SelectedBox()) {
            ChartBranch(box->DataInfo().CodeRef());
        }
    });
    WholeOrgAct = sheetMenu->addAction(QStringLiteral("Chart the Whole Organisation"));
    WholeOrgAct->setObjectName(QStringLiteral("WholeOrgAct"));
    // Needs a branch to go back from; ShowLoadResult() switches it on after a load that was
    // limited to one.
    WholeOrgAct->setEnabled(false);
    connect(WholeOrgAct, &QAction::triggered, this, [this] { ChartBranch(QString()); });
    FitBtn->setMenu(sheetMenu);

    CreateFind(Panel1);
}

// Builds the search field, its status text and the list of matches. The list is a child of the
// window and not of the tool bar, which is only 31 pixels high and would cut it off.
void TVelorinDemoFm::CreateFind(QWidget* parent) {
    FindEdit = new QLineEdit(parent);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setPlaceholderText(QStringLiteral("Find (Ctrl+F)"));
    FindEdit->setClearButtonEnabled(true);
    FindEdit->setToolTip(QStringLiteral(
        "Find a unit by its name, code, duty or person. Enter or F3: next match; Shift+F3: "
        "previous match"));
    FindEdit->setGeometry(802, 4, 120, 22);
    FindEdit->installEventFilter(this);

    FindStatus = new QLabel(parent);
    FindStatus->setObjectName(QStringLiteral("FindStatus"));
    FindStatus->setGeometry(926, 7, 74, 16);

    // Over the chart, under the field; it never takes the focus, so typing
    // goes on in the field while it shows.
    FindList = new QListWidget(this);
    FindList->setObjectName(QStringLiteral("FindList"));
    FindList->setFocusPolicy(Qt::NoFocus);
    FindList->setSelectionMode(QAbstractItemView::SingleSelection);
    FindList->hide();

    connect(FindEdit, &QLineEdit::textChanged, this, [this] {
        // The matches come first: PlaceFindList() takes the height of the list from its rows and
        // hides it when there are none.
        UpdateMatches();
        PlaceFindList();
    });
    connect(FindEdit, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    // The list holds the first matches in the order of matches_, so a row number is also the index
    // of the match.
    connect(FindList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { GoToMatch(FindList->row(item)); });

    auto* focusFind = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(focusFind, &QShortcut::activated, this, [this] {
        FindEdit->setFocus(Qt::ShortcutFocusReason);
        FindEdit->selectAll();
        // Comes after setFocus(), since the list is shown only while the field has the focus.
        PlaceFindList();
    });
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(next, &QShortcut::activated, this, [this] { FindNext(); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this);
    connect(previous, &QShortcut::activated, this, [this] { FindPrevious(); });
}

// Searches for the field's text again and fills the list. If the selected box is among the
// matches, the search goes on from it; otherwise currentMatch_ is -1, which stands for no current
// match.
void TVelorinDemoFm::UpdateMatches() {
    const QString text = FindEdit->text();
    matches_ =
        text.trimmed().isEmpty() ? std::vector<TOrgBase*>() : OrgControl1->Finder().Find(text);
    currentMatch_ = -1;
    const auto selected = std::find(matches_.begin(), matches_.end(), OrgControl1->SelectedBox());
    if (selected != matches_.end() && OrgControl1->SelectedBox()) {
        currentMatch_ = static_cast<int>(selected - matches_.begin());
    }
    FindList->clear();
    // Of 250 matches the list shows 100, while the status text and F3 still count all 250.
    const int listed = std::min(static_cast<int>(matches_.size()), kListedMatches);
    for (int i = 0; i < listed; ++i) {
        FindList->addItem(MatchLabel(*matches_[static_cast<size_t>(i)]));
    }
    ShowFindStatus();
}

// Says how many matches there are, or which of them is current: index 2 of 7 matches reads "3 of
// 7". A blank field shows nothing, not "No match".
void TVelorinDemoFm::ShowFindStatus() {
    const int count = static_cast<int>(matches_.size());
    if (FindEdit->text().trimmed().isEmpty()) {
        FindStatus->clear();
    } else if (count == 0) {
        FindStatus->setText(QStringLiteral("No match"));
    } else if (currentMatch_ < 0) {
        FindStatus->setText(count == 1 ? QStringLiteral("1 match")
                                       : QStringLiteral("%1 matches").arg(count));
    } else {
        FindStatus->setText(QStringLiteral("%1 of %2").arg(currentMatch_ + 1).arg(count));
    }
    // A current match past the end of the list, such as index 120, has no row, so no row is
    // marked.
    if (currentMatch_ >= 0 && currentMatch_ < FindList->count()) {
        FindList->setCurrentRow(currentMatch_);
    } else {
        FindList->setCurrentRow(-1);
    }
}

// Shows the list only while the field has the focus and there is something to list; in other cases
// it hides it.
void TVelorinDemoFm::PlaceFindList() {
    if (!FindEdit->hasFocus() || FindList->count() == 0) {
        FindList->hide();
        return;
    }
    // The field lies in the tool bar and the list in the window, so the point is translated to the
    // window's coordinates.
    const QPoint below = FindEdit->mapTo(this, QPoint(0, FindEdit->height()));
    // Room for 12 rows at most; further ones are reached by scrolling.
    const int rows = std::min(FindList->count(), 12);
    const int height = rows * FindList->sizeHintForRow(0) + 2 * FindList->frameWidth();
    // Under the field, but never past the window's right edge.
    const int listWidth = 320;
    // In a window 1000 wide, a field at 802 gives the list x = 680, so that its 320 pixels end at
    // the edge. A window narrower than the list gives 0.
    FindList->setGeometry(std::max(0, std::min(below.x(), width() - listWidth)), below.y(),
                          listWidth, height);
    FindList->raise();
    FindList->show();
}

// Clicks in the list, Enter and F3 all come through here. An index outside the matches does
// nothing.
void TVelorinDemoFm::GoToMatch(int index) {
    if (index < 0 || index >= static_cast<int>(matches_.size())) {
        return;
    }
    // Set before the box is selected, so that ChartSelectionChanged(), when the selection calls
    // it, finds the same match and changes nothing.
    currentMatch_ = index;
    FindList->hide();
    OrgControl1->SelectBox(matches_[static_cast<size_t>(index)], true);
    ShowFindStatus();
}

void TVelorinDemoFm::FindNext() {
    const int count = static_cast<int>(matches_.size());
    if (count > 0) {
        // Starts at the first match when none is current, and goes from the last one back to the
        // first: with 7 matches, index 6 leads to 0.
        GoToMatch(currentMatch_ < 0 ? 0 : (currentMatch_ + 1) % count);
    }
}

void TVelorinDemoFm::FindPrevious() {
    const int count = static_cast<int>(matches_.size());
    if (count > 0) {
        // With no current match (-1) or at the first one (0), goes to the last.
        GoToMatch(currentMatch_ <= 0 ? count - 1 : currentMatch_ - 1);
    }
}

// Follows a new selection in the chart, or its end when `box` is null: the branch command, the
// search position and the organisation grid are brought into line.
void TVelorinDemoFm::ChartSelectionChanged(TOrgBase* box) {
    BranchAct->setEnabled(box != nullptr);
    const auto found = std::find(matches_.begin(), matches_.end(), box);
    // A box outside the matches leaves currentMatch_ alone, so F3 goes on from the last match
    // visited.
    if (box && found != matches_.end()) {
        currentMatch_ = static_cast<int>(found - matches_.begin());
        ShowFindStatus();
    }
    // While selectingFromGrid_ is set the row was chosen in the grid, and moving the table once
    // more would send the change round in a circle.
    if (!box || selectingFromGrid_ || !OrgTable().Active()) {
        return;
    }
    // The unit's row in the organisation grid; the person grid follows.
    Guarded([&] {
        const int row = OrgTable().FindRow(QStringLiteral("CODE"), box->DataInfo().GetCode());
        // A negative row means that no row has this code; the grids then stay where they are.
        if (row >= 0) {
            OrgTable().MoveTo(row);
        }
    });
}

// Selects the box of the organisation row the user chose. The chart need not have one, for example
// below the chosen level; `box` is then null, and that is what SelectBox() gets.
void TVelorinDemoFm::OrgRowChosen() {
    QString code;
    if (!Guarded([&] { code = OrgTable().FieldAsString(QStringLiteral("CODE")); })) {
        return;
    }
    TOrgBase* box = nullptr;
    for (TOrgBase* candidate : ChartBoxes(OrgControl1->Chart())) {
        // Boxes that are not visible are passed over even when their code is the right one.
        if (candidate->Visible() && candidate->DataInfo().CodeRef() == code) {
            box = candidate;
            break;
        }
    }
    // SelectBox() may report the selection back to ChartSelectionChanged(), which must not move
    // the table this time.
    selectingFromGrid_ = true;
    OrgControl1->SelectBox(box, true);
    selectingFromGrid_ = false;
}

void TVelorinDemoFm::PageSetupBtnClick() {
    PageSetupDialog dialog(this);
    dialog.SetSetup(pipeline_->Printer().ChosenPageSetup());
    dialog.OverviewSheet->setChecked(pipeline_->Printer().OverviewWanted());
    if (dialog.exec() == QDialog::Accepted) {
        // Set before ApplyPageSetup(), which ends by laying out the chart with the choices then in
        // force.
        pipeline_->SetOverview(dialog.OverviewSheet->isChecked());
        if (!designing_) {
            QSettings settings;
            settings.setValue(QStringLiteral("overviewSheet"), dialog.OverviewSheet->isChecked());
        }
        ApplyPageSetup(dialog.Setup());
    }
}

// Puts the paper in force, saves it and lays the chart out again. While designing, nothing is
// written to the settings.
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
    // "4x3" and "4X3" both give 4 and 3. Without exactly two parts the counts are 0, and toInt()
    // also gives 0 for what is not a number, so a single test below refuses them all.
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

// Brings the menu's check mark, the settings and the chart to the same state, so it serves callers
// other than the menu too. With `remember` false the choice is not saved.
void TVelorinDemoFm::SetKeepBoxesWhole(bool on, bool remember) {
    KeepWholeAct->setChecked(on);
    if (remember && !designing_) {
        QSettings settings;
        settings.setValue(QString::fromLatin1(kKeepWholeKey), on);
    }
    Guarded([&] {
        const WaitCursor wait;
        pipeline_->KeepBoxesWhole(on);
    });
    // Asked after the layout, because only then does the chart know whether the boxes could be
    // kept whole.
    ReportBoxesNotKept();
}

// Charts the unit with this code and what lies under it, or the whole organisation for an empty
// code. The branch is set on the source before loading, and the chosen number of levels still
// applies.
void TVelorinDemoFm::ChartBranch(const QString& code) {
    source_->SetBranch(code);
    const int index = ComboBox2->currentIndex();
    Guarded([&] { LoadChart(index <= 0 ? -1 : index); });
}

void TVelorinDemoFm::ReportBoxesNotKept() {
    const TOrgChart& chart = OrgControl1->Chart();
    // Silent when the option is off or the chart names no problem with it.
    if (chart.KeepsBoxesWhole() && !chart.KeepWholeProblem().isEmpty()) {
        messages::Show(messages::Kind::Information,
                       QStringLiteral("Boxes cannot be kept whole: %1. The sheets are the plain "
                                      "page grid until a smaller zoom or larger paper.")
                           .arg(chart.KeepWholeProblem()));
    }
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
    // A fitted zoom of 37 is added as "37%" at the end of the chooser. A later fit to 37 finds
    // that item, so it is not added twice.
    if (ZomComboBox->findText(item) < 0) {
        ZomComboBox->addItem(item);
    }
    // Only shows the zoom: no `activated` is emitted, so the fitted chart is not zoomed again.
    ZomComboBox->setCurrentIndex(ZomComboBox->findText(item));
    return zoom;
}

// Makes the data panel without a layout; the strip and the two grids get their places from
// eventFilter() when the panel is resized.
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

    DBGrid1 = MakeGrid(Panel2, nullptr, QStringLiteral("DBGrid1"));
    DBGrid2 = MakeGrid(Panel2, nullptr, QStringLiteral("DBGrid2"));
    Label1->raise();
}

// Watches the search field and the two panels. Each event is passed on to the base class, so what
// is done here is added to the usual handling and does not replace it.
bool TVelorinDemoFm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FindEdit) {
        if (event->type() == QEvent::FocusIn) {
            // The search index is made before the first keystroke needs it.
            OrgControl1->Finder();
        } else if (event->type() == QEvent::FocusOut) {
            FindList->hide();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            FindList->hide();
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Resize) {
        // Anchored children: the strips follow the width; the organisation
        // grid grows with the panel while the person grid keeps its height
        // at the bottom.
        if (watched == Panel1) {
            // Starts 3 pixels left of the panel and ends 1 short of its right edge: a width of
            // 1000 gives 1002 from -3, ending at 999.
            Image1->setGeometry(-3, 0, Panel1->width() + 2, 30);
        } else if (watched == Panel2) {
            const int w = Panel2->width();
            const int h = Panel2->height();
            Image2->setGeometry(1, 0, w - 4, 30);
            // In a panel 600 high the upper grid gets 600 - 31 - 273 = 296 and ends at 327; the
            // lower one takes 331 to 598. Below a height of 304 the upper grid shrinks to nothing
            // instead of getting a negative height.
            DBGrid1->setGeometry(1, 31, w - 4, std::max(0, h - 31 - 273));
            DBGrid2->setGeometry(1, h - 269, w - 4, 267);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TVelorinDemoFm::ApplyStoredPageSettings() {
    ApplyDemoPageSettings(OrgControl1->PageControl());
}

// The tables belong to the source and are asked for afresh at each use; a reference kept across
// OpenSource() would point into the source it replaced.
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

// Adds the failure to failures_, shows it in the status bar and its tool tip, and then in a
// message.
void TVelorinDemoFm::ReportFailure(const QString& text) {
    failures_ << text;
    StatusText->setText(text);
    StatusText->setToolTip(text);
    messages::Show(messages::Kind::Error, text);
}

// Runs `action` and returns whether it finished without an exception. Handlers called by Qt use it
// because exceptions must not pass through Qt's event loop. What the action did before it failed
// is not undone.
template <typename F> bool TVelorinDemoFm::Guarded(F&& action) {
    try {
        action();
        // DataError is caught first so that its own QString message is used; other standard
        // exceptions give their what() text. Exceptions of other types go on to the caller.
        return true;
    } catch (const DataError& e) {
        ReportFailure(e.Message());
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(e.what()));
    }
    return false;
}

// Comes with each showing of the window, also after it was hidden; formShown_ lets FormShow() work
// only once.
void TVelorinDemoFm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!formShown_) {
        FormShow();
    }
}

// Takes over the choices remembered from earlier runs and then loads the chart for the first time.
// The settings come before the load so that the first layout already follows them. While
// designing, none are read.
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
    if (!designing_ && !pipeline_->Printer().OverviewWanted()) {
        // Asked for in an earlier run, unless the command line asked for it.
        pipeline_->SetOverview(QSettings().value(QStringLiteral("overviewSheet")).toBool());
    }
    if (!designing_) {
        // Boxes kept whole in an earlier run are kept so in this one.
        const QSettings settings;
        const bool keep = settings.value(QString::fromLatin1(kKeepWholeKey), false).toBool();
        KeepWholeAct->setChecked(keep);
        // Set on the chart directly: SetKeepBoxesWhole() is meant for a chart already loaded and
        // would also report on its layout.
        OrgControl1->Chart().SetKeepBoxesWhole(keep);
    }
    Guarded([this] {
        // The source has to be open before the chart can be loaded from it; a failure here skips
        // the load and is reported.
        pipeline_->Open();
        LoadChart(-1);
        OrgTable().First();
    });
}

// Loads at most `levelLimit` levels, or all for -1, and shows the outcome. It lets exceptions
// through, so callers run it inside Guarded().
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
        // `outcome` is filled in by reference, so the units and warnings found before a failure
        // are still shown. The exception then goes on to Guarded(), whose message replaces the
        // status text.
        show();
        throw;
    }
    show();
}

// Chooses the status text in order of weight: a branch that was not found, then a plain count,
// then a count with the first warning, as in "120 units, 2 warnings: ...". The tool tip holds all
// the warnings, one to a line.
void TVelorinDemoFm::ShowLoadResult(int units) {
    const QString& branch = source_->Branch();
    WholeOrgAct->setEnabled(!branch.isEmpty());
    QString text;
    if (!branch.isEmpty() && !source_->BranchFound()) {
        text = QStringLiteral("there is no unit \"%1\" in %2; the chart is empty")
                   .arg(branch, source_->DisplayName());
    } else if (warnings_.isEmpty()) {
        text = branch.isEmpty()
                   ? QStringLiteral("%1 units from %2").arg(units).arg(source_->DisplayName())
                   : QStringLiteral("%1 units of the branch \"%2\" from %3")
                         .arg(units)
                         .arg(branch, source_->DisplayName());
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

// Called when the organisation table changes its row or data. The lower and the upper end of the
// range are the same ID, so only that person's rows remain.
void TVelorinDemoFm::DataSource1DataChange() {
    const QString personId = OrgTable().FieldAsString(QStringLiteral("Person_ID"));
    PersonTable().SetRange({personId}, {personId});
}

// Applies the percentage in the chooser: "150%" becomes 150. ApplyPageSetup() calls it with the
// choice unchanged, to lay the chart out on new paper.
void TVelorinDemoFm::ZomComboBoxChange() {
    Guarded([this] {
        const WaitCursor wait;
        QString text = ZomComboBox->currentText();
        text.remove(QLatin1Char('%'));
        bool ok = false;
        const int percent = text.toInt(&ok);
        if (!ok) {
            // Caught by Guarded() around it, so it ends as a message and the zoom stays as it was.
            throw std::invalid_argument("the zoom chooser holds no percentage");
        }
        pipeline_->Zoom(percent);
    });
    ReportBoxesNotKept();
}

void TVelorinDemoFm::PageLineShowBtnClick() {
    TPageControl& pages = OrgControl1->PageControl();
    pages.SetPageOutLine(!pages.PageOutLine());
    // Reads the state back from the control after the change, so the text follows what is really
    // in force.
    PageLineShowBtn->setText(
        QString::fromLatin1(pages.PageOutLine() ? kPageLineHide : kPageLineShow));
}

// False covers both a failure, already reported by Guarded(), and a Print() that returned false
// itself.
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

// Does in code what a choice in the level list does: 0 for all levels, 1 to 6 for that many.
// setCurrentIndex() does not emit `activated`, so the handler is called by hand.
void TVelorinDemoFm::ChooseLevels(int levels) {
    ComboBox2->setCurrentIndex(levels);
    ComboBox2Change();
}

// A percentage that is not in the chooser, such as 35 in its first list, is ignored without a
// message.
void TVelorinDemoFm::ChooseZoom(int percent) {
    const int index = ZomComboBox->findText(QStringLiteral("%1%").arg(percent));
    if (index >= 0) {
        ZomComboBox->setCurrentIndex(index);
        ZomComboBoxChange();
    }
}

// Moves a grid to the row its table reports. syncingGrid_ is up for the whole change, so the
// currentRowChanged handlers take it for the program's move and not the user's.
void TVelorinDemoFm::SelectGridRow(QTableView* grid, int row) {
    syncingGrid_ = true;
    QAbstractItemModel* model = grid->model();
    if (model && row >= 0 && row < model->rowCount()) {
        // Keeps the column the user was in. A grid without a current cell reports column -1, which
        // becomes 0.
        const QModelIndex index = model->index(row, std::max(0, grid->currentIndex().column()));
        grid->setCurrentIndex(index);
        grid->scrollTo(index);
    } else {
        // A row outside the model, as with an empty table, leaves the grid without a selection or
        // a current cell.
        grid->clearSelection();
        grid->setCurrentIndex(QModelIndex());
    }
    syncingGrid_ = false;
}

} // namespace velorin
