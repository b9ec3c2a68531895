/*
 * Joins a chart to a scrolling window: key, wheel and host calls become operations on the chart,
 * and the chart reports back through the ChartView callbacks, which set the scroll ranges and move
 * the panels. The scroll bars hold the scroll position; panel places, pointer positions and zoom
 * anchors are worked out from it. A rebuild passes through ChartClearing, where pointers to boxes
 * are let go, and then ChartBuilt, where the selection is found again by its code. Building,
 * zooming and laying out take the printer's page metrics first.
 */
#include <velorin/widgets/org_control.h>

#include <velorin/chart/box_navigation.h>
#include <velorin/chart/box_search.h>
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_base.h>
#include <velorin/print/chart_printing.h>
#include <velorin/widgets/chart_accessibility.h>
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/page_panel.h>
#include <velorin/widgets/preview_form.h>

#include <QKeyEvent>
#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace velorin {

// Both texts are decoded with QString::fromUtf8 where they are shown, so they must stay UTF-8 when
// edited.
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
    // A plain child widget does not fill its own background, so without this the colour set below
    // would not show.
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
    // The margins are children of the page panel, not of the viewport, so they move with it and
    // need no placing of their own on a scroll.
    const QColor grey(128, 128, 128);
    for (QWidget*& margin : marginPanels_) {
        margin = MakePanel(pagePanel_, grey);
    }
    SetPanelColor(pagePanel_, background);
    // The page panel has no place until the first page-area layout.
    pagePanel_->hide();
    // Set only now because the view callbacks use the printer and the panels made above.
    chart_->SetView(this);

    setFocusPolicy(Qt::StrongFocus);
    ChartAccessibility::InstallFactory();
    accessibility_ = std::make_unique<ChartAccessibility>(this);
    // Wheel steps that arrive while a zoom runs are applied together after it.
    wheelZoomTimer_ = new QTimer(this);
    wheelZoomTimer_->setSingleShot(true);
    // An interval of zero fires once the events already waiting are handled, so a burst of wheel
    // steps ends in one zoom instead of one for each step.
    wheelZoomTimer_->setInterval(0);
    connect(wheelZoomTimer_, &QTimer::timeout, this, [this] { ApplyPendingWheelZoom(); });
}

TOrgControl::~TOrgControl() {
    // No interface may outlive the boxes it describes.
    accessibility_.reset();
    selected_ = nullptr;
    finder_.reset();
    // The chart frees its elements first; the widgets go with Qt's children.
    pagePanel_->DetachChart();
    // Detached first so that freeing the chart cannot call back into a half-destroyed control;
    // ChartClearing, for one, uses the accessibility_ already reset above.
    chart_->SetView(nullptr);
    chart_.reset();
    // Goes after the chart, whose PagesReplaced callback uses the printer.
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

// The largest scroll value is the content size less the viewport size. Content 1000 wide in a
// viewport of 800 scrolls from 0 to 200; in a viewport of 1200 the range is 0 to 0.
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
    // A scroll that comes before the first PageAreaChanged would place the panels by an area not
    // laid out yet.
    if (!pageAreaLaidOut_) {
        return;
    }
    const PageAreaLayout& a = chart_->PageArea();
    const QPoint scroll(HorzPosition(), VertPosition());
    // The panels move against the scroll: a page panel laid out at x = -3000 stands at -3050 when
    // the horizontal position is 50.
    pagePanel_->setGeometry(a.pagePanel.translated(-scroll));
    busyPanel_->setGeometry(a.busyPanel.translated(-scroll));
}

void TOrgControl::PageAreaChanged() {
    const PageAreaLayout& a = chart_->PageArea();
    // Set before the scroll bars are touched: a new range can change their value, which leads
    // through scrollContentsBy to PlacePanels, and that does nothing while the flag is false.
    pageAreaLaidOut_ = true;
    UpdateScrollBars();
    marginPanels_[0]->setGeometry(a.leftMarginPanel);
    marginPanels_[1]->setGeometry(a.topMarginPanel);
    marginPanels_[2]->setGeometry(a.rightMarginPanel);
    marginPanels_[3]->setGeometry(a.bottomMarginPanel);
    // Needed even after the range update, because the bars cause no scroll when their values stay
    // the same.
    PlacePanels();
    pagePanel_->show();
    BusyChanged();
}

