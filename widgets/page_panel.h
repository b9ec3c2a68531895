#pragma once

#include <velorin/chart/org_chart.h>

#include <QWidget>

class QPainter;

namespace velorin {

class Element;
class TOrgControl;

// The large panel that carries every chart element. It paints its colour,
// then (when outlines are on) the page grid with its "PAGE : " tags, then the
// windowless elements of the chart's layer that meet the exposed area. Mouse
// input goes to the topmost visible element under the pointer, and to the
// chart control's drag-scrolling when there is none. Panel coordinates are
// the widget's own coordinates.
class TPagePanel : public QWidget {
    Q_OBJECT
public:
    TPagePanel(TOrgControl* control, TOrgChart* chart, QWidget* parent);

    void DetachChart() { chart_ = nullptr; }

    // The page grid as painted (also used by tests on a plain canvas).
    static void PaintOutline(Canvas& canvas, const PageOutlineGrid& grid);
    static void DrawPageTag(Canvas& canvas, int x, int y, const QString& text);
    // The selection's outline around a box (panel pixels); screen only.
    static void PaintSelection(QPainter& painter, const QRect& box);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    Element* Target(QPoint pos) const;

    TOrgControl* control_;
    TOrgChart* chart_;
    CanvasState canvasState_;
};

} // namespace velorin
