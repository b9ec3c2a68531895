#pragma once

#include <QPoint>
#include <QRect>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class QPainter;

namespace velorin {

class Element;

// The surface that carries windowless elements: it keeps them in creation
// order, paints those that meet an exposed rectangle (each translated to its
// own origin and clipped to its own rectangle) and finds the topmost visible
// element under a point. It refers to its elements without owning them;
// whoever creates an element frees it, and an element leaves its layer when
// it is freed. A layer freed first detaches the elements still on it.
//
// A grid of cells indexes the elements by where they paint, so that painting
// a view or finding the element under the pointer costs what lies there, not
// what the whole chart holds.
class ElementLayer {
public:
    ElementLayer() = default;
    virtual ~ElementLayer();
    ElementLayer(const ElementLayer&) = delete;
    ElementLayer& operator=(const ElementLayer&) = delete;

    // Paints every visible element that meets `exposed` (layer coordinates)
    // in creation order. The painter is in layer coordinates.
    void PaintElements(QPainter& painter, const QRect& exposed) const;

    // The topmost (last created) visible element whose rectangle holds `pos`.
    Element* ElementAt(QPoint pos) const;

    int ElementCount() const { return liveCount_; }
    // Live elements in creation order.
    std::vector<Element*> Elements() const;

    // Repaint request for a rectangle in layer coordinates; the view that
    // shows the layer sets the handler.
    void RequestUpdate(const QRect& rect) const;
    void SetUpdateHandler(std::function<void(const QRect&)> handler) {
        onUpdate_ = std::move(handler);
    }

    // While suspended, repaint requests are dropped (used while thousands of
    // elements move at once; the mover repaints the whole view afterwards).
    void SetUpdatesSuspended(bool on) { updatesSuspended_ = on; }
    bool UpdatesSuspended() const { return updatesSuspended_; }

    // While held, PaintElements paints nothing: the elements are in the
    // middle of moving (a zoom) and their geometry is not yet what a view
    // may show.
    void SetPaintingHeld(bool on) { paintingHeld_ = on; }
    bool PaintingHeld() const { return paintingHeld_; }

    // While one of these lives, elements that move, come or go leave the cell
    // index alone, and the index is built once when the last one ends: a
    // build moves thousands of elements many times over. Queries in between
    // walk every element. The index built then lies in a few flat arrays, so
    // building and dropping it leaves no litter of small blocks behind.
    class DeferredIndex {
    public:
        explicit DeferredIndex(ElementLayer& layer);
        ~DeferredIndex();
        DeferredIndex(const DeferredIndex&) = delete;
        DeferredIndex& operator=(const DeferredIndex&) = delete;

    private:
        ElementLayer& layer_;
    };

    // The element holding the mouse between a press and its release; it is
    // cleared when that element leaves the layer.
    Element* Captured() const { return captured_; }
    void SetCaptured(Element* element) { captured_ = element; }

private:
    friend class Element;
    void Attach(Element* element);
    void Detach(Element* element);
    void Reindex(Element* element);
    void IndexInsert(Element* element);
    void IndexRemove(Element* element);
    void Compact();
    void ClearIndex();
    void BuildBulk();
    // Where the bulk-built entries of one cell lie in bulkElements_ (begin,
    // end); an empty range when the cell has none.
    std::pair<std::uint32_t, std::uint32_t> BulkCell(std::uint64_t key) const;
    // Visible elements meeting `area`, in attach order.
    std::vector<Element*> Query(const QRect& area) const;

    static std::uint64_t CellKey(int cx, int cy) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
               static_cast<std::uint32_t>(cy);
    }

    std::vector<Element*> elements_; // creation order; freed slots are null
    std::unordered_map<std::uint64_t, std::vector<Element*>> cells_;
    std::vector<Element*> oversize_; // elements spanning too many cells to file
    // Cells filed in bulk: sorted keys, where each key's entries start in
    // bulkElements_ (one more than keys), and the entries, null where an
    // element has left since. Elements moved or added later go to cells_.
    std::vector<std::uint64_t> bulkKeys_;
    std::vector<std::uint32_t> bulkStart_;
    std::vector<Element*> bulkElements_;
    unsigned long long nextSerial_ = 1;
    mutable unsigned visitMark_ = 0;
    int liveCount_ = 0;
    bool updatesSuspended_ = false;
    bool paintingHeld_ = false;
    int indexDeferrals_ = 0;
    Element* captured_ = nullptr;
    std::function<void(const QRect&)> onUpdate_;
};

} // namespace velorin
