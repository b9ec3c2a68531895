#include <velorin/widgets/org_control.h>

#include <velorin/print/chart_printing.h>
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/page_panel.h>
#include <velorin/widgets/preview_form.h>

#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>

namespace velorin {

const char* const kNoPrinterPrintMessage = "설정된 프린터가 없으면 출력을 하실수 없습니다!";
const char* const kNoPrinterPreviewMessage = "설정된 프린터가 없으면 미리보기를 하실수 없습니다!";

namespace {

bool& DesigningByDefault() {
    static bool designing = false;
    return designing;
}

QWidget* MakePanel(QWidget* parent, const QColor& color) {
    auto* panel = new QWidget(parent);
    // Children of a scroll area's viewport would take its Base role otherwise.
    panel->setBackgroundRole(QPalette::Window);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    panel->setPalette(pal);
    return panel;
}

void SetPanelColor(QWidget* panel, const QColor& color) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, color);
    panel->setPalette(pal);
}

} // namespace

void TOrgControl::SetDesigningByDefault(bool on) {
    DesigningByDefault() = on;
}

QString TOrgControl::AboutText() {
    return QStringLiteral("Velorin organisation chart component, version %1")
        .arg(QStringLiteral("1.0.0"));
}

TOrgControl::TOrgControl(QWidget* parent, bool designing) : QAbstractScrollArea(parent) {
    if (!designing && !DesigningByDefault()) {
        messages::Show(messages::Kind::About, AboutText());
    }
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    printer_ = std::make_unique<TPreviewPrinter>();
    chart_ = std::make_unique<TOrgChart>();
    chart_->SetPageMetrics(printer_->Metrics());
    // The page store refers to the chart's pictures: it is emptied before
    // they are replaced.
    chart_->PagesReplaced = [this] { printer_->ClearPages(); };
    const QColor background = ToQColor(chart_->PageControl().BackgroundColor());
    busyPanel_ = MakePanel(viewport(), background);
    busyPanel_->hide();
    pagePanel_ = new TPagePanel(this, chart_.get(), viewport());
    const QColor grey(128, 128, 128);
    for (QWidget*& margin : marginPanels_) {
        margin = MakePanel(pagePanel_, grey);
    }
    SetPanelColor(pagePanel_, background);
    // The page panel has no place until the first page-area layout.
    pagePanel_->hide();
    chart_->SetView(this);
}

TOrgControl::~TOrgControl() {
    // The chart frees its elements first; the widgets go with Qt's children.
    pagePanel_->DetachChart();
    chart_->SetView(nullptr);
    chart_.reset();
    printer_.reset();
}

int TOrgControl::HorzPosition() const {
    return horizontalScrollBar()->value();
}
int TOrgControl::VertPosition() const {
    return verticalScrollBar()->value();
}
void TOrgControl::SetHorzPosition(int pos) {
    horizontalScrollBar()->setValue(pos);
}
void TOrgControl::SetVertPosition(int pos) {
    verticalScrollBar()->setValue(pos);
}

void TOrgControl::ScrollToOrigin() {
    SetHorzPosition(0);
    SetVertPosition(0);
}

void TOrgControl::UpdateScrollBars() {
    const PageAreaLayout& a = chart_->PageArea();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, a.hRange - view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    horizontalScrollBar()->setSingleStep(8);
    verticalScrollBar()->setRange(0, std::max(0, a.vRange - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    verticalScrollBar()->setSingleStep(8);
}

void TOrgControl::PlacePanels() {
    if (!pageAreaLaidOut_) {
        return;
    }
    const PageAreaLayout& a = chart_->PageArea();
    const QPoint scroll(HorzPosition(), VertPosition());
    pagePanel_->setGeometry(a.pagePanel.translated(-scroll));
    busyPanel_->setGeometry(a.busyPanel.translated(-scroll));
}

void TOrgControl::PageAreaChanged() {
    const PageAreaLayout& a = chart_->PageArea();
    pageAreaLaidOut_ = true;
    UpdateScrollBars();
    marginPanels_[0]->setGeometry(a.leftMarginPanel);
    marginPanels_[1]->setGeometry(a.topMarginPanel);
    marginPanels_[2]->setGeometry(a.rightMarginPanel);
    marginPanels_[3]->setGeometry(a.bottomMarginPanel);
    PlacePanels();
    pagePanel_->show();
    BusyChanged();
}

void TOrgControl::BusyChanged() {
    busyPanel_->setVisible(chart_->BusyVisible());
    if (chart_->BusyInFront()) {
        busyPanel_->raise();
    } else {
        busyPanel_->lower();
    }
    if (!chart_->BusyVisible()) {
        pagePanel_->update();
    }
}

void TOrgControl::RepaintPagePanel() {
    pagePanel_->update();
}

void TOrgControl::BackgroundChanged() {
    const QColor c = ToQColor(chart_->PageControl().BackgroundColor());
    SetPanelColor(pagePanel_, c);
    SetPanelColor(busyPanel_, c);
    pagePanel_->update();
}

void TOrgControl::RefreshPageMetrics() {
    ApplyPrinterMetrics(*chart_, *printer_);
}

void TOrgControl::BuildChart(const TDataControl* feed, bool useFeed) {
    RefreshPageMetrics();
    chart_->BuildChart(feed, useFeed);
}

void TOrgControl::SetZoom(int percent) {
    RefreshPageMetrics();
    chart_->SetZoom(percent);
}

void TOrgControl::ArrangePages() {
    RefreshPageMetrics();
    chart_->ArrangePages();
}

void TOrgControl::RenderPages() {
    RefreshPageMetrics();
    chart_->RenderPages();
}

void TOrgControl::FillPageStore() {
    velorin::FillPageStore(*chart_, *printer_);
}

void TOrgControl::SetupPageArea() {
    RefreshPageMetrics();
    chart_->SetupPageArea();
}

void TOrgControl::RefreshPageOutline() {
    RefreshPageMetrics();
    chart_->RefreshPageOutline();
}

bool TOrgControl::PrintChart() {
    if (velorin::PrintChart(*chart_, *printer_) == PrintOutcome::NoPrinter) {
        messages::Show(messages::Kind::Information, QString::fromUtf8(kNoPrinterPrintMessage));
        return false;
    }
    return true;
}

void TOrgControl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    ScrollToOrigin();
    SetupPageArea();
}

void TOrgControl::scrollContentsBy(int, int) {
    PlacePanels();
}

void TOrgControl::PagePanelMouseDown(QPoint panelPos) {
    dragStartX_ = panelPos.x();
    dragStartY_ = panelPos.y();
    dragging_ = true;
}

void TOrgControl::PagePanelMouseMove(QPoint panelPos) {
    if (!dragging_) {
        return;
    }
    SetHorzPosition(HorzPosition() + (dragStartX_ - panelPos.x()));
    SetVertPosition(VertPosition() + (dragStartY_ - panelPos.y()));
}

void TOrgControl::PagePanelMouseUp() {
    dragging_ = false;
}

bool TOrgControl::ShowPreview() {
    if (!TPreviewPrinter::PrinterInstalled()) {
        messages::Show(messages::Kind::Information, QString::fromUtf8(kNoPrinterPreviewMessage));
        return false;
    }
    // No owner; the window goes when this scope ends, also by a failure.
    TPreviewForm form;
    RenderPages();
    FillPageStore();
    form.SetPages(printer_.get());
    form.SetGrid(chart_->PageControl().RowPages(), chart_->PageControl().ColPages());
    form.exec();
    return true;
}

} // namespace velorin
