#pragma once

#include <QAccessible>

#include <memory>
#include <unordered_map>
#include <vector>

class QAccessibleInterface;

namespace velorin {

class TOrgBase;
class TOrgControl;

// What a screen reader sees of a chart control: a tree whose items are the
// visible boxes, each under the box it hangs under (boxes that hang under
// no visible box are the tree's top items).
//
// Boxes are no objects of their own, so their interfaces are made when
// something asks for one and registered with Qt's accessibility cache,
// which owns them. This object keeps their ids and deletes every one of
// them at each rebuild of the chart (Drop), before the boxes are freed: no
// interface outlives the box it describes. A box's interface holds its
// visible children in a list, so that reaching a child costs the same at
// any size of chart.
class ChartAccessibility {
public:
    explicit ChartAccessibility(TOrgControl* control);
    ~ChartAccessibility();
    ChartAccessibility(const ChartAccessibility&) = delete;
    ChartAccessibility& operator=(const ChartAccessibility&) = delete;

    // Lets Qt find the control's own interface; safe to call more than once.
    static void InstallFactory();

    // The interface of a visible box, made on first request.
    QAccessibleInterface* InterfaceOf(TOrgBase* box);
    // The boxes at the top of the tree, in the order the build made them.
    const std::vector<TOrgBase*>& TopBoxes();
    // Where a box stands among the top boxes; -1 when it is not one of them.
    int TopIndexOf(const TOrgBase* box);

    // Deletes every interface made so far; called before the boxes go.
    void Drop();
    // Tells assistive tools that the focus moved to `box`.
    void NotifyFocus(TOrgBase* box);

    TOrgControl* Control() const { return control_; }
    int InterfaceCount() const { return static_cast<int>(ids_.size()); }

private:
    TOrgControl* control_;
    std::unordered_map<TOrgBase*, QAccessible::Id> ids_;
    bool topKnown_ = false;
    std::vector<TOrgBase*> top_;
    std::unordered_map<const TOrgBase*, int> topIndex_;
};

} // namespace velorin
