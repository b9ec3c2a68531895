#pragma once

#include <QWidget>

#include <functional>

namespace velorin {

// The paint area of one preview sheet: it hands its paint and mouse events to
// the window that shows it. Coordinates are the paint area's own pixels.
class TPaintBox : public QWidget {
public:
    explicit TPaintBox(QWidget* parent);

    std::function<void(TPaintBox& sender, QPainter& painter, const QRect& exposed)> OnPaint;
    // `buttons` holds every button down, the pressed one included.
    std::function<void(TPaintBox& sender, Qt::MouseButtons buttons, QPoint pos)> OnMouseDown;
    std::function<void(TPaintBox& sender, QPoint pos)> OnMouseMove;
    std::function<void(TPaintBox& sender, QPoint pos)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// One sheet of the preview: a white panel, created hidden on its owner, with
// a paint area that always fills it. The sheet owns its paint area.
class TPage : public QWidget {
public:
    explicit TPage(QWidget* owner);

    TPaintBox* PaintArea() const { return paintArea_; }
    // Names the paint area "PB_" followed by `text`.
    void SetPaintAreaName(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TPaintBox* paintArea_;
};

} // namespace velorin