void TOrgControl::BusyChanged() {
    busyPanel_->setVisible(chart_->BusyVisible());
    // Raising and lowering order the busy panel against the page panel, its sibling in the
    // viewport.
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

// Only the page and busy panels take the new colour; the four margin panels keep their grey.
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

void TOrgControl::BuildChart(std::unique_ptr<TDataControl> feed) {
    RefreshPageMetrics();
    chart_->BuildChart(std::move(feed));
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

// Takes no fresh metrics, unlike the operations around it: it stores the pages as they are, so
// RenderPages has to come first when they must be current, as in ShowPreview. The qualified name
// reaches the free function, which this member hides.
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
    // This message only informs. Printing goes on after it, and the result depends on the printer
    // alone.
    if (const QString notOffered = printer_->PaperNotOffered(); !notOffered.isEmpty()) {
        messages::Show(messages::Kind::Information, notOffered);
    }
    if (velorin::PrintChart(*chart_, *printer_) == PrintOutcome::NoPrinter) {
        messages::Show(messages::Kind::Information, QString::fromUtf8(kNoPrinterPrintMessage));
        return false;
    }
    return true;
}

void TOrgControl::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The scroll position is given up on every resize: the view returns to the origin before the
    // page area is set up for the new size.
    ScrollToOrigin();
    SetupPageArea();
}

// The deltas are not needed, since PlacePanels works from the absolute scroll values and so cannot
// drift.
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
    // The start point stays fixed during a drag because the panel moves under the pointer. Pressed
    // at panel x 3100 and moved to 3090, the control scrolls by 10, the panel shifts 10 to the
    // left, and the pointer is over 3100 again. At the end of the range the bars clamp the value.
    SetHorzPosition(HorzPosition() + (dragStartX_ - panelPos.x()));
    SetVertPosition(VertPosition() + (dragStartY_ - panelPos.y()));
}

void TOrgControl::PagePanelMouseUp() {
    dragging_ = false;
}

// Goes from viewport to control coordinates by adding the scroll position, then to panel
// coordinates. Viewport (10, 20) at scroll (100, 50) gives (3110, 3070).
QPoint TOrgControl::PanelPointAt(QPoint viewportPoint) const {
    return viewportPoint + QPoint(HorzPosition(), VertPosition()) + QPoint(3000, 3000);
}

void TOrgControl::RepaintSelection() {
    if (selected_) {
        // The outline stands outside the box.
        pagePanel_->update(selected_->BoundsRect().adjusted(-4, -4, 4, 4));
    }
}

// A box that is not visible counts as null, so asking for one clears the selection. Revealing does
// not depend on a change: a box already selected is still scrolled into view.
void TOrgControl::SelectBox(TOrgBase* box, bool reveal) {
    if (box && !box->Visible()) {
        box = nullptr;
    }
    if (box != selected_) {
        // Repainted once before and once after the change, as RepaintSelection knows only the
        // current box: the first call wipes the old outline, the second draws the new one.
        RepaintSelection();
        selected_ = box;
        RepaintSelection();
        if (selected_) {
            accessibility_->NotifyFocus(selected_);
        }
        Q_EMIT SelectionChanged(selected_);
    }
    if (box && reveal) {
        ScrollBoxIntoView(box);
    }
}

void TOrgControl::ScrollBoxIntoView(const TOrgBase* box) {
    if (!box) {
        return;
    }
    const QSize view = viewport()->size();
    const QRect shown(QPoint(HorzPosition(), VertPosition()), view);
    const QRect rect = box->BoundsRect().translated(-3000, -3000); // control coordinates
    if (shown.contains(rect)) {
        return;
    }
    // A box wholly off screen, or too big to fit in either direction, is centred. The scroll bars
    // clamp values outside their range, so a box near the edge of the content may end off centre.
    if (!shown.intersects(rect) || rect.width() > view.width() || rect.height() > view.height()) {
        SetHorzPosition(rect.center().x() - view.width() / 2);
        SetVertPosition(rect.center().y() - view.height() / 2);
        return;
    }
    // Partly shown: the least scrolling that shows it whole.
    int x = shown.left();
    int y = shown.top();
    if (rect.left() < shown.left()) {
        x = rect.left();
    } else if (rect.right() > shown.right()) {
        // QRect::right() is the last pixel inside, hence the + 1. With a view 800 wide and a box
        // ending at 899, x becomes 100 and the view covers 100 to 899.
        x = rect.right() - view.width() + 1;
    }
    if (rect.top() < shown.top()) {
        y = rect.top();
    } else if (rect.bottom() > shown.bottom()) {
        y = rect.bottom() - view.height() + 1;
    }
    SetHorzPosition(x);
    SetVertPosition(y);
}

