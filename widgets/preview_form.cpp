/*
 * Shows the pages of a TPreviewPrinter as sheets in a scrolled, zoomable window, prints them and
 * saves them as PDF. SetPages takes the store and builds a sheet per page, plus one for an
 * overview; SetGrid says how they are arranged. ScrollBox1Resize turns the zoom item, view size
 * and paper into sizes and places, and the zoom handlers end in it. It also sets paper_ and
 * pageCorner_, which PBPaint and PaintOverview read, so a layout has to come before painting.
 * Scale is both its input and its result, which lets the zoom tool start from whatever a fit
 * produced.
 */
#include <velorin/widgets/preview_form.h>

#include <velorin/platform/display_list.h>
#include <velorin/platform/font_value.h>
#include <velorin/print/overview_sheet.h>
#include <velorin/print/pdf_export.h>
#include <velorin/print/preview_printer.h>
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/preview_layout.h>
#include <velorin/widgets/preview_page.h>

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace velorin {

namespace {

// The scroll box that carries the sheets; it reports its own size changes.
class ScrollBox : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The base class first adjusts the scroll bars to the new size; the handler then lays the
        // sheets out against the result.
        QScrollArea::resizeEvent(event);
        if (OnResize) {
            OnResize();
        }
    }
};

QFont PixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

QPixmap MagnifierPixmap() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2.5));
    p.setBrush(QColor(255, 255, 255, 200));
    // The centre (12, 12) is also the hot spot that ZoomCursor passes, so moving the lens means
    // changing both.
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18.5, 18.5), QPointF(27, 27));
    return pixmap;
}

// The zoom tool's cursor: a magnifying glass whose lens centre is the hot spot.
const QCursor& ZoomCursor() {
    // Built on the first call, because a pixmap needs the application object, and kept for the
    // rest of the run, so that the returned reference stays valid.
    static const QCursor cursor(MagnifierPixmap(), 12, 12);
    return cursor;
}

// The callers draw on a 16 x 16 grid. Coordinates ending in .5 put a line one pixel thick onto a
// single row or column of pixels, so that antialiasing does not smear it over two.
QIcon DrawnIcon(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return QIcon(pixmap);
}

QToolButton* FlatButton(QWidget* parent, QRect geometry, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setGeometry(geometry);
    button->setToolTip(hint);
    // Hovering sends this text as a StatusTip event, which TPreviewForm::event puts into the
    // status bar.
    button->setStatusTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* StatusPanel(QWidget* parent, int width, const QString& hint) {
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setFont(PixelFont(QStringLiteral("돋움"), 12));
    label->setStatusTip(hint);
    label->setToolTip(hint);
    // A width of 0 or less leaves the width to the layout.
    if (width > 0) {
        label->setFixedWidth(width);
    }
    return label;
}

// Lets the print dialog choose a range of the chart's sheets.
void AllowSheetRange(QPrintDialog& dialog, int sheets) {
    // The range is ours to print, not the print server's to cut from the
    // job: with the option set the dialog hands it to the printer object.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The upper end is kept from falling below the lower: with 0 sheets the range is 1 to 1.
    dialog.setMinMax(1, std::max(1, sheets));
}

void ReportFailure(const std::exception& e) {
    messages::Show(messages::Kind::Information, QString::fromLocal8Bit(e.what()));
}

} // namespace

TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent) {
    FormCreate();
}

TPreviewForm::~TPreviewForm() = default;

