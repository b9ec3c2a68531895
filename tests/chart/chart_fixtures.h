#pragma once

#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/org_line_group.h>
#include <velorin/platform/display_list.h>

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPolygon>
#include <QRect>

#include <initializer_list>

namespace velorin {

// Boxes, groups and segments placed by hand on a chart, for tests of
// routing, side columns and segment painting.
namespace fixtures {

inline QPolygon Poly(std::initializer_list<QPoint> points) {
    return QPolygon(QList<QPoint>(points));
}

// What the layer shows over `area` (layer pixels), on white.
inline QImage PaintArea(const ElementLayer& layer, const QRect& area) {
    QImage img(area.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(-area.topLeft());
    layer.PaintElements(p, area);
    return img;
}

// A main box on the chart, freed with the chart's registry.
inline TOrgBase* MainBox(TOrgChart& chart, const QString& code, QRect r) {
    auto* b = new TOrgBase(&chart);
    b->SetBounds(r.x(), r.y(), r.width(), r.height());
    b->DataInfo().SetCode(code);
    chart.Boxes().Add(b);
    return b;
}

// A side box of `parent`, freed with it.
inline TOrgBase* SideBox(TOrgChart& chart, TOrgBase* parent, const QString& code, QRect r) {
    auto* b = new TOrgBase(&chart);
    b->SetBounds(r.x(), r.y(), r.width(), r.height());
    b->DataInfo().SetCode(code);
    b->DataInfo().SetSideBox(true);
    parent->AddChild(b);
    return b;
}

// Stores a group of the parent and its children in the chart, as the build does.
inline TOrgLineGroup* AddGroup(TOrgChart& chart, TOrgBase* parent, QList<TOrgBase*> children) {
    TOrgLineGroup g;
    g.AddMember(parent);
    for (TOrgBase* c : children) {
        g.AddMember(c);
    }
    chart.AddLineGroup(g);
    return chart.LineGroups().GroupAt(chart.LineGroups().GroupCount() - 1);
}

// A bare segment on the chart; the caller frees it.
inline TOrgLine* Segment(TOrgChart& chart, TLineDirection dir, QRect r, int tag = 0) {
    auto* s = new TOrgLine(&chart);
    s->SetDirection(dir);
    s->SetBounds(r.x(), r.y(), r.width(), r.height());
    s->SetTag(tag);
    return s;
}

// Where page rendering draws the chart's elements: `canvas` under the
// chart's scales and panel offset.
inline PageDrawing PageDrawingOf(const TOrgChart& chart, Canvas& canvas) {
    return PageDrawing{canvas, chart.Metrics().printerScaleX, chart.Metrics().printerScaleY,
                       chart.PanelOffsetX(), chart.PanelOffsetY()};
}

// The chart's page canvas while pages render: a recording with a pen and
// brush of its own that segments must use and leave alone.
struct PageCanvas {
    explicit PageCanvas(TOrgChart& c) : chart(c), canvas(list, state) {
        state.penColor = PackRgb(200, 0, 0);
        state.brushColor = PackRgb(0, 0, 200);
    }
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    PageDrawing Drawing() { return PageDrawingOf(chart, canvas); }

    TOrgChart& chart;
    DisplayList list;
    CanvasState state;
    Canvas canvas;
};

} // namespace fixtures

} // namespace velorin