void TOrgControl::ShowChartTop() {
    const TOrgBase* root = FirstRoot(*chart_);
    if (!root) {
        ScrollToOrigin();
        return;
    }
    const QSize view = viewport()->size();
    const QRect rect = root->BoundsRect().translated(-3000, -3000);
    // The root a little below the top edge, centred across.
    constexpr int kTopGap = 20;
    // The gap shrinks when the box leaves less room. A view 600 high and a box of 100 give a gap
    // of 20, a view of 110 gives 10, and a box taller than the view gives 0, so its top edge stays
    // in view.
    SetVertPosition(rect.top() - std::min(kTopGap, std::max(0, view.height() - rect.height())));
    SetHorzPosition(rect.center().x() - view.width() / 2);
}

// The reference holds only until the next ChartClearing, which frees the finder; ask again after a
// rebuild rather than keeping it.
BoxFinder& TOrgControl::Finder() {
    if (!finder_) {
        finder_ = std::make_unique<BoxFinder>(*chart_);
    }
    return *finder_;
}

void TOrgControl::ChartClearing() {
    if (selected_) {
        // The code has to be read while the box still exists. With nothing selected, a code kept
        // by an earlier clearing stays, so two clearings before one ChartBuilt do not lose it.
        // SelectionChanged waits for ChartBuilt.
        selectedCode_ = selected_->DataInfo().GetCode();
    }
    selected_ = nullptr;
    finder_.reset();
    accessibility_->Drop();
}

void TOrgControl::ChartBuilt() {
    const bool hadSelection = !selectedCode_.isEmpty();
    TOrgBase* again = nullptr;
    if (hadSelection) {
        for (TOrgBase* box : ChartBoxes(*chart_)) {
            // The first visible match in the order of ChartBoxes wins when several boxes share the
            // code.
            if (box->Visible() && box->DataInfo().CodeRef() == selectedCode_) {
                again = box;
                break;
            }
        }
    }
    selectedCode_.clear();
    selected_ = again;
    ShowChartTop();
    if (selected_) {
        accessibility_->NotifyFocus(selected_);
    }
    // Raised before SelectionChanged, so that listeners let go of the old boxes before they
    // receive the new one.
    Q_EMIT ChartRebuilt();
    // Raised even when the same code was found again, because the box is a new object and the old
    // pointer is dead; null tells that it is no longer shown.
    if (hadSelection) {
        Q_EMIT SelectionChanged(selected_);
    }
}

void TOrgControl::ZoomKeepingPoint(int percent, QPoint anchor) {
    // Must be taken before the zoom, while the layout still matches what is on screen. When there
    // is no such point, the scroll position is left as the layout leaves it.
    const std::optional<QPointF> base = BasePointAt(*chart_, PanelPointAt(anchor));
    SetZoom(percent);
    ArrangePages();
    if (base) {
        if (const std::optional<QPoint> now = PanelPointOf(*chart_, *base)) {
            // The reverse of PanelPointAt, solved for the scroll position. A point now at panel
            // (3500, 3400) with the anchor at (200, 100) needs scroll (300, 300).
            const QPoint scroll = *now - QPoint(3000, 3000) - anchor;
            SetHorzPosition(scroll.x());
            SetVertPosition(scroll.y());
        }
    }
    Q_EMIT ZoomChanged(percent);
}

void TOrgControl::ZoomBySteps(int steps, std::optional<QPoint> anchor) {
    if (zoomSteps_.empty() || steps == 0) {
        return;
    }
    const int current = chart_->ZoomPercent;
    const int count = static_cast<int>(zoomSteps_.size());
    // Between two steps, the first step up or down counts as one step.
    const auto above = std::upper_bound(zoomSteps_.begin(), zoomSteps_.end(), current);
    // The two bounds differ only when the current zoom is itself a step. With the default steps,
    // 120 lies between 100 (index 8) and 150 (index 9): both bounds are 9, so +1 gives 9 + 1 - 1 =
    // 9, which is 150, and -1 gives 8, which is 100. From 100, +1 gives 150 and -1 gives 90. The
    // searches need the steps in ascending order.
    const auto atOrAbove = std::lower_bound(zoomSteps_.begin(), zoomSteps_.end(), current);
    int target = 0;
    if (steps > 0) {
        target = static_cast<int>(above - zoomSteps_.begin()) + steps - 1;
    } else {
        target = static_cast<int>(atOrAbove - zoomSteps_.begin()) + steps;
    }
    target = std::clamp(target, 0, count - 1);
    const int percent = zoomSteps_[static_cast<size_t>(target)];
    // Reached at either end of the steps, where clamping leads back to the current zoom; no layout
    // is done and no ZoomChanged is raised.
    if (percent == current) {
        return;
    }
    ZoomKeepingPoint(percent, anchor.value_or(viewport()->rect().center()));
}