void TPreviewForm::BuildControls() {
    setWindowTitle(QStringLiteral("Velorin Preview"));
    setFont(PixelFont(QStringLiteral("굴림"), 12));
    resize(640, 574);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Tool bar: buttons at fixed places over a background strip.
    image1_ = new QWidget(this);
    image1_->setFixedHeight(30);
    image1_->setAutoFillBackground(true);
    image1_->setBackgroundRole(QPalette::Button);
    layout->addWidget(image1_);

    // Each x follows from the button before: 8 + 23 = 31 and 31 + 23 = 54, then a gap before the
    // next group at 84. No layout moves them, so a wider button means shifting those to its right.
    fitPageBut_ = FlatButton(image1_, QRect(8, 4, 23, 22), QStringLiteral("Fit To Page"));
    fitPageBut_->setIcon(DrawnIcon([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 13));
    }));
    zoom100_ = FlatButton(image1_, QRect(31, 4, 23, 22), QStringLiteral("100%"));
    zoom100_->setIcon(DrawnIcon([](QPainter& p) {
        p.setFont(PixelFont(QStringLiteral("Arial"), 9));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("1:1"));
    }));
    fitWidthBut_ = FlatButton(image1_, QRect(54, 4, 23, 22), QStringLiteral("Fit To Width"));
    fitWidthBut_->setIcon(DrawnIcon([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 4.5, 13, 7));
    }));
    zoomCursorBut_ = FlatButton(image1_, QRect(84, 4, 23, 22), QStringLiteral("Zoom tool"));
    zoomCursorBut_->setIcon(QIcon(MagnifierPixmap()));
    handCursorBut_ = FlatButton(image1_, QRect(107, 4, 23, 22), QStringLiteral("Hand tool"));
    handCursorBut_->setIcon(DrawnIcon([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(255, 224, 189));
        QPainterPath palm;
        palm.addRoundedRect(QRectF(3.5, 6.5, 9, 8), 2, 2);
        // Four fingers, 2 wide and 2.3 apart, reach from x = 3.5 to 12.4, just inside the palm's
        // right edge at 12.5.
        for (int i = 0; i < 4; ++i) {
            palm.addRoundedRect(QRectF(3.5 + i * 2.3, 1.5, 2, 7), 1, 1);
        }
        // simplified() merges the overlapping shapes into one outline; without it the lines where
        // the fingers enter the palm would show.
        p.drawPath(palm.simplified());
    }));
    for (QToolButton* b : {fitPageBut_, zoom100_, fitWidthBut_, zoomCursorBut_, handCursorBut_}) {
        b->setCheckable(true);
    }
    // Grouped buttons: pressing one releases the others; a pressed one is
    // not released by clicking it again.
    fitGroup_ = new QButtonGroup(this);
    fitGroup_->setExclusive(true);
    fitGroup_->addButton(fitPageBut_);
    fitGroup_->addButton(zoom100_);
    fitGroup_->addButton(fitWidthBut_);
    toolGroup_ = new QButtonGroup(this);
    toolGroup_->setExclusive(true);
    toolGroup_->addButton(zoomCursorBut_);
    toolGroup_->addButton(handCursorBut_);

    zoomBox_ = new QComboBox(image1_);
    zoomBox_->setGeometry(135, 4, 97, 20);
    // The kZoom constants are used as indexes into this list, so its order and theirs must agree.
    zoomBox_->addItems(PreviewZoomItems());
    zoomBox_->setFocusPolicy(Qt::NoFocus);

    print_ = FlatButton(image1_, QRect(237, 4, 23, 22), QStringLiteral("Print"));
    print_->setIcon(DrawnIcon([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(Qt::lightGray);
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    }));
    printSetup_ = FlatButton(image1_, QRect(260, 4, 23, 22), QStringLiteral("Print setup"));
    printSetup_->setIcon(DrawnIcon([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::lightGray);
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(11, 1), QPointF(14, 4));
        p.drawLine(QPointF(14, 1), QPointF(11, 4));
    }));
    speedButton9_ = FlatButton(image1_, QRect(291, 4, 54, 22), QStringLiteral("Close"));
    speedButton9_->setText(QStringLiteral("Close"));
    saveAsPdf_ = FlatButton(image1_, QRect(350, 4, 84, 22), QStringLiteral("Save as PDF"));
    saveAsPdf_->setText(QStringLiteral("Save as PDF"));

    scrollBox1_ = new ScrollBox(this);
    scrollBox1_->setFrameShape(QFrame::NoFrame);
    // The panel keeps the size that ScrollBox1Resize gives it; if this were true, the scroll area
    // would resize the panel itself.
    scrollBox1_->setWidgetResizable(false);
    scrollBox1_->setBackgroundRole(QPalette::Button);
    scrollBox1_->horizontalScrollBar()->setTracking(true);
    scrollBox1_->verticalScrollBar()->setTracking(true);
    containPanel_ = new QWidget;
    containPanel_->setAutoFillBackground(true);
    containPanel_->setBackgroundRole(QPalette::Dark);
    scrollBox1_->setWidget(containPanel_);
    layout->addWidget(scrollBox1_, 1);

    statBarPanel_ = new QFrame(this);
    statBarPanel_->setFixedHeight(19);
    statBarPanel_->setFont(PixelFont(QStringLiteral("Arial"), 12));
    auto* status = new QHBoxLayout(statBarPanel_);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(0);
    curPageLabel_ = StatusPanel(statBarPanel_, 101,
                                QStringLiteral("Displays the Current Page of the Document"));
    zoomLabel_ = StatusPanel(statBarPanel_, 88,
                             QStringLiteral("Displays the Current Zoom Level (100% = normal)"));
    panel1_ = new QFrame(statBarPanel_);
    panel1_->setFrameShape(QFrame::Panel);
    panel1_->setFrameShadow(QFrame::Sunken);
    const QString hintHint = QStringLiteral("Displays Help for the object beneath the mouse");
    panel1_->setStatusTip(hintHint);
    hintLabel_ = new QLabel(panel1_);
    hintLabel_->setFont(PixelFont(QStringLiteral("돋움"), 12));
    hintLabel_->move(8, 2);
    hintLabel_->setStatusTip(hintHint);
    status->addWidget(curPageLabel_);
    status->addWidget(zoomLabel_);
    status->addWidget(panel1_, 1);
    layout->addWidget(statBarPanel_);

    connect(fitPageBut_, &QToolButton::clicked, this, [this] { ZoomFitClick(); });
    connect(zoom100_, &QToolButton::clicked, this, [this] { Zoom100Click(); });
    connect(fitWidthBut_, &QToolButton::clicked, this, [this] { ZoomToWidthClick(); });
    connect(zoomCursorBut_, &QToolButton::clicked, this, [this] { ZoomCursorButClick(); });
    connect(handCursorBut_, &QToolButton::clicked, this, [this] { HandCursorBut1Click(); });
    // Only a choice of the user runs the change handler, not a selection in code.
    connect(zoomBox_, &QComboBox::activated, this, [this] { ZoomBoxChange(); });
    connect(print_, &QToolButton::clicked, this, [this] { Print1Click(); });
    connect(printSetup_, &QToolButton::clicked, this, [this] { PrintSetup1Click(); });
    connect(speedButton9_, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
    connect(saveAsPdf_, &QToolButton::clicked, this, [this] { SaveAsPdfClick(); });
    // Set last, since ScrollBox1Resize uses the zoom box, the fit buttons and the zoom label. The
    // cast holds because scrollBox1_ was created as a ScrollBox above.
    static_cast<ScrollBox*>(scrollBox1_)->OnResize = [this] { ScrollBox1Resize(); };
}

