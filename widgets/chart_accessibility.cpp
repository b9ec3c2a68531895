/*
 * Presents the organisation chart to assistive technology as a tree, with the control as root and
 * the visible boxes as items. Qt asks ChartFactory for the control's interface; from there the
 * tree is walked through ChartAccessibility, which makes the interface of a box on first request,
 * registers it with Qt and remembers its id. Child lists and index maps are snapshots taken on
 * first use, so Drop has to run when boxes are removed or their visibility or structure changes,
 * after which the tree is built anew on demand.
 */
#include <velorin/widgets/chart_accessibility.h>

#include <velorin/chart/box_navigation.h>
#include <velorin/chart/org_base.h>
#include <velorin/widgets/org_control.h>

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QWindow>

namespace velorin {

namespace {

// The box's rectangle in screen coordinates.
QRect ScreenRect(const TOrgControl& control, const TOrgBase& box) {
    // Box bounds are panel coordinates, in which 3000 is the view's edge at scroll position 0. A
    // box at x 3100 with the view scrolled by 40 is at 3100 - 3000 - 40 = 60 in the viewport.
    const QPoint scroll(control.HorzPosition(), control.VertPosition());
    const QRect inViewport = box.BoundsRect().translated(-QPoint(3000, 3000) - scroll);
    return QRect(control.viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

// Index of `box` in `boxes`, with a map made on the first question.
int IndexIn(const std::vector<TOrgBase*>& boxes, std::unordered_map<const TOrgBase*, int>& index,
            const TOrgBase* box) {
    // An empty map means it has not been built yet. It is filled once and then trusted, so it must
    // be cleared whenever the list changes; it saves a linear search for each question about an
    // index.
    if (index.empty() && !boxes.empty()) {
        index.reserve(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            index.emplace(boxes[i], static_cast<int>(i));
        }
    }
    const auto found = index.find(box);
    return found == index.end() ? -1 : found->second;
}

class BoxAccessible;

// Declared ahead because indexOfChild calls it inside the class, while its dynamic_cast needs the
// complete class and so is defined below.
BoxAccessible* AsBox(QAccessibleInterface* iface);

// One visible box as a tree item.
class BoxAccessible : public QAccessibleInterface {
public:
    // Collects the visible children once, those of the main list before those of the side list,
    // and this order gives the child indexes. Later changes to the box's children are not noticed.
    BoxAccessible(ChartAccessibility& owner, TOrgBase* box) : owner_(owner), box_(box) {
        for (const auto* list : {&box->Children().MainList(), &box->Children().SideList()}) {
            for (const auto& entry : *list) {
                if (entry.second && entry.second->Visible()) {
                    children_.push_back(entry.second);
                }
            }
        }
    }

    TOrgBase* Box() const { return box_; }

    bool isValid() const override { return true; }
    // Qt sees no QObject behind this interface, so no object's destruction removes it;
    // ChartAccessibility::Drop does.
    QObject* object() const override { return nullptr; }
    // The handle is that of the top-level window and is null until the native window exists.
    QWindow* window() const override { return owner_.Control()->window()->windowHandle(); }

    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (TOrgBase* child : children_) {
            if (ScreenRect(*owner_.Control(), *child).contains(x, y)) {
                return owner_.InterfaceOf(child);
            }
        }
        return nullptr;
    }
    // The same BoxAbove test decides which boxes TopBoxes lists, so walking up from a top box ends
    // at the control that lists it as a child.
    QAccessibleInterface* parent() const override {
        if (TOrgBase* above = BoxAbove(*box_)) {
            return owner_.InterfaceOf(above);
        }
        return QAccessible::queryAccessibleInterface(owner_.Control());
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        return owner_.InterfaceOf(children_[static_cast<size_t>(index)]);
    }
    int childCount() const override { return static_cast<int>(children_.size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The const_cast only satisfies AsBox's signature; nothing is modified. An interface of
        // another kind, or null, gives -1.
        const BoxAccessible* box = AsBox(const_cast<QAccessibleInterface*>(child));
        return box ? IndexIn(children_, childIndex_, box->Box()) : -1;
    }

    QString text(QAccessible::Text t) const override {
        const TOrgItemList& lines = box_->DataInfo().ContentInfo().Items;
        if (t == QAccessible::Name) {
            // The first line names the unit; a box without lines has its code.
            const QString name = lines.LineCount() > 0 ? lines.LineText(0).trimmed() : QString();
            return name.isEmpty() ? box_->DataInfo().GetCode() : name;
        }
        if (t == QAccessible::Description) {
            QStringList rest;
            // Lines after the first are joined and blank ones skipped: "Sales", " ", "Floor 2",
            // "12 posts" has the name "Sales" and the description "Floor 2, 12 posts".
            for (int i = 1; i < lines.LineCount(); ++i) {
                const QString text = lines.LineText(i).trimmed();
                if (!text.isEmpty()) {
                    rest << text;
                }
            }
            return rest.join(QStringLiteral(", "));
        }
        return QString();
    }
    // The tree is read-only for assistive tools, so a request to change a text is ignored.
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return ScreenRect(*owner_.Control(), *box_); }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const TOrgControl* control = owner_.Control();
        s.selectable = true;
        s.focusable = true;
        s.selected = control->SelectedBox() == box_;
        // Keyboard focus stays with the control; a box counts as focused when it is the selected
        // one and the control has the focus.
        s.focused = s.selected && control->hasFocus();
        // Children that are not visible were left out by the constructor, so a box reports
        // children and an open state together or not at all.
        s.expandable = !children_.empty();
        s.expanded = !children_.empty();
        // rect() is in screen coordinates and is mapped back to the viewport for the comparison. A
        // box that is partly in view is not offscreen.
        s.offscreen = !control->viewport()->rect().intersects(
            QRect(control->viewport()->mapFromGlobal(rect().topLeft()), rect().size()));
        return s;
    }

private:
    ChartAccessibility& owner_;
    TOrgBase* box_;
    std::vector<TOrgBase*> children_;
    // Mutable because the const indexOfChild fills it on its first call.
    mutable std::unordered_map<const TOrgBase*, int> childIndex_;
};

BoxAccessible* AsBox(QAccessibleInterface* iface) {
    return dynamic_cast<BoxAccessible*>(iface);
}

// The chart control as the tree's root.
class ChartControlAccessible : public QAccessibleWidget {
public:
    explicit ChartControlAccessible(TOrgControl* control)
        : QAccessibleWidget(control, QAccessible::Tree, QStringLiteral("Organisation chart")) {}

