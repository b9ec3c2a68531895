#pragma once

#include "demo/source_spec.h"
#include <velorin/chart/page_setup.h>

#include <optional>

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QSqlQueryModel;
class QTableView;
class QToolButton;

namespace velorin {

class ChartPipeline;
class TOrgBase;
class DbTable;
class OrgSource;
class ShadedStrip;
class TOrgControl;

// The demo's main window: the organisation and person tables in grids on the
// left, the chart control on the right, and a tool bar with the print and
// preview buttons, the level chooser, the zoom chooser and the page-line
// switch. The chart is loaded from the tables when the window is first shown.
//
// The window runs the same chart pipeline as runs without a window (over its
// own tables and its chart control's chart); its handlers add what a window
// shows. Handlers report what fails (a message box through the message seam,
// and the list Failures()); warnings about suspicious rows go to standard
// error and the status bar.
class TVelorinDemoFm : public QMainWindow {
    Q_OBJECT
public:
    // `databasePath`: the SQLite file with the two tables, opened read-only
    // when the window is first shown. `designing`: create the chart control as
    // in a designer, without its about message.
    explicit TVelorinDemoFm(const QString& databasePath, bool designing = false,
                            QWidget* parent = nullptr);
    // The same with the file name as the bytes the system takes (which need
    // not be valid UTF-8).
    TVelorinDemoFm(const QByteArray& databaseFileName, bool designing, QWidget* parent = nullptr);
    // The tables of `source`, which `spec` describes (for reloading it).
    TVelorinDemoFm(std::unique_ptr<OrgSource> source, SourceSpec spec, bool designing,
                   QWidget* parent = nullptr);
    ~TVelorinDemoFm() override;

    // The window's components; the window owns them through Qt parents.
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel1 = nullptr;
    ShadedStrip* Image1 = nullptr;
    QToolButton* PrintPreviewBtn = nullptr;
    QToolButton* PrintBtn = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ZomComboBox = nullptr;
    QToolButton* PageLineShowBtn = nullptr;
    QLineEdit* FindEdit = nullptr;    // the search field (Ctrl+F)
    QLabel* FindStatus = nullptr;     // "3 of 12"
    QListWidget* FindList = nullptr;  // the matches while typing
    QToolButton* OpenBtn = nullptr;   // a menu: database file, CSV file, server URL
    QToolButton* ReloadBtn = nullptr; // reads the current source again
    QToolButton* PageSetupBtn = nullptr;
    QToolButton* FitBtn = nullptr;   // its menu holds KeepWholeAct
    QAction* KeepWholeAct = nullptr; // checkable: no box cut by a sheet's edge
    QAction* BranchAct = nullptr;    // the selected unit's branch alone
    QAction* WholeOrgAct = nullptr;  // the whole organisation again
    TOrgControl* OrgControl1 = nullptr;
    QWidget* Panel2 = nullptr;
    ShadedStrip* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QLabel* StatusText = nullptr;

    DbTable& OrgTable();
    DbTable& PersonTable();
    ChartPipeline& Pipeline() { return *pipeline_; }
    QSqlQueryModel* DataSource1() const;
    QSqlQueryModel* DataSource2() const;
    const QString& DatabasePath() const { return databasePath_; }