void TPreviewForm::FormCreate() {
    BuildControls();
    Sheets.clear();
    zoomBox_->setCurrentIndex(kZoomFitToPage);
    setWindowState(windowState() | Qt::WindowMaximized);
    ZoomCursorButClick();
}

void TPreviewForm::FormShow() {
    SelectPage(0);
}

void TPreviewForm::FormClose() {
    FreeSheets();
}

void TPreviewForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A show event can arrive more than once, for example when a minimised window is restored;
    // going back to the first page belongs to the first one only.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TPreviewForm::closeEvent(QCloseEvent* event) {
    // After this Sheets is empty while PageStore is still set, so the pages appear again only
    // after another SetPages.
    FormClose();
    QDialog::closeEvent(event);
}

// The hint of the control under the mouse goes to the status bar.
bool TPreviewForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        hintLabel_->setText(static_cast<QStatusTipEvent*>(event)->tip());
        // The label stands in no layout, so it has to be sized to the new text here, or a longer
        // hint would be cut.
        hintLabel_->adjustSize();
        return true;
    }
    return QDialog::event(event);
}

void TPreviewForm::FreeSheets() {
    for (auto& sheet : Sheets) {
        delete sheet.second;
    }
    Sheets.clear();
    // delete accepts null, the case without an overview. The pointer is then cleared because
    // layout and painting test it to learn whether there is an overview sheet.
    delete overviewSheet_;
    overviewSheet_ = nullptr;
}

