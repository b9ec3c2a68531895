#pragma once

#include <velorin/chart/box_paint_cache.h>
#include <velorin/chart/org_data_info.h>
#include <velorin/chart/org_list.h>
#include <velorin/chart/page_drawing.h>
#include <velorin/platform/element.h>

#include <functional>
#include <memory>

namespace velorin {

class TOrgChart;

// One box of the chart: a windowless element on the chart's page layer that
// shows the text lines of one unit. It owns its description (a copy of its
// node's, or the node's own where the build was handed the feed and took it
// over) and its Children list (not the boxes in it). Geometry is in panel
// pixels; the Base values are the unzoomed geometry that zoom rescales from.
//
// A box on a layer that is not a chart behaves as on a chart at 100 % that
// paints on screen and has no event handlers.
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
    // The same with a description the box takes over rather than copies.
    void AdoptDataInfo(std::unique_ptr<TOrgBaseDataInfo> description);

    TOrgBaseDataInfo& DataInfo() { return *dataInfo_; }
    const TOrgBaseDataInfo& DataInfo() const { return *dataInfo_; }
    TOrgBase* ParentBox() const { return parentBox_; }
    void SetParentBox(TOrgBase* box) { parentBox_ = box; }
    TOrgList& Children() { return children_; }
    const TOrgList& Children() const { return children_; }
    void AddChild(TOrgBase* child);

    // " " + the last line's text + " " + a carriage return as the last
    // content paint found the lines, empty when it found none; or the text
    // set since.
    QString Hint() const override;
    void SetHint(const QString& hint) override;

    void SaveBase();
    // Geometry from the Base values scaled by `factor` about the chart's grid
    // origin; the height is that of BaseHeight + 2.
    void Rescale(double factor);
    // The same about a grid origin (panel pixels) the caller already has:
    // asking the chart for it asks the printer for the page size.
    void Rescale(double factor, int originX, int originY);
    // `n` scaled by the chart's ZoomPercent (1 instead of 0 away from 100 %).
    int ScaleByZoom(int n) const;
    // The font a line's text is measured in (screen pixels): the line's font
    // scaled to the zoom in whole points.
    FontValue MeasureFont(const TItemStyle& line) const;

    // Painting on screen.
    void Paint(Canvas& canvas) override;
    // `screen` is the box's own canvas (box coordinates) during a screen
    // paint. Null outside one (the first paint at AssignDataInfo): everything
    // but the drawing happens (outline colour, OnOrgDrawing, hint) and a
    // repaint is requested.
    void PaintContent(Canvas* screen);
    // The box as it goes to paper, in page-grid printer pixels; raises
    // OnOrgDrawing like a screen paint.
    void PaintOnPage(const PageDrawing& drawing);
    // The lines at unzoomed size stretched over the box; only rect's left is used.
    void DrawLinesRecorded(Canvas& canvas, const QRect& rect);
    // The lines with fonts scaled to printer pixels, from rect's top-left.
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
    BoxLook LookBeforeDrawing() const;
    void TakeFrameColor();
    void PaintOnScreen(Canvas& canvas);
    static void DrawScreenBox(Canvas& canvas, const BoxLook& look, const TOrgItemList* lines);
    static QRect FillBandAndBody(Canvas& canvas, const BoxLook& look);
    static void DrawRule(Canvas& canvas, int w, int h);
    static void DrawTextPicture(Canvas& canvas, int left, const BoxLook& look,
                                const TOrgItemList& lines);
    void DrawLinesAt(Canvas& canvas, const QRect& rect, double ry);
    void RaiseOrgDrawing();
    void SetHintFromLines();
    // Sizes the box from its own description (see AssignDataInfo).
    void SizeFromDescription();

    TColor shapePenColor_ = clBlack;
    // The hint holds the last line's text as the content paint found it
    // (shared with the line, not copied); Hint() puts the blanks and the
    // carriage return round it when asked.
    bool hintFromLine_ = false;
    TOrgBase* parentBox_ = nullptr;
    TOrgList children_;
    std::unique_ptr<TOrgBaseDataInfo> dataInfo_;
};

} // namespace velorin
