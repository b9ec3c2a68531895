#pragma once

#include <velorin/platform/canvas.h>

#include <QPoint>
#include <QRect>
#include <QString>
#include <Qt>

namespace velorin {

class ElementLayer;

// Mouse input as an element receives it, in the element's own coordinates.
struct ElementMouse {
    Qt::MouseButton button = Qt::NoButton; // the button that changed, for press and release
    Qt::MouseButtons buttons;              // buttons held
    Qt::KeyboardModifiers modifiers;
    QPoint pos;
};

// A windowless element: a rectangle on its parent layer, in the layer's
// coordinates, that paints on the layer's surface and takes mouse input
// there. It keeps its own pen, brush and font between paints. An element
// never owns its layer; the layer only refers to its elements.
class Element {
public:
    explicit Element(ElementLayer* parent = nullptr);
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    ElementLayer* Parent() const { return parent_; }
    void SetParent(ElementLayer* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    // The element's rectangle in layer coordinates (empty when a size is not positive).
    QRect BoundsRect() const { return QRect(left_, top_, width_, height_); }
    // Where the element paints, takes the mouse and asks for repaints (layer
    // coordinates). By default BoundsRect(); an element whose geometry may run
    // backwards from its Left or Top (a negative extent) covers its normalised
    // rectangle instead. Paint() then gets the canvas at this rectangle's origin.
    virtual QRect PaintRect() const { return BoundsRect(); }

    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    // The tooltip text. An element may make it from its own state when
    // asked rather than keep it made.
    virtual QString Hint() const { return hint_; }
    virtual void SetHint(const QString& hint) { hint_ = hint; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on) { showHint_ = on; }
    Qt::CursorShape Cursor() const { return cursor_; }
    void SetCursor(Qt::CursorShape shape) { cursor_ = shape; }

    // The persistent drawing state of the element's own canvas.
    CanvasState& CanvasData() { return canvas_; }
    const CanvasState& CanvasData() const { return canvas_; }

    // Asks the layer to repaint the element's rectangle.
    void Invalidate();

    // Paints in the element's own coordinates; the layer has clipped the
    // canvas to the element's rectangle.
    virtual void Paint(Canvas& canvas);

    virtual void MousePress(const ElementMouse& mouse);
    virtual void MouseMove(const ElementMouse& mouse);
    virtual void MouseRelease(const ElementMouse& mouse);
    virtual void MouseDoubleClick(const ElementMouse& mouse);

private:
    friend class ElementLayer;
    // Largest members first and the flags together: a chart holds tens of
    // thousands of elements, and padding between members is paid by each.
    ElementLayer* parent_ = nullptr;
    unsigned long long serial_ = 0; // attach order on the parent: paint and hit order
    QString hint_;
    CanvasState canvas_;
    QRect cells_;                // cells of the parent's index that hold the element
    int slot_ = -1;              // position in the parent's list
    mutable unsigned visit_ = 0; // last query that met the element
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    int tag_ = 0;
    Qt::CursorShape cursor_ = Qt::ArrowCursor;
    bool oversize_ = false; // kept in the parent's list of very large elements
    bool inBulk_ = false;   // filed in the parent's bulk-built cells
    bool visible_ = true;
    bool showHint_ = false;
};

} // namespace velorin