void TPreviewForm::SetPages(TPreviewPrinter* store) {
    PageStore = store;
    if (!PageStore || PageStore->PageCount() <= 0) {
        return;
    }
    const auto makeSheet = [this](const QString& name) {
        auto* sheet = new TPage(containPanel_);
        // The name is how PBPaint later tells the pages apart: a page's sheet is named by its
        // number, counted from 0.
        sheet->SetPaintAreaName(name);
        TPaintBox* area = sheet->PaintArea();
        area->OnPaint = [this](TPaintBox& s, QPainter& p, const QRect& r) { PBPaint(s, p, r); };
        area->OnMouseDown = [this](TPaintBox& s, Qt::MouseButtons b, QPoint pos) {
            PB1MouseDown(s, b, pos);
        };
        area->OnMouseMove = [this](TPaintBox& s, QPoint pos) { PB1MouseMove(s, pos); };
        area->OnMouseUp = [this](TPaintBox& s, QPoint pos) { PB1MouseUp(s, pos); };
        // A click does something only once a tool is chosen; until then the
        // sheets show the arrow.
        if (zoomCursorBut_->isChecked()) {
            area->setCursor(ZoomCursor());
        } else if (handCursorBut_->isChecked()) {
            area->setCursor(QCursor(Qt::PointingHandCursor));
        } else {
            area->setCursor(QCursor(Qt::ArrowCursor));
        }
        return sheet;
    };
    // Kept outside Sheets, so that the overview does not shift the page numbers that index the
    // list.
    if (PageStore->Overview()) {
        overviewSheet_ = makeSheet(QStringLiteral("overview"));
    }
    // Sheets are appended, so the list has to be empty on entry for index i to mean page i.
    for (int i = 0; i < PageStore->PageCount(); ++i) {
        Sheets.emplace_back(QString::number(i), makeSheet(QString::number(i)));
    }
}

void TPreviewForm::SetGrid(int rows, int columns) {
    GridRows = rows;
    GridColumns = columns;
}

// The index counts from 0 and the label from 1: index 0 of 5 pages reads "Page 1 of 5". The index
// is not checked here; CurrentSheet returns null for one outside the list.
void TPreviewForm::SelectPage(int index) {
    CurrentPage = index;
    const int count = PageStore ? PageStore->PageCount() : 0;
    curPageLabel_->setText(QStringLiteral("Page %1 of %2").arg(index + 1).arg(count));
    for (auto& sheet : Sheets) {
        sheet.second->PaintArea()->update();
    }
}

TPage* TPreviewForm::CurrentSheet() const {
    if (CurrentPage < 0 || CurrentPage >= int(Sheets.size())) {
        return nullptr;
    }
    return Sheets[size_t(CurrentPage)].second;
}

