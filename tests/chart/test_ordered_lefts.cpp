/*
 * Runs a seeded random mix of inserts, removals and shifts on OrderedLefts and repeats each one on
 * two std::map objects, one for the slots in order and one for those kept outside it. Slots are
 * numbered from 0 and move between the maps but are never dropped. At intervals the stored edges,
 * a range visit and a search for the first edge are compared with answers worked out from the maps
 * by plain scans.
 */
#include "support/testenv.h"
#include <velorin/chart/ordered_lefts.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <utility>
#include <vector>

using namespace velorin;

// The ordered left edges against a plain model of slots and edges, through
// enough operations that blocks split and merge many times.
class TestOrderedLefts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matchesAPlainModel_data() {
        QTest::addColumn<uint>("seed");
        QTest::addColumn<int>("spread");
        QTest::newRow("spread out") << 1u << 100000;
        // A spread of 40 starts edges at only -20 to 19, so many slots share one edge.
        QTest::newRow("many equal edges") << 2u << 40;
        QTest::newRow("far from the origin") << 3u << 2000000;
    }
    void matchesAPlainModel() {
        QFETCH(uint, seed);
        QFETCH(int, spread);
        std::mt19937 rng(seed);
        // n must be above 0. The engine's output is fixed by the standard, so a seed replays the
        // same steps everywhere.
        const auto random = [&](int n) { return int(rng() % unsigned(n)); };
        OrderedLefts lefts;
        std::map<int, int> inOrder; // slot -> left
        std::map<int, int> outside;
        int slots = 0;
        for (int step = 0; step < 6000; ++step) {
            const int op = random(10);
            // An empty order forces an insert, which keeps the removal below from calling
            // random(0).
            if (op < 4 || inOrder.empty()) {
                const int left = random(spread) - spread / 2;
                lefts.Insert(slots, left);
                inOrder[slots++] = left;
            } else if (op == 4) {
                const int left = random(spread);
                // Keep introduces a slot outside the order: its edge can be read, but MoveApart
                // does not shift it.
                lefts.Keep(slots, left);
                outside[slots++] = left;
            } else if (op == 5) {
                auto it = inOrder.begin();
                std::advance(it, random(int(inOrder.size())));
                lefts.Remove(it->first);
                outside[it->first] = it->second;
                inOrder.erase(it);
            } else if (op == 6 && !outside.empty()) {
                auto it = outside.begin();
                std::advance(it, random(int(outside.size())));
                lefts.Insert(it->first, it->second);
                inOrder[it->first] = it->second;
                outside.erase(it);
            } else {
                const int x = random(spread) - spread / 2;
                const int right = random(300);
                const int left = -random(300);
                lefts.MoveApart(x, right, left);
                // Right is at least 0 and left at most 0, so the order survives. With x = 10,
                // right = 5 and left = -3, edge 10 goes to 15 and 9 goes to 6.
                for (auto& [slot, l] : inOrder) {
                    l += l >= x ? right : left;
                }
            }
            if (step % 97 != 0) {
                continue;
            }
            for (const auto& [slot, l] : inOrder) {
                QVERIFY(lefts.InOrder(slot));
                QCOMPARE(lefts.Left(slot), l);
            }
            for (const auto& [slot, l] : outside) {
                QVERIFY(!lefts.InOrder(slot));
                QCOMPARE(lefts.Left(slot), l);
            }
            const int low = random(spread) - spread / 2;
            const int high = low + random(spread / 4 + 1);
            std::vector<std::pair<int, int>> expected;
            // INT_MAX stands for no edge found; the edges stay below four million, so none can
            // equal it.
            int first = INT_MAX;
            for (const auto& [slot, l] : inOrder) {
                if (l >= low && l <= high) {
                    expected.emplace_back(l, slot);
                }
                if (l >= low) {
                    first = std::min(first, l);
                }
            }
            std::sort(expected.begin(), expected.end());
            std::vector<std::pair<int, int>> visited;
            lefts.ForEachBetween(low, high,
                                 [&](int slot, int l) { visited.emplace_back(l, slot); });
            // Visits must come in rising order of edge, but slots with equal edges may come in any
            // order, hence the sort before comparing.
            QVERIFY(std::is_sorted(visited.begin(), visited.end(),
                                   [](const auto& a, const auto& b) { return a.first < b.first; }));
            std::sort(visited.begin(), visited.end());
            QCOMPARE(visited, expected);
            int found = 0;
            QCOMPARE(lefts.FirstFrom(low, found), first != INT_MAX);
            if (first != INT_MAX) {
                QCOMPARE(found, first);
            }
        }
    }
};

VELORIN_TEST_MAIN(TestOrderedLefts)
#include "test_ordered_lefts.moc"