    // Opens the person table, then the organisation table, loads the whole
    // chart and moves to the first organisation row. Runs once, when the
    // window is first shown; later calls do nothing.
    void FormShow();
    // Rebuilds the chart from the organisation rows of levels 1..levelLimit
    // (-1: every row). A failure part-way still builds the chart from the rows
    // read before it, resumes the views and restores the cursor; then it is
    // thrown on (DataError for the data, other exceptions from the chart).
    void LoadChart(int levelLimit);
    // The level chooser: "All levels" loads every row, "N levels" levels 1..N.
    void ComboBox2Change();
    // Limits the person table to the current organisation unit's person.
    void DataSource1DataChange();
    // The zoom chooser: SetZoom with the chosen percentage, then ArrangePages.
    void ZomComboBoxChange();
    // Shows or hides the page outlines; the caption names the next action.
    void PageLineShowBtnClick();
    // Sheets: the page setup dialog, and a fit of the chart to columns x
    // rows of sheets (asked for in a small dialog).
    void PageSetupBtnClick();
    void FitBtnClick();
    // A message when boxes are to be kept whole and cannot be at this zoom.
    void ReportBoxesNotKept();
    // Lays the chart out on `setup` (none: the printer's page) and keeps it
    // for the next runs.
    void ApplyPageSetup(const std::optional<PageSetup>& setup);
    // The zoom the fit chose, shown in the zoom chooser's place too; none
    // (and a message) when the chart does not fit.
    std::optional<int> FitToSheets(int columns, int rows);
    // Keeps boxes whole across the sheets' edges, or no longer, and lays the
    // chart out again; with `remember`, the next runs start so too. When a
    // box is too large for a sheet a message names it.
    void SetKeepBoxesWhole(bool on, bool remember = true);
    // Charts only the unit of `code` and everything under it, for printing
    // one department (empty: the whole organisation again), at the chosen
    // level. The source keeps it through reloads.
    void ChartBranch(const QString& code);
    // Print all pages / open the preview; false when nothing was printed or
    // shown (no printer, or a failure, which is reported).
    bool PrintBtnClick();
    bool PrintPreviewBtnClick();

    // Shows the organisation of `spec` from now on: reads it (CSV files and
    // a server's tables whole), opens its tables, loads the chart at the
    // chosen level and shows the tables in the grids. With `remember`, the
    // source is stored in the settings, so the next run without a source
    // opens it. When it cannot be read, the failure is reported and the
    // window keeps what it showed; returns false.
    bool OpenSource(const SourceSpec& spec, bool remember = true);
    // Reads the current source again (the file or server may have changed).
    bool ReloadSource();
    const SourceSpec& Source() const { return spec_; }

    // A choice made in the level chooser ("N levels", 1 to 6) or the zoom
    // chooser (one of its percentages), as a user makes it.
    void ChooseLevels(int levels);
    void ChooseZoom(int percent);

    // The search: the matches of the search field's text, the next and the
    // previous one (F3, Shift+F3; Enter goes to the next), and going to
    // match `index` (scrolls it into view, selects it and its grid row).
    const std::vector<TOrgBase*>& Matches() const { return matches_; }
    int CurrentMatch() const { return currentMatch_; }
    void FindNext();
    void FindPrevious();
    void GoToMatch(int index);

    // Every failure reported so far, oldest first.
    const QStringList& Failures() const { return failures_; }
    // The warnings of the last load.
    const QStringList& Warnings() const { return warnings_; }
    // How many units the last load read (also after a failure part-way).
    int LoadedUnits() const { return loadedUnits_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool designing_ = false;
    void CreateToolBar(QWidget* parent);
    void CreateDataPanel(QWidget* parent);
    void ApplyStoredPageSettings();
    void ReportFailure(const QString& text);
    template <typename F> bool Guarded(F&& action);
    void ShowLoadResult(int units);
    void SelectGridRow(QTableView* grid, int row);
    void CreateFind(QWidget* parent);
    void UpdateMatches();
    void ShowFindStatus();
    void PlaceFindList();
    void ChartSelectionChanged(TOrgBase* box);
    void OrgRowChosen();
    // Joins the grids and the data-change handler to the current tables.
    void ConnectTables();
    void OpenDatabaseDialog();
    void OpenCsvDialog();
    void OpenServerDialog();

    QString databasePath_;
    SourceSpec spec_;
    std::unique_ptr<OrgSource> source_;
    std::unique_ptr<ChartPipeline> pipeline_;
    bool formShown_ = false;
    bool syncingGrid_ = false;
    bool selectingFromGrid_ = false;
    std::vector<TOrgBase*> matches_;
    int currentMatch_ = -1;
    QStringList failures_;
    QStringList warnings_;
    int loadedUnits_ = 0;
};

} // namespace velorin
