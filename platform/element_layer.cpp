#include "platform/element_layer.h"

#include "platform/element.h"

#include <QPainter>

ElementLayer::~ElementLayer() {
    for (Element* e : elements_) {
        if (e) {
            e->parent_ = nullptr;
            e->slot_ = -1;
        }
    }
}

void ElementLayer::Attach(Element* element) {
    element->parent_ = this;
    element->slot_ = static_cast<int>(elements_.size());
    elements_.push_back(element);
    ++liveCount_;
}

void ElementLayer::Detach(Element* element) {
    if (element->slot_ >= 0 && element->slot_ < static_cast<int>(elements_.size()) &&
        elements_[static_cast<size_t>(element->slot_)] == element) {
        elements_[static_cast<size_t>(element->slot_)] = nullptr;
        --liveCount_;
    }
    if (captured_ == element) {
        captured_ = nullptr;
    }
    element->parent_ = nullptr;
    element->slot_ = -1;
    // Keep removal cheap when a whole chart is freed: compact only once most
    // slots are empty.
    if (elements_.size() > 64 && static_cast<size_t>(liveCount_) * 2 < elements_.size()) {
        Compact();
    }
}

void ElementLayer::Compact() {
    size_t out = 0;
    for (Element* e : elements_) {
        if (e) {
            e->slot_ = static_cast<int>(out);
            elements_[out++] = e;
        }
    }
    elements_.resize(out);
}

std::vector<Element*> ElementLayer::Elements() const {
    std::vector<Element*> live;
    live.reserve(static_cast<size_t>(liveCount_));
    for (Element* e : elements_) {
        if (e) {
            live.push_back(e);
        }
    }
    return live;
}

void ElementLayer::PaintElements(QPainter& painter, const QRect& exposed) const {
    for (Element* e : elements_) {
        if (!e || !e->Visible()) {
            continue;
        }
        const QRect r = e->PaintRect();
        if (r.isEmpty() || !r.intersects(exposed)) {
            continue;
        }
        painter.save();
        painter.translate(r.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), r.size()), Qt::IntersectClip);
        Canvas canvas(painter, e->CanvasData());
        e->Paint(canvas);
        painter.restore();
    }
}

Element* ElementLayer::ElementAt(QPoint pos) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        Element* e = *it;
        if (e && e->Visible() && e->PaintRect().contains(pos)) {
            return e;
        }
    }
    return nullptr;
}

void ElementLayer::RequestUpdate(const QRect& rect) const {
    if (!updatesSuspended_ && onUpdate_ && !rect.isEmpty()) {
        onUpdate_(rect);
    }
}
