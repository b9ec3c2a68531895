/*
 * Checks what assistive tools learn about a chart: its boxes as a tree, the selected box as the
 * focus, and the end of the item interfaces when the chart is rebuilt. Build() feeds the same five
 * units to a TOrgControl, and the tests then question it through QAccessible. Tests that send keys
 * need the active window of ShownChart, and the one that listens for events also needs
 * ScreenReaderStandIn, whose vector is reached through a global pointer. Item interfaces are made
 * when first asked for, so the order of queries decides how many exist.
 */
#include "support/testenv.h"

#include <velorin/chart/box_navigation.h>
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_base.h>
#include <velorin/widgets/chart_accessibility.h>
#include <velorin/widgets/org_control.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <vector>

using namespace velorin;

namespace {

// The first line doubles as the name of the node, and an empty list gives an empty name. Type "01"
// also marks the unit as a side box.
void AddUnit(TDataControl& feed, const QString& code, double level, const QString& high,
             const QStringList& lines, const QString& type = QStringLiteral("00")) {
    TOrgBaseDataInfo info;
    info.SetCode(code);
    info.SetSideBox(type == QLatin1String("01"));
    // Drops any lines a new info starts with, so the box has exactly the given ones.
    info.ContentInfo().Items.ClearLines();
    for (const QString& line : lines) {
        info.ContentInfo().Items.AddLine(line);
    }
    feed.AddNode(code, lines.value(0), level, high, type, &info);
}

// A root with two ordinary children, a staff unit and a grandchild.
void Build(TOrgControl& control) {
    TDataControl feed;
    feed.SetRootCode(QStringLiteral("A0000"));
    // The single-space lines stand between name, title and person, and must not turn up in the
    // description. The staff unit is fed before Sales and Research, although the tree has to list
    // it after them.
    AddUnit(feed, "A0000", 1, "", {"Head Office", " ", "CEO", " ", QString::fromUtf8("김태호")});
    AddUnit(feed, "A0010", 2, "A0000", {"Secretariat", " ", "Head", " ", "Lee Sujin"}, "01");
    AddUnit(feed, "A1000", 2, "A0000", {"Sales", " ", "Director", " ", "Park Jimin"});
    AddUnit(feed, "A2000", 2, "A0000", {"Research"});
    AddUnit(feed, "A1100", 3, "A1000", {"Seoul Branch", " ", "Manager", " ", "Choi Yeong"});
    control.BuildChart(&feed, true);
}

// The focus events a screen reader would be sent, by the name of the item.
std::vector<QString>* focusEvents = nullptr;

// Qt takes a plain function pointer as its update handler, so the recorder cannot carry state and
// writes through the global pointer. Events of other types, or without an interface, are passed
// over.
void RecordFocus(QAccessibleEvent* event) {
    if (focusEvents && event->type() == QAccessible::Focus && event->accessibleInterface()) {
        focusEvents->push_back(event->accessibleInterface()->text(QAccessible::Name));
    }
}

// Switches the platform's accessibility on, as a screen reader starting up
// does, and listens to what it would be told, for the life of the object.
class ScreenReaderStandIn {
public:
    ScreenReaderStandIn() {
        // The vector is in place before the handler is installed, and the destructor takes the
        // handler away before it resets the pointer, so no event is written to a vector that is
        // gone.
        focusEvents = &events;
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QAccessible::installUpdateHandler(RecordFocus);
    }
    ~ScreenReaderStandIn() {
        QAccessible::installUpdateHandler(nullptr);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
        focusEvents = nullptr;
    }
    // The global pointer refers to this object's own vector, and the destructor of a copy would
    // end the listening for the original too.
    ScreenReaderStandIn(const ScreenReaderStandIn&) = delete;
    ScreenReaderStandIn& operator=(const ScreenReaderStandIn&) = delete;

    std::vector<QString> events;
};

// The sample chart in a window of its own, shown, for tests that send keys.
struct ShownChart {
    // `window` is declared before `control` because members are initialised in that order and the
    // control needs its parent. The window deletes the control, so a test must not.
    ShownChart() : control(new TOrgControl(&window, true)) {
        control->resize(800, 600);
        window.resize(800, 600);
        Build(*control);
        window.show();
        // Activation is only requested here; a test has to wait for the window to become active
        // before it sends keys.
        window.activateWindow();
    }
    QWidget window;
    TOrgControl* control; // the window's child
};

// Asking for a child makes its interface, so this call also raises the number of interfaces the
// control keeps.
QStringList ChildNames(QAccessibleInterface* iface) {
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i) {
        names << iface->child(i)->text(QAccessible::Name);
    }
    return names;
}

} // namespace

class TestChartAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theChartIsATreeOfItsBoxes() {
        TOrgControl control(nullptr, true);
        control.resize(800, 600);
        Build(control);
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&control);
        QVERIFY(chart);
        QCOMPARE(chart->role(), QAccessible::Tree);
        QCOMPARE(ChildNames(chart), QStringList{"Head Office"});

        QAccessibleInterface* root = chart->child(0);
        QCOMPARE(root->role(), QAccessible::TreeItem);
        // The first line is the name; the rest is joined with commas, leaving out the blank lines.
        // Research has just its name, so its description is empty.
        QCOMPARE(root->text(QAccessible::Description), QString::fromUtf8("CEO, 김태호"));
        QCOMPARE(root->parent(), chart);
        QCOMPARE(chart->indexOfChild(root), 0);
        // Ordinary children first, then staff units.
        QCOMPARE(ChildNames(root), (QStringList{"Sales", "Research", "Secretariat"}));
        QAccessibleInterface* research = root->child(1);
        QCOMPARE(research->text(QAccessible::Description), QString());
        QCOMPARE(root->indexOfChild(research), 1);
        QCOMPARE(research->parent(), root);
        QCOMPARE(research->childCount(), 0);
        QAccessibleInterface* branch = root->child(0)->child(0);
        QCOMPARE(branch->text(QAccessible::Name), QStringLiteral("Seoul Branch"));
        QCOMPARE(branch->parent()->parent(), root);
        // The same item is the same interface, however it is reached.
        QCOMPARE(root->child(0), branch->parent());
        // The root has three children, so 3 is one past the end; indexes out of range give null.
        QVERIFY(root->child(3) == nullptr);
        QVERIFY(root->child(-1) == nullptr);

        // The box's place on screen.
        const TOrgBase* box = FirstRoot(control.Chart());
        // Only the sizes are compared, because rect() is in screen coordinates and BoundsRect() is
        // not.
        QCOMPARE(root->rect().size(), box->BoundsRect().size());
    }

    void selectionIsFocusForAssistiveTools() {
        ShownChart shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        TOrgControl* control = shown.control;
        QWidget& window = shown.window;
        control->setFocus();
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(control);
        QAccessibleInterface* root = chart->child(0);
        // Building a chart selects nothing, so there is no focus child until the first key.
        QVERIFY(!root->state().selected);
        QCOMPARE(chart->focusChild(), nullptr);

        // The key goes to the window and reaches the chart through the focus, which is why
        // setFocus() comes first. Home selects the root, then Down moves the selection to its
        // first child, Sales.
        QTest::keyClick(window.windowHandle(), Qt::Key_Home);
        QVERIFY(root->state().selected);
        QVERIFY(root->state().focused);
        QCOMPARE(chart->focusChild(), root);
        QTest::keyClick(window.windowHandle(), Qt::Key_Down);
        QVERIFY(!root->state().selected);
        QVERIFY(root->child(0)->state().selected);
        QVERIFY(root->child(0)->state().focused);
        QCOMPARE(chart->focusChild(), root->child(0));
        // Focus elsewhere: still selected, no longer focused.
        control->clearFocus();
        QVERIFY(root->child(0)->state().selected);
        QVERIFY(!root->child(0)->state().focused);
    }

    void movingTheSelectionTellsTheScreenReader() {
        ShownChart shown;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        TOrgControl* control = shown.control;
        QWidget& window = shown.window;
        control->setFocus();
        QVERIFY(control->hasFocus());

        // Starts listening after the control has the focus, so that gaining it adds no event to
        // the exact list expected below.
        ScreenReaderStandIn reader;
        QVERIFY(QAccessible::isActive());
        QTest::keyClick(window.windowHandle(), Qt::Key_Home);
        QTest::keyClick(window.windowHandle(), Qt::Key_Down);
        QTest::keyClick(window.windowHandle(), Qt::Key_Right);
        // One event for each key: Home to the root, Down to its first child, Right to the next
        // sibling.
        QCOMPARE(reader.events, (std::vector<QString>{"Head Office", "Sales", "Research"}));
    }

    void aRebuildDropsEveryItemInterface() {
        TOrgControl control(nullptr, true);
        control.resize(800, 600);
        Build(control);
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&control);
        QAccessibleInterface* root = chart->child(0);
        // The ids are kept because the interface pointers dangle after the rebuild, while an id
        // can still be looked up.
        const QAccessible::Id rootId = QAccessible::uniqueId(root);
        const QAccessible::Id branchId = QAccessible::uniqueId(root->child(0)->child(0));
        // The root, Sales and Seoul Branch were asked for; Research and Secretariat were not, so
        // they have no interface yet.
        QCOMPARE(control.Accessibility().InterfaceCount(), 3);
        Build(control);
        // Nothing hands out the interfaces of the freed boxes.
        QVERIFY(QAccessible::accessibleInterface(rootId) == nullptr);
        QVERIFY(QAccessible::accessibleInterface(branchId) == nullptr);
        QCOMPARE(control.Accessibility().InterfaceCount(), 0);
        // The chart's own interface outlives the rebuild and makes a new one for the new root on
        // request.
        QAccessibleInterface* again = chart->child(0);
        QCOMPARE(again->text(QAccessible::Name), QStringLiteral("Head Office"));
        QCOMPARE(control.Accessibility().InterfaceCount(), 1);
    }
};

VELORIN_TEST_MAIN(TestChartAccessibility)
#include "test_chart_accessibility.moc"