// Recomputes the sizes and places of the sheets from the zoom item, the view and the store's
// metrics. A resize of the scroll box runs it, as do the zoom handlers. Without a store it stops
// after the buttons and the zoom item, so it may run before SetPages.
void TPreviewForm::ScrollBox1Resize() {
    const int item = zoomBox_->currentIndex();
    if (item == kZoomFitToPage) {
        fitPageBut_->setChecked(true);
    } else if (item == kZoomFitToWidth) {
        fitWidthBut_->setChecked(true);
    }
    // Any other item would release both fit buttons, which grouped buttons
    // refuse: they stay as they are.
    if (item < 0) {
        zoomBox_->setCurrentIndex(kZoomFitToPage);
    }
    if (!PageStore) {
        return;
    }

    PreviewLayoutInput in;
    in.zoomItem = zoomBox_->currentIndex();
    in.customScale = Scale;
    in.client = scrollBox1_->viewport()->size();
    in.screenPpi = ScreenPixelsPerInch();
    in.pageWidth = PageStore->PrinterPageWidth();
    in.pageHeight = PageStore->PrinterPageHeight();
    // A sheet of chosen paper shows the whole paper, margins and all.
    const PageMetrics metrics = PageStore->Metrics();
    // Cleared first, as painting takes an empty paper_ to mean that the sheet shows the page
    // alone.
    paper_ = QSize();
    pageCorner_ = QPoint();
    if (metrics.paperWidth > 0 && metrics.paperHeight > 0) {
        paper_ = QSize(metrics.paperWidth, metrics.paperHeight);
        // A page carries the overlap on each side, so its corner lies one overlap to the left of
        // paperLeft and above paperTop: a paperLeft of 100 and an overlap of 20 put it at x = 80.
        pageCorner_ =
            QPoint(metrics.paperLeft - metrics.overlapX, metrics.paperTop - metrics.overlapY);
        in.pageWidth = paper_.width();
        in.pageHeight = paper_.height();
    }
    in.dpiX = PageStore->PrinterDpiX();
    in.dpiY = PageStore->PrinterDpiY();
    // The overview takes a row of its own above the grid.
    const int firstRow = overviewSheet_ ? 1 : 0;
    in.rows = GridRows + firstRow;
    in.columns = GridColumns;
    const PreviewLayout layout = LayoutPreviewSheets(in);

    for (auto& sheet : Sheets) {
        sheet.second->resize(layout.sheet);
        sheet.second->show();
    }
    if (overviewSheet_) {
        overviewSheet_->resize(layout.sheet);
        overviewSheet_->move(layout.SheetPos(0, 0));
        overviewSheet_->show();
    }
    containPanel_->resize(layout.contain);
    if (TPage* current = CurrentSheet()) {
        current->move(layout.base, current->y());
    }
    // Given places win over the grid. Each is a point with the column in x and the row in y: (2,
    // 1) means column 2, row 1, which becomes row 2 once the overview has taken the first.
    if (!SheetPlaces.empty()) {
        for (size_t i = 0; i < Sheets.size() && i < SheetPlaces.size(); ++i) {
            Sheets[i].second->move(
                layout.SheetPos(firstRow + SheetPlaces[i].y(), SheetPlaces[i].x()));
        }
    } else {
        for (int row = 0; row < GridRows; ++row) {
            for (int col = 0; col < GridColumns; ++col) {
                // Counted row by row: with 3 columns, row 1 and column 2 give index 5. Cells past
                // the last sheet stay empty.
                const size_t i = size_t(row * GridColumns + col);
                if (i < Sheets.size()) {
                    Sheets[i].second->move(layout.SheetPos(firstRow + row, col));
                }
            }
        }
    }
    Scale = layout.scale;
    zoomLabel_->setText(PreviewZoomText(Scale));
}

void TPreviewForm::ZoomBoxChange() {
    // Twice: the first layout may add or remove scroll bars, which changes
    // the client area that the second one fits.
    ScrollBox1Resize();
    ScrollBox1Resize();
}

void TPreviewForm::ZoomFitClick() {
    // Selecting in code does not emit activated, so the handler is called directly, here and in
    // the next two methods.
    zoomBox_->setCurrentIndex(kZoomFitToPage);
    ZoomBoxChange();
}

void TPreviewForm::Zoom100Click() {
    zoomBox_->setCurrentIndex(kZoom100);
    ZoomBoxChange();
}

void TPreviewForm::ZoomToWidthClick() {
    zoomBox_->setCurrentIndex(kZoomFitToWidth);
    ZoomBoxChange();
}

void TPreviewForm::SetSheetCursor(const QCursor& cursor) {
    for (auto& sheet : Sheets) {
        sheet.second->PaintArea()->setCursor(cursor);
    }
}

void TPreviewForm::ZoomCursorButClick() {
    SetSheetCursor(ZoomCursor());
}