    // The cast holds because ChartFactory makes this interface for a TOrgControl alone.
    TOrgControl* Control() const { return static_cast<TOrgControl*>(widget()); }
    ChartAccessibility& Owner() const { return Control()->Accessibility(); }

    // Asking for the count may build the list of top boxes, which is then kept until Drop.
    int childCount() const override { return static_cast<int>(Owner().TopBoxes().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto& top = Owner().TopBoxes();
        if (index < 0 || index >= static_cast<int>(top.size())) {
            return nullptr;
        }
        return Owner().InterfaceOf(top[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const BoxAccessible* box = AsBox(const_cast<QAccessibleInterface*>(child));
        return box ? Owner().TopIndexOf(box->Box()) : -1;
    }
    QAccessibleInterface* focusChild() const override {
        // The selected box may lie at any depth of the tree, so it is looked up directly and not
        // among the top boxes.
        TOrgBase* selected = Control()->SelectedBox();
        return selected ? Owner().InterfaceOf(selected) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (TOrgBase* box : Owner().TopBoxes()) {
            if (ScreenRect(*Control(), *box).contains(x, y)) {
                return Owner().InterfaceOf(box);
            }
        }
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return QStringLiteral("Organisation chart");
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* ChartFactory(const QString& className, QObject* object) {
    // Qt passes the class name from the meta-object, namespace included, so the string has to
    // follow if either is renamed. Returning null lets Qt go on to other factories.
    if (className == QLatin1String("velorin::TOrgControl") && object && object->isWidgetType()) {
        return new ChartControlAccessible(static_cast<TOrgControl*>(object));
    }
    return nullptr;
}

} // namespace

ChartAccessibility::ChartAccessibility(TOrgControl* control) : control_(control) {}

ChartAccessibility::~ChartAccessibility() {
    // The box interfaces hold a reference to this object, so they must be gone before it is.
    Drop();
}

void ChartAccessibility::InstallFactory() {
    // A static local is initialised once, so calling this for each control still installs a single
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(ChartFactory);
        return true;
    }();
    (void)installed;
}

QAccessibleInterface* ChartAccessibility::InterfaceOf(TOrgBase* box) {
    if (!box) {
        return nullptr;
    }
    // The key is the box's address. Without a Drop before a box is deleted, a new box at the same
    // address would be given the old interface.
    const auto found = ids_.find(box);
    if (found != ids_.end()) {
        return QAccessible::accessibleInterface(found->second);
    }
    auto* iface = new BoxAccessible(*this, box);
    // Registering hands the interface to Qt, which deletes it in deleteAccessibleInterface; the id
    // is kept for later lookups and for Drop.
    ids_.emplace(box, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

const std::vector<TOrgBase*>& ChartAccessibility::TopBoxes() {
    // A flag is used and not the emptiness of the list, so a chart without visible boxes is not
    // searched again on each call.
    if (!topKnown_) {
        topKnown_ = true;
        for (TOrgBase* box : ChartBoxes(control_->Chart())) {
            if (box->Visible() && !BoxAbove(*box)) {
                top_.push_back(box);
            }
        }
    }
    return top_;
}

int ChartAccessibility::TopIndexOf(const TOrgBase* box) {
    return IndexIn(TopBoxes(), topIndex_, box);
}

void ChartAccessibility::Drop() {
    // Interfaces are deleted while their ids are still known, then the ids, the top list and its
    // index map are cleared together so that none outlives the others. Pointers handed out earlier
    // by InterfaceOf are invalid from here on.
    for (const auto& [box, id] : ids_) {
        QAccessible::deleteAccessibleInterface(id);
    }
    ids_.clear();
    topKnown_ = false;
    top_.clear();
    topIndex_.clear();
}

void ChartAccessibility::NotifyFocus(TOrgBase* box) {
    // For a null box InterfaceOf returns null and no event is sent. Otherwise the interface is
    // made now if nobody has asked for it yet, since the event needs one to refer to.
    if (QAccessibleInterface* iface = InterfaceOf(box)) {
        QAccessibleEvent event(iface, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace velorin
