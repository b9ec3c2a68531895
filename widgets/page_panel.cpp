/*
 * Paints a chart's elements onto one widget and hands the pointer to whichever element it meets. A
 * paint event draws the page outline, the elements, then the selection band on top. A press
 * captures the element it hits, moves with a button held follow that capture, and the release ends
 * it. Where no element is hit the org control gets the event instead, and while its own drag runs
 * it gets all moves. With chart_ null only the background is painted and a press counts as one on
 * the empty panel.
 */
#include <velorin/widgets/page_panel.h>

#include <velorin/chart/org_base.h>
#include <velorin/platform/element.h>
#include <velorin/widgets/org_control.h>

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

namespace velorin {

namespace {

constexpr TColor kOutlineColor = PackRgb(167, 167, 167);
constexpr TColor kTagBackground = PackRgb(189, 189, 189);
constexpr TColor kTagShadow = PackRgb(138, 138, 138);
// The selection's outline: a band around the box, clear of its frame.
const QColor kSelectionColor(255, 140, 0);
// Example: a box at (10, 10) sized 100 x 50 gets an inner edge at (9, 9) sized 102 x 52 and an
// outer edge at (6, 6) sized 108 x 58.
constexpr int kSelectionGap = 1;
constexpr int kSelectionWidth = 3;

ElementMouse ToElementMouse(const QMouseEvent* e, const Element* target) {
    ElementMouse m;
    m.button = e->button();
    m.buttons = e->buttons();
    m.modifiers = e->modifiers();
    // Elements count from their own corner: the pointer at (120, 80) over an element at (100, 50)
    // becomes (20, 30).
    m.pos = e->position().toPoint() - QPoint(target->Left(), target->Top());
    return m;
}

} // namespace

TPagePanel::TPagePanel(TOrgControl* control, TOrgChart* chart, QWidget* parent)
    : QWidget(parent), control_(control), chart_(chart) {
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    // Without tracking, Qt sends moves only while a button is down, and the cursor would not
    // change as the pointer passes over the elements.
    setMouseTracking(true);
    if (chart_) {
        // The rectangle is used as panel pixels, unconverted. The handler holds a bare pointer to
        // the panel, so the chart must not call it after the panel is gone.
        chart_->SetUpdateHandler([this](const QRect& r) { update(r); });
    }
}

void TPagePanel::DrawPageTag(Canvas& canvas, int x, int y, const QString& text) {
    canvas.Font().SetColor(clWhite);
    canvas.Font().SetHeight(9);
    canvas.SetBrushColor(kTagBackground);
    // Three pixels of padding on each side: a text 50 wide at x = 10 gives right = 66, with the
    // text starting at 13.
    const int right = x + canvas.TextWidth(text) + 6;
    const int bottom = y + canvas.TextHeight(text) + 6;
    canvas.TextRect(x, y, right, bottom, x + 3, y + 3, text);
    canvas.SetPenColor(kTagShadow);
    canvas.MoveTo(right - 1, y);
    canvas.LineTo(right - 1, bottom);
    canvas.MoveTo(x, bottom);
    canvas.LineTo(right, bottom);
}

void TPagePanel::PaintOutline(Canvas& canvas, const PageOutlineGrid& g) {
    if (!g.OutlineSheets.empty()) {
        // A wall of kept boxes: each sheet's own top and left edge (the
        // next sheet's edges close it), its number at its corner.
        int n = 0;
        for (const QRect& sheet : g.OutlineSheets) {
            ++n;
            DrawPageTag(canvas, sheet.left(), sheet.top(), QStringLiteral("PAGE : %1").arg(n));
            canvas.SetPenColor(kOutlineColor);
            canvas.MoveTo(sheet.left(), sheet.top());
            // left + width, not QRect::right(), which is one less: a sheet at 0 and 100 wide
            // closes at 100, where a neighbour at 100 begins.
            canvas.LineTo(sheet.left() + sheet.width(), sheet.top());
            canvas.MoveTo(sheet.left(), sheet.top());
            canvas.LineTo(sheet.left(), sheet.top() + sheet.height());
            canvas.MoveTo(sheet.left() + sheet.width(), sheet.top());
            canvas.LineTo(sheet.left() + sheet.width(), sheet.top() + sheet.height());
            canvas.MoveTo(sheet.left(), sheet.top() + sheet.height());
            canvas.LineTo(sheet.left() + sheet.width(), sheet.top() + sheet.height());
        }
        return;
    }
    const int x0 = g.OutlineOriginX;
    const int y0 = g.OutlineOriginY;
    const int w = g.OutlinePageWidth;
    const int h = g.OutlinePageHeight;
    const int cols = g.OutlineColumns;
    const int rows = g.OutlineRows;
    if (cols < 1 || rows < 1) {
        return;
    }
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            ++n;
            DrawPageTag(canvas, w * c + x0, h * r + y0, QStringLiteral("PAGE : %1").arg(n));
            canvas.SetPenColor(kOutlineColor);
            canvas.MoveTo(w * c + x0, h * r + y0);
            canvas.LineTo(w * (c + 1) + x0, h * r + y0);
        }
        // Starts at 1, so only the dividers between columns are drawn: with w = 200 and x0 = 10
        // the first stands at 210.
        for (int c = 1; c < cols; ++c) {
            canvas.SetPenColor(kOutlineColor);
            canvas.MoveTo(w * c + x0, h * r + y0);
            canvas.LineTo(w * c + x0, h * (r + 1) + y0);
        }
    }
}

void TPagePanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!chart_) {
        return;
    }
    const PageOutlineGrid& grid = chart_->OutlineGrid();
    if (grid.ShowOutline) {
        painter.setClipRect(event->rect());
        Canvas canvas(painter, canvasState_);
        PaintOutline(canvas, grid);
    }
    chart_->PaintElements(painter, event->rect());
    const TOrgBase* selected = control_->SelectedBox();
    if (selected && !chart_->PaintingHeld()) {
        PaintSelection(painter, selected->BoundsRect());
    }
}

void TPagePanel::PaintSelection(QPainter& painter, const QRect& box) {
    const QRect inner = box.adjusted(-kSelectionGap, -kSelectionGap, kSelectionGap, kSelectionGap);
    const QRect outer =
        inner.adjusted(-kSelectionWidth, -kSelectionWidth, kSelectionWidth, kSelectionWidth);
    QPainterPath band;
    // With the odd-even rule the inner rectangle is covered twice and stays unfilled, which leaves
    // only the band.
    band.setFillRule(Qt::OddEvenFill);
    band.addRect(outer);
    band.addRect(inner);
    // The band lies outside the box, so a clip left by the earlier paint steps could cut it.
    painter.setClipping(false);
    painter.fillPath(band, kSelectionColor);
}

Element* TPagePanel::Target(QPoint pos) const {
    return chart_ ? chart_->ElementAt(pos) : nullptr;
}

void TPagePanel::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (Element* e = Target(pos)) {
        // Captured before the handler runs, so that moves and the release reach this element even
        // once the pointer has left it.
        chart_->SetCaptured(e);
        if (auto* box = dynamic_cast<TOrgBase*>(e)) {
            control_->SelectBox(box);
        }
        e->MousePress(ToElementMouse(event, e));
        return;
    }
    if (chart_) {
        chart_->SetCaptured(nullptr);
    }
    control_->PagePanelMouseDown(pos);
}

void TPagePanel::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A drag begun on the empty panel keeps every move until the button is
    // released, also while the pointer passes over an element.
    if (control_->Dragging()) {
        control_->PagePanelMouseMove(pos);
        return;
    }
    Element* grabbed = chart_ ? chart_->Captured() : nullptr;
    if (grabbed && (event->buttons() != Qt::NoButton)) {
        grabbed->MouseMove(ToElementMouse(event, grabbed));
        return;
    }
    if (Element* e = Target(pos)) {
        setCursor(e->Cursor());
        e->MouseMove(ToElementMouse(event, e));
        return;
    }
    unsetCursor();
    control_->PagePanelMouseMove(pos);
}

void TPagePanel::mouseReleaseEvent(QMouseEvent* event) {
    Element* e = chart_ ? chart_->Captured() : nullptr;
    if (e) {
        chart_->SetCaptured(nullptr);
        // The element may be freed by its own handler (a rebuild); it is
        // not touched afterwards.
        e->MouseRelease(ToElementMouse(event, e));
        return;
    }
    control_->PagePanelMouseUp();
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so the capture,
// or the start of a drag on the empty panel, has to be made here as well.
void TPagePanel::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (Element* e = Target(pos)) {
        chart_->SetCaptured(e);
        e->MouseDoubleClick(ToElementMouse(event, e));
        return;
    }
    control_->PagePanelMouseDown(pos);
}

void TPagePanel::wheelEvent(QWheelEvent* event) {
    // The chart control decides what the wheel does over the chart (Ctrl:
    // zoom, else scroll), also for a wheel event that is not passed on to
    // parents (one sent by a program rather than the window system).
    QCoreApplication::sendEvent(control_->viewport(), event);
    // Accepted whatever the viewport did with it, so that Qt does not pass it on to the parents
    // and have the wheel act twice.
    event->accept();
}

bool TPagePanel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        Element* e = Target(help->pos());
        if (e && e->ShowHint() && !e->Hint().isEmpty()) {
            // PaintRect bounds the tip: it goes away when the pointer leaves that rectangle, which
            // makes room for the next element's hint.
            QToolTip::showText(help->globalPos(), e->Hint(), this, e->PaintRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace velorin