void TPreviewForm::HandCursorBut1Click() {
    SetSheetCursor(QCursor(Qt::PointingHandCursor));
}

void TPreviewForm::Print1Click() {
    if (!PageStore) {
        return;
    }
    // The message only informs; the job goes on after it.
    if (const QString notOffered = PageStore->PaperNotOffered(); !notOffered.isEmpty()) {
        messages::Show(messages::Kind::Information, notOffered);
    }
    // A failed job must not leave through the event loop.
    try {
        PageStore->PrintPages(PageStore->PagesToPrint());
    } catch (const std::exception& e) {
        ReportFailure(e);
    }
}

void TPreviewForm::PrintSetup1Click() {
    // The dialog's outcome applies to the printer's later queries and jobs;
    // a page range chosen there names the sheets later jobs print.
    if (PageStore && PageStore->SetupPrinter()) {
        QPrintDialog dialog(PageStore->SetupPrinter(), this);
        AllowSheetRange(dialog, PageStore->PageCount());
        dialog.exec();
    }
}

void TPreviewForm::SpeedButton9Click() {
    close();
}

void TPreviewForm::SaveAsPdfClick() {
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save as PDF"), QString(), QStringLiteral("PDF files (*.pdf)"));
    // An empty path means that the user cancelled.
    if (path.isEmpty()) {
        return;
    }
    QString error;
    if (!SaveAsPdf(path, &error)) {
        messages::Show(messages::Kind::Information, error);
    }
}

bool TPreviewForm::SaveAsPdf(const QString& path, QString* error) {
    if (!PageStore) {
        if (error) {
            *error = QStringLiteral("There are no pages to save.");
        }
        return false;
    }
    return SavePageStoreAsPdf(*PageStore, path, error);
}

void TPreviewForm::PBPaint(TPaintBox& sender, QPainter& painter, const QRect& exposed) {
    if (!PageStore) {
        return;
    }
    // Tested before the name is read: "overview" holds no number, would read as 0 and bring up the
    // first page.
    if (overviewSheet_ && &sender == overviewSheet_->PaintArea()) {
        PaintOverview(sender, painter);
        return;
    }
    // Skips the first three characters of the area's name and reads the page number from the next
    // five at most.
    const int index = sender.objectName().mid(3, 5).toInt();
    if (index < 0 || index >= PageStore->PageCount()) {
        return;
    }
    const DisplayList& page = PageStore->PageAt(index);
    if (page.Width() <= 0 || page.Height() <= 0) {
        return;
    }
    if (!paper_.isEmpty()) {
        // The paper (printer pixels) mapped onto the whole sheet: blank
        // paper, what goes in its margins, then the page at its place, cut
        // at its edges.
        painter.fillRect(exposed, Qt::white);
        // Example: a sheet 496 wide for a paper 4960 wide gives a scale of 0.1, and from here on
        // coordinates are printer pixels. The white fill comes before, as exposed is in sheet
        // pixels.
        painter.scale(double(sender.width()) / paper_.width(),
                      double(sender.height()) / paper_.height());
        // The exposed area taken back to printer pixels: at a scale of 0.1, 100 x 100 becomes 1000
        // x 1000. Two more on each side allow for rounding and for lines at the edge.
        const QRect visible =
            painter.transform().inverted().mapRect(exposed).adjusted(-2, -2, 2, 2);
        if (const DisplayList* marks = PageStore->MarksAt(index)) {
            marks->ReplayShrunk(painter, visible);
        }
        painter.translate(pageCorner_);
        // The clip comes after the translation because it is given in page coordinates; the marks,
        // replayed before, are not cut by it. visible is shifted back by the same corner to match.
        painter.setClipRect(QRect(QPoint(), page.Size()));
        page.ReplayShrunk(painter, visible.translated(-pageCorner_));
        return;
    }
    // The page (printer pixels) mapped onto the whole sheet. A sheet of a
    // wall of kept boxes may be narrower than the page: it stands at the
    // page's corner, and what lies past its edge is its neighbour's.
    const PageMetrics m = PageStore->Metrics();
    // Example: a printer page 2000 wide with an overlap of 50 gives 2100. A page 1500 wide keeps
    // that scale and is clipped at 1500; one 2200 wide raises full to 2200.
    const QSize full =
        QSize(m.printerPageWidth + 2 * m.overlapX, m.printerPageHeight + 2 * m.overlapY)
            .expandedTo(page.Size());
    painter.scale(double(sender.width()) / full.width(), double(sender.height()) / full.height());
    if (page.Size() != full) {
        painter.setClipRect(QRect(QPoint(), page.Size()));
    }
    const QRect visible = painter.transform().inverted().mapRect(exposed).adjusted(-2, -2, 2, 2);
    // Shrunk, lines one printer pixel thick would fall between the screen's
    // pixels; they keep one pixel, as on the page they stand for.
    page.ReplayShrunk(painter, visible);
}

