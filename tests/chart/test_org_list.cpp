/*
 * Checks how TOrgList files boxes as main or side, finds them by code, orders them and lets go of
 * them. The chart in each test is made before the boxes and lists that use it, so it is destroyed
 * after them. CountedBox raises and lowers one shared counter, from which the lifetime tests tell
 * whether a list call has deleted its boxes or merely forgotten them.
 */
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_list.h>

#include <QApplication>
#include <QtTest>

#include <memory>
#include <vector>

using namespace velorin;

namespace {

// Shared by the tests of this program and not reset between them, so a test reads it first and
// compares against that start value.
int g_alive = 0;

// A box that counts how many of its kind are alive.
class CountedBox : public TOrgBase {
public:
    CountedBox(ElementLayer* layer, const QString& code, bool side) : TOrgBase(layer) {
        DataInfo().SetCode(code);
        DataInfo().SetSideBox(side);
        ++g_alive;
    }
    ~CountedBox() override { --g_alive; }
};

} // namespace

class TestOrgList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addFilesByTheSideFlag() {
        TOrgChart chart;
        CountedBox main(&chart, QStringLiteral("A1"), false);
        CountedBox side(&chart, QStringLiteral("S1"), true);
        TOrgList list;
        list.Add(&main);
        QCOMPARE(list.MainCount(), 1);
        list.Add(&side);
        QCOMPARE(list.MainCount(), 1);
        QCOMPARE(list.SideCount(), 1);
        QCOMPARE(list.SideItem(0), &side);
        QCOMPARE(list.MainKey(0), QStringLiteral("A1"));
    }

    // The side box is added first, so a lookup by order of adding would return it; the main box
    // with the same code must win. An unknown code gives a null pointer.
    void findBoxPrefersMainAndIgnoresCase() {
        TOrgChart chart;
        CountedBox side(&chart, QStringLiteral("X1"), true);
        CountedBox main(&chart, QStringLiteral("X1"), false);
        CountedBox upper(&chart, QStringLiteral("ABC9"), false);
        TOrgList list;
        list.Add(&side);
        list.Add(&main);
        list.Add(&upper);
        QCOMPARE(list.FindBox(QStringLiteral("X1")), &main);
        QCOMPARE(list.FindBox(QStringLiteral("abc9")), &upper);
        QCOMPARE(list.FindBox(QStringLiteral("nothing")), nullptr);
        // Keys are the codes at the time of adding.
        upper.DataInfo().SetCode(QStringLiteral("Z"));
        QCOMPARE(list.FindBox(QStringLiteral("ABC9")), &upper);
    }

    // Letter case must not count: a plain character comparison would put A0001, B0001 and C0000
    // before a0002 and b0000.
    void sortOrdersByLetterThenDigits() {
        TOrgChart chart;
        // The list holds plain pointers, so the boxes live behind unique_ptr: growing the vector
        // moves the pointers and leaves the boxes where they are.
        std::vector<std::unique_ptr<CountedBox>> boxes;
        TOrgList list;
        for (const char* code : {"B0001", "a0002", "A0001", "C0000", "b0000"}) {
            boxes.push_back(std::make_unique<CountedBox>(&chart, QString::fromLatin1(code), false));
            list.Add(boxes.back().get());
        }
        list.Sort();
        QStringList keys;
        for (int i = 0; i < list.MainCount(); ++i) {
            keys << list.MainKey(i);
        }
        QCOMPARE(keys, (QStringList{"A0001", "a0002", "b0000", "B0001", "C0000"}));
    }

    void clearLeavesBoxesAlive() {
        TOrgChart chart;
        const int before = g_alive;
        {
            // The inner block ends the life of the box, so the count reads before + 1 after Clear
            // and falls back to before at the closing brace.
            CountedBox a(&chart, QStringLiteral("A"), false);
            TOrgList list;
            list.Add(&a);
            list.Clear();
            QCOMPARE(list.MainCount(), 0);
            QCOMPARE(g_alive, before + 1);
        }
        QCOMPARE(g_alive, before);
    }

    void freeAllFreesMainBoxesAndTheirSideChildren() {
        TOrgChart chart;
        const int before = g_alive;
        TOrgList registry;
        // Made with new because FreeAll deletes them; boxes on the stack would be destroyed twice.
        auto* parent = new CountedBox(&chart, QStringLiteral("P"), false);
        auto* other = new CountedBox(&chart, QStringLiteral("Q"), false);
        parent->AddChild(new CountedBox(&chart, QStringLiteral("S1"), true));
        parent->AddChild(new CountedBox(&chart, QStringLiteral("S2"), true));
        // An ordinary child is a main box of the registry itself, freed in its own turn.
        parent->AddChild(other);
        // S1 and S2 are not added to the registry: FreeAll reaches them through their parent P.
        registry.Add(parent);
        registry.Add(other);
        QCOMPARE(g_alive, before + 4);
        QCOMPARE(chart.ElementCount(), 4);
        registry.FreeAll();
        QCOMPARE(g_alive, before);
        QCOMPARE(registry.MainCount(), 0);
        QCOMPARE(chart.ElementCount(), 0);
    }
};

VELORIN_TEST_MAIN(TestOrgList)
#include "test_org_list.moc"
