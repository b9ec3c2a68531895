#pragma once

#include "chart/org_data_info.h"
#include "chart/org_list.h"
#include "platform/element.h"

#include <functional>
#include <memory>

class TOrgChart;

// One box of the chart: a windowless element on the chart's page layer that
// shows the text lines of one unit. It owns its own copy of its description
// and its Children list (not the boxes in it). Geometry is in panel pixels.
class TOrgBase : public Element {
public:
    explicit TOrgBase(ElementLayer* owner);
    ~TOrgBase() override;

    int BaseLeft = 0;
    int BaseTop = 0;
    int BaseWidth = 80;
    int BaseHeight = 40;
    int PlacedLeft = 0;
    int PlacedTop = 0;

    void PlaceAt(int x, int y);
    // Copies the description, sizes the box from its lines, fonts and limits,
    // applies its visibility and runs the content paint once.
    void AssignDataInfo(const TOrgBaseDataInfo& description);

    TOrgBaseDataInfo& DataInfo() { return *dataInfo_; }
    const TOrgBaseDataInfo& DataInfo() const { return *dataInfo_; }
    TOrgBase* ParentBox() const { return parentBox_; }
    void SetParentBox(TOrgBase* box) { parentBox_ = box; }
    TOrgList& Children() { return *children_; }
    const TOrgList& Children() const { return *children_; }
    void AddChild(TOrgBase* child);

    void SaveBase();
    void Rescale(double factor);
    int ScaleByZoom(int n) const;
    int MeasureLineWidth(const TItemStyle& line, const QString& text = QString()) const;
    int MeasureLineHeight(const TItemStyle& line) const;

    // Painting (screen or print canvas, by the chart's PaintToScreen).
    void Paint(Canvas& canvas) override;
    // `screen` is the box's own canvas when painting on screen; null outside a
    // screen paint (the first paint at AssignDataInfo, the print path).
    void PaintContent(Canvas* screen);
    void DrawLinesRecorded(Canvas& canvas, const QRect& rect);
    void DrawLines(Canvas& canvas, const QRect& rect);

    // The outline colour of the shape's own painting.
    TColor ShapePenColor() const { return shapePenColor_; }

    // The box's own double-click handler; by default it raises the chart's
    // OnOrgDblClick. A host that assigns it replaces that.
    std::function<void(TOrgBase*)> OnDblClick;

    void MouseRelease(const ElementMouse& mouse) override;
    void MouseDoubleClick(const ElementMouse& mouse) override;

    TOrgChart* Chart() const;

private:
    void RaiseOrgDrawing();
    void SetHintFromLines();

    TColor shapePenColor_ = clBlack;
    TOrgBase* parentBox_ = nullptr;
    std::unique_ptr<TOrgList> children_;
    std::unique_ptr<TOrgBaseDataInfo> dataInfo_;
};