void TPreviewForm::PaintOverview(TPaintBox& sender, QPainter& painter) {
    const OverviewSheet* overview = PageStore->Overview();
    if (!overview || PageStore->PageCount() <= 0) {
        return;
    }
    // As a page: on the whole paper when there is one, into the area the
    // pages take on it.
    const QSize page = PageStore->PageAt(0).Size();
    const QSize whole = paper_.isEmpty() ? page : paper_;
    if (page.isEmpty() || whole.isEmpty()) {
        return;
    }
    painter.fillRect(sender.rect(), Qt::white);
    painter.scale(double(sender.width()) / whole.width(), double(sender.height()) / whole.height());
    overview->Draw(painter, QRect(paper_.isEmpty() ? QPoint() : pageCorner_, page));
}

void TPreviewForm::PB1MouseDown(TPaintBox&, Qt::MouseButtons buttons, QPoint pos) {
    if (zoomCursorBut_->isChecked()) {
        if (TPage* current = CurrentSheet()) {
            // Taken as fractions before the layout changes the sheet's size. A click at 200 on a
            // sheet 400 wide gives 0.5; if the sheet grows to 600, the point lies at 300, and a
            // scroll box 500 wide scrolls to 300 - 250 = 50.
            const float fx = float(pos.x()) / float(current->width());
            const float fy = float(pos.y()) / float(current->height());
            // Left multiplies and right divides by the same factor, so one click of each returns
            // to the old scale. Another button leaves the scale alone but still switches to the
            // custom zoom and centres the point.
            if (buttons & Qt::LeftButton) {
                Scale = Scale * 1.5;
            }
            if (buttons & Qt::RightButton) {
                Scale = Scale / 1.5;
            }
            zoomBox_->setCurrentIndex(kZoomCustom);
            // Laid out before scrolling, because the scroll bars accept only values within the
            // range that the new panel size gives them.
            ScrollBox1Resize();
            // The clicked point, measured from the sheet's own corner, goes to
            // the middle of the view.
            scrollBox1_->horizontalScrollBar()->setValue(int(current->width() * fx) -
                                                         scrollBox1_->width() / 2);
            scrollBox1_->verticalScrollBar()->setValue(int(current->height() * fy) -
                                                       scrollBox1_->height() / 2);
        }
    }
    if (handCursorBut_->isChecked()) {
        DragStartX = pos.x();
        DragStartY = pos.y();
        Dragging = true;
    }
}

void TPreviewForm::PB1MouseMove(TPaintBox&, QPoint pos) {
    if (!Dragging) {
        return;
    }
    QScrollBar* h = scrollBox1_->horizontalScrollBar();
    QScrollBar* v = scrollBox1_->verticalScrollBar();
    // pos is measured in the sheet, which moves with the scrolling, so the start point is not
    // updated: the pointer going 10 to the right lowers the scroll value by 10, the sheet follows,
    // and the pointer is over the start point again.
    h->setValue(h->value() + DragStartX - pos.x());
    v->setValue(v->value() + DragStartY - pos.y());
}

void TPreviewForm::PB1MouseUp(TPaintBox&, QPoint) {
    Dragging = false;
}

} // namespace velorin
