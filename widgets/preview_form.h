#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

namespace velorin {

class TPage;
class TPaintBox;
class TPreviewPrinter;

// The print preview: every page of the page store as a white sheet, laid out
// in the columns and rows of the page grid, at a zoom that fits the page
// height, fits the page width, follows a percentage or is set by clicking
// with the zoom tool; a hand tool drags the view. From here the pages can be
// printed, the printer set up and the pages saved as PDF.
//
// The page store is borrowed and must outlive the window. The chart control
// runs the window modally (exec); show() shows it without blocking.
// Sheet sizes and positions are screen pixels on the panel that carries the
// sheets; page sizes are printer pixels.
class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget* parent = nullptr);
    ~TPreviewForm() override;

    // Creates one sheet per page of `store`, and before them the store's
    // overview sheet when it has one.
    void SetPages(TPreviewPrinter* store);
    void SetGrid(int rows, int columns);
    void SelectPage(int index);
    // The sheet of the current page; null when there are no sheets.
    TPage* CurrentSheet() const;
    // The overview sheet, shown first, above the page grid, and not one of
    // the numbered pages; null when the store has none.
    TPage* OverviewPage() const { return overviewSheet_; }

    // Writes the pages of the store to a PDF file; false (with the reason in
    // `error`) when there are no pages or the file cannot be written.
    bool SaveAsPdf(const QString& path, QString* error = nullptr);

    int GridColumns = 0;
    int GridRows = 0;
    // Where each page goes on the wall (x: column, y: row) when the rows of
    // sheets do not all hold GridColumns pages (a wall of kept boxes);
    // empty for the plain grid, whose pages go row by row.
    std::vector<QPoint> SheetPlaces;
    TPreviewPrinter* PageStore = nullptr;
    std::vector<std::pair<QString, TPage*>> Sheets; // owned through ContainPanel
    int CurrentPage = 0;
    int DragStartX = 0;
    int DragStartY = 0;
    bool Dragging = false;
    double Scale = 0.0;

    // Handlers, under the window's own names.
    void ScrollBox1Resize();
    void ZoomBoxChange();
    void ZoomFitClick();
    void Zoom100Click();
    void ZoomToWidthClick();
    void ZoomCursorButClick();
    void HandCursorBut1Click();
    void Print1Click();
    void PrintSetup1Click();
    void SpeedButton9Click();
    void SaveAsPdfClick();
    void PBPaint(TPaintBox& sender, QPainter& painter, const QRect& exposed);
    void PB1MouseDown(TPaintBox& sender, Qt::MouseButtons buttons, QPoint pos);
    void PB1MouseMove(TPaintBox& sender, QPoint pos);
    void PB1MouseUp(TPaintBox& sender, QPoint pos);

    // Controls.
    QToolButton* FitPageBut() const { return fitPageBut_; }
    QToolButton* Zoom100() const { return zoom100_; }
    QToolButton* FitWidthBut() const { return fitWidthBut_; }
    QToolButton* ZoomCursorBut() const { return zoomCursorBut_; }
    QToolButton* HandCursorBut() const { return handCursorBut_; }
    QComboBox* ZoomBox() const { return zoomBox_; }
    QLabel* CurPageLabel() const { return curPageLabel_; }
    QLabel* ZoomLabel() const { return zoomLabel_; }
    QLabel* HintLabel() const { return hintLabel_; }
    QScrollArea* ScrollBox1() const { return scrollBox1_; }
    QWidget* ContainPanel() const { return containPanel_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void BuildControls();
    void SetSheetCursor(const QCursor& cursor);
    void FreeSheets();
    void PaintOverview(TPaintBox& sender, QPainter& painter);

    // With paper of the user's choice: the whole sheet (printer pixels) and
    // where each page picture stands on it; empty when the page picture is
    // the sheet.
    QSize paper_;
    QPoint pageCorner_;
    TPage* overviewSheet_ = nullptr; // owned through ContainPanel

    QWidget* image1_ = nullptr;
    QToolButton* fitPageBut_ = nullptr;
    QToolButton* zoom100_ = nullptr;
    QToolButton* fitWidthBut_ = nullptr;
    QToolButton* zoomCursorBut_ = nullptr;
    QToolButton* handCursorBut_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QToolButton* print_ = nullptr;
    QToolButton* printSetup_ = nullptr;
    QToolButton* speedButton9_ = nullptr;
    QToolButton* saveAsPdf_ = nullptr;
    QFrame* statBarPanel_ = nullptr;
    QLabel* curPageLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QFrame* panel1_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    QScrollArea* scrollBox1_ = nullptr;
    QWidget* containPanel_ = nullptr;
    QButtonGroup* fitGroup_ = nullptr;
    QButtonGroup* toolGroup_ = nullptr;
    bool shown_ = false;
};

} // namespace velorin
