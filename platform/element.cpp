/*
 * Links an element to its layer and reports what needs repainting. Attaching, detaching and moving
 * go through the layer, which keeps the index that finds elements; the handlers at the end are
 * empty defaults for subclasses.
 */
#include <velorin/platform/element.h>

#include <velorin/platform/element_layer.h>

namespace velorin {

Element::Element(ElementLayer* parent) {
    SetParent(parent);
}

Element::~Element() {
    if (parent_) {
        Invalidate();
        parent_->Detach(this);
    }
}

void Element::SetParent(ElementLayer* parent) {
    if (parent == parent_) {
        return;
    }
    if (parent_) {
        Invalidate();
        parent_->Detach(this);
    }
    if (parent) {
        parent->Attach(this);
    }
    Invalidate();
}

void Element::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) {
        return;
    }
    // Two requests are needed: this one covers the old rectangle, the one after the move the new.
    // Reindex reads PaintRect, so the fields must be set first.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (parent_) {
        parent_->Reindex(this);
    }
    Invalidate();
}

void Element::SetVisible(bool on) {
    if (on == visible_) {
        return;
    }
    visible_ = on;
    // Invalidate would stay silent here when hiding, because visible_ is already false.
    if (parent_) {
        parent_->RequestUpdate(PaintRect());
    }
}

void Element::Invalidate() {
    if (parent_ && visible_) {
        parent_->RequestUpdate(PaintRect());
    }
}

void Element::Paint(Canvas&) {}
void Element::MousePress(const ElementMouse&) {}
void Element::MouseMove(const ElementMouse&) {}
void Element::MouseRelease(const ElementMouse&) {}
void Element::MouseDoubleClick(const ElementMouse&) {}

} // namespace velorin