void TOrgControl::ApplyPendingWheelZoom() {
    const int steps = pendingWheelSteps_;
    // Cleared before zooming, so that steps arriving during the zoom count towards the next run
    // instead of being wiped.
    pendingWheelSteps_ = 0;
    ZoomBySteps(steps, wheelAnchor_);
}

void TOrgControl::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    wheelDelta_ += event->angleDelta().y();
    // Fine-grained wheels send parts of a step. Three deltas of 50 add up to 150, which makes one
    // step and leaves 30 for later. The division rounds towards zero, so -150 likewise gives -1
    // and leaves -30.
    const int steps = wheelDelta_ / 120;
    if (steps == 0) {
        return;
    }
    wheelDelta_ -= steps * 120;
    pendingWheelSteps_ += steps;
    wheelAnchor_ = viewport()->mapFromGlobal(event->globalPosition()).toPoint();
    // Starting a timer that already runs restarts it, so steps made before it fires share one
    // zoom, at the last pointer position.
    wheelZoomTimer_->start();
}

void TOrgControl::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const int key = event->key();
    if (ctrl) {
        // Equal is accepted as well because on many keyboards plus is the shifted equals key.
        if (key == Qt::Key_Plus || key == Qt::Key_Equal) {
            ZoomBySteps(+1);
        } else if (key == Qt::Key_Minus) {
            ZoomBySteps(-1);
        } else if (key == Qt::Key_0) {
            // Goes straight to the home zoom, which need not be one of the zoom steps.
            if (chart_->ZoomPercent != kHomeZoom) {
                ZoomKeepingPoint(kHomeZoom, viewport()->rect().center());
            }
        } else {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        event->accept();
        return;
    }
    TOrgBase* next = nullptr;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (!selected_) {
            next = FirstRoot(*chart_);
        } else if (key == Qt::Key_Up) {
            next = BoxAbove(*selected_);
        } else if (key == Qt::Key_Down) {
            next = BoxBelow(*selected_);
        } else {
            next = BoxBeside(*chart_, *selected_, key == Qt::Key_Left ? -1 : +1);
        }
        break;
    case Qt::Key_Home:
        next = FirstRoot(*chart_);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected_ && selected_->OnDblClick) {
            // Called through a copy: the handler may rebuild the chart, which frees the box
            // together with its own OnDblClick while the call is still running.
            const auto handler = selected_->OnDblClick;
            handler(selected_);
        }
        event->accept();
        return;
    case Qt::Key_PageUp:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        event->accept();
        return;
    case Qt::Key_PageDown:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        event->accept();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Accepted even when there is no box in that direction; the selection then stays where it is.
    event->accept();
    if (next) {
        SelectBox(next, true);
    }
}

void TOrgControl::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RepaintSelection();
    // Qt's focus lands on the control as a whole, so the selected box has to be announced again
    // each time it returns.
    if (selected_) {
        accessibility_->NotifyFocus(selected_);
    }
}

void TOrgControl::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    RepaintSelection();
}

bool TOrgControl::ShowPreview() {
    if (!TPreviewPrinter::PrinterInstalled()) {
        messages::Show(messages::Kind::Information, QString::fromUtf8(kNoPrinterPreviewMessage));
        return false;
    }
    // No owner; the window goes when this scope ends, also by a failure.
    TPreviewForm form;
    // The order matters: the page store is filled from the pages just rendered, and the form is
    // then given the printer that holds them.
    RenderPages();
    FillPageStore();
    form.SetPages(printer_.get());
    form.SetGrid(chart_->PageControl().RowPages(), chart_->PageControl().ColPages());
    // One place for each kept sheet, column first, in the order of the sheets.
    for (const Sheet& sheet : chart_->KeptSheets()) {
        form.SheetPlaces.emplace_back(sheet.column, sheet.row);
    }
    // Blocks until the window is closed. The result is true however it was closed, as it only
    // tells that the preview was shown.
    form.exec();
    return true;
}

} // namespace velorin
