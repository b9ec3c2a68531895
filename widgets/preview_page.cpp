/*
 * Passes a sheet's paint and mouse events to callbacks set from outside; an event whose callback
 * is unset does nothing. The mouse handlers skip the base class, so Qt keeps the events accepted
 * and does not pass them on to the parent sheet.
 */
#include <velorin/widgets/preview_page.h>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace velorin {

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

void TPaintBox::paintEvent(QPaintEvent* event) {
    if (OnPaint) {
        QPainter painter(this);
        OnPaint(*this, painter, event->rect());
    }
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) {
        OnMouseDown(*this, event->buttons(), event->position().toPoint());
    }
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) {
        OnMouseMove(*this, event->position().toPoint());
    }
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp) {
        OnMouseUp(*this, event->position().toPoint());
    }
}

TPage::TPage(QWidget* owner) : QWidget(owner), paintArea_(new TPaintBox(this)) {
    // Without this Qt would not fill the child widget with the palette's white.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // An explicit hide keeps the sheet hidden when its owner is shown; it needs its own show call.
    hide();
}

void TPage::SetPaintAreaName(const QString& text) {
    paintArea_->setObjectName(QStringLiteral("PB_") + text);
}

void TPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    paintArea_->setGeometry(rect());
}

} // namespace velorin
