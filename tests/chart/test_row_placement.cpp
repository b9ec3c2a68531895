/*
 * Tests how a row of children is placed under its parent and how other boxes make way for it.
 * MakeRoomForRow moves the boxes already on the chart aside, and PlaceChildrenRow then sets the
 * children themselves, centred under the parent. The first tests call these two directly on boxes
 * with exact bounds. The later ones run BuildChart on generated units and compare layouts relative
 * to a root, since the shape must not depend on where the chart lies or on the page area.
 */
#include "chart/build_fixtures.h"
#include "support/testenv.h"

#include <QApplication>
#include <QRect>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

using namespace velorin;

using namespace fixtures;

namespace {

// With registerBox false the box stays out of the chart's own boxes, and the caller must keep
// track of it. The bounds are set afterwards because AddBox takes no size.
TOrgBase* PutBox(TOrgChart& chart, const QString& code, const QRect& r, bool registerBox = true,
                 bool side = false) {
    TOrgBaseDataInfo info;
    FillDescription(info, code, side);
    TOrgBase* box = chart.AddBox(r.left(), r.top(), info, registerBox);
    box->SetBounds(r.left(), r.top(), r.width(), r.height());
    return box;
}

// A parent at (1000, 3100), 160 x 60, with new children 100, 120 and 100
// wide, added out of code order: the row spans 904 .. 1256, its middle is 1080.
struct Family {
    // Registered with the chart, unlike the children, so it is not held in owned.
    TOrgBase* parent;
    TOrgList children;
    std::vector<std::unique_ptr<TOrgBase>> owned; // the children: not registered
};

// The children start at left 0 and top 3050, away from their final places, so a correct position
// can only come from the placement. Shifting the parent by dx shifts the expected row by the same
// amount.
void MakeFamily(TOrgChart& chart, Family& f, int dx) {
    f.parent = PutBox(chart, QStringLiteral("P"), QRect(1000 + dx, 3100, 160, 60));
    const std::pair<const char*, int> kids[] = {{"C2", 120}, {"C1", 100}, {"C3", 100}};
    for (const auto& [code, width] : kids) {
        TOrgBase* c = PutBox(chart, QString::fromLatin1(code), QRect(0, 3050, width, 40), false);
        // The unregistered child needs an owner. Tests declare the Family after the chart, so the
        // children are destroyed while their chart still exists.
        f.owned.emplace_back(c);
        f.parent->AddChild(c);
        f.children.Add(c);
    }
}

// Left edges of the subtree under `rootCode`, relative to that root's left
// edge, by code; tops relative to the root's top.
std::map<QString, QPoint> RelativeLayout(const TOrgChart& chart, const QString& rootCode) {
    const TOrgBase* root = BoxOf(chart, rootCode);
    std::map<QString, QPoint> layout;
    for (const TOrgBase* box : AllBoxes(chart)) {
        // Climbs from the box through its parents; boxes that never meet the root are left out.
        // The root meets itself at once and gets 0, 0.
        for (const TOrgBase* a = box; a; a = a->ParentBox()) {
            if (a == root) {
                layout[box->DataInfo().GetCode()] =
                    QPoint(box->Left() - root->Left(), box->Top() - root->Top());
                break;
            }
        }
    }
    return layout;
}

// No two boxes on the same row overlap.
bool RowsOverlap(const TOrgChart& chart) {
    // Returns true when there is an overlap. Boxes count as one row when their tops are equal, so
    // boxes at different heights are not compared.
    std::map<int, std::vector<std::pair<int, int>>> rows;
    for (const TOrgBase* box : AllBoxes(chart)) {
        rows[box->Top()].emplace_back(box->Left(), Right(box));
    }
    for (auto& [top, spans] : rows) {
        std::sort(spans.begin(), spans.end());
        for (size_t i = 1; i < spans.size(); ++i) {
            // After sorting by left edge it is enough to compare neighbours: a box reaching into a
            // later one also reaches into the next. Edges that just touch are allowed.
            if (spans[i].first < spans[i - 1].second) {
                return true;
            }
        }
    }
    return false;
}

// A root with three children whose rows of six push each other both ways.
void AddPushingSubtree(TDataControl& feed) {
    // Makes 22 units: the root, three children and eighteen grandchildren. Three rows of six under
    // neighbouring parents are too wide to stand side by side without moving the parents' other
    // branches.
    AddUnit(feed, QStringLiteral("R"), 1, QString());
    for (int i = 1; i <= 3; ++i) {
        const QString child = QStringLiteral("R%1").arg(i);
        AddUnit(feed, child, 2, QStringLiteral("R"));
        for (int j = 1; j <= 6; ++j) {
            AddUnit(feed, child + QString::number(j), 3, child);
        }
    }
}

} // namespace

class TestRowPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void placeChildrenRow() {
        TOrgChart chart;
        chart.SetupPageArea();
        Family f;
        MakeFamily(chart, f, 0);
        // The parent's middle is 1000 + 80 = 1080. The row is 100 + 120 + 100 plus two gaps of 16,
        // so 352 wide, and starts at 1080 - 176 = 904. Its top is 25 below the parent's lower edge
        // at 3160.
        const RowPlacement row = chart.PlaceChildrenRow(f.parent, f.children);
        QCOMPARE(row.left, 904);
        QCOMPARE(row.right, 1256);
        QCOMPARE(row.top, 3185);
        QVERIFY(row.hasRight);
        // The order follows the codes, although C2 was added first: 904 + 100 + 16 = 1020, then
        // 1020 + 120 + 16 = 1156.
        QCOMPARE(BoxOf(chart, QStringLiteral("C1"))->Left(), 904);
        QCOMPARE(BoxOf(chart, QStringLiteral("C2"))->Left(), 1020);
        QCOMPARE(BoxOf(chart, QStringLiteral("C3"))->Left(), 1156);
        for (const char* code : {"C1", "C2", "C3"}) {
            QCOMPARE(BoxOf(chart, QString::fromLatin1(code))->Top(), 3185);
        }
        QCOMPARE(f.parent->Left(), 1000);
    }

    void rowOfSideChildrenOnly() {
        TOrgChart chart;
        chart.SetupPageArea();
        TOrgBase* parent = PutBox(chart, QStringLiteral("P"), QRect(1000, 3100, 160, 60));
        TOrgBase* side = PutBox(chart, QStringLiteral("S"), QRect(50, 60, 80, 40), false, true);
        // Stands right under the middle of the parent, so a row with any width would push it.
        TOrgBase* near = PutBox(chart, QStringLiteral("N"), QRect(1085, 3185, 80, 40));
        parent->AddChild(side);
        TOrgList children;
        children.Add(side);
        chart.MakeRoomForRow(parent, children);
        const RowPlacement row = chart.PlaceChildrenRow(parent, children);
        // With no main child the width is just one gap taken away, -16, so the left edge comes out
        // at 1080 + 8 = 1088 and there is no right edge. The side child keeps its place.
        QCOMPARE(row.left, 1088);
        QVERIFY(!row.hasRight);
        QCOMPARE(side->Left(), 50);
        QCOMPARE(side->Top(), 60);
        QCOMPARE(near->Left(), 1085);
    }

    void makeRoomForRow_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<QList<QRect>>("others");
        QTest::addColumn<QList<int>>("lefts");
        struct Case {
            const char* name;
            QList<QRect> others;
            QList<int> lefts;
        };
        // R is the row from 904 to 1256. A push leaves a gap of 16: a box at 1246 reaches 10 into
        // R and moves 10 + 16 = 26 to 1272, and one ending at 934 reaches 30 into it and moves 30
        // + 16 = 46 to the left. The box with the deepest reach sets the distance for its whole
        // side.
        const Case cases[] = {
            {"nothing in the way", {QRect(200, 3100, 80, 40)}, {200}},
            // A box at R's right - 10: it and every box at or right of the
            // middle, anywhere in the chart, move 26 right; the left stays.
            {"push right 26",
             {QRect(1246, 3185, 80, 40), QRect(1500, 2000, 80, 40), QRect(500, 3185, 80, 40)},
             {1272, 1526, 500}},
            // A sibling whose right edge reaches 30 into R: every box left of
            // the middle moves 46 left.
            {"push left 46",
             {QRect(854, 3185, 80, 40), QRect(100, 2000, 80, 40), QRect(1400, 2000, 80, 40)},
             {808, 54, 1400}},
            {"box at the middle counts as right", {QRect(1080, 3185, 80, 40)}, {1272}},
            {"both ways",
             {QRect(854, 3185, 80, 40), QRect(1246, 3185, 80, 40), QRect(2000, 5000, 80, 40)},
             {808, 1272, 2026}},
            // A box that only touches R below the panel's current height.
            {"below the panel", {QRect(1246, 9000, 80, 40)}, {1272}},
            {"above the parent", {QRect(1246, 3000, 80, 40)}, {1246}},
        };
        // Shifts the entire scene, so the same pushes must come out at large and at negative
        // coordinates.
        for (const int dx : {0, 20000, 150000, -20000}) {
            for (const Case& c : cases) {
                QList<QRect> others;
                QList<int> lefts;
                for (const QRect& r : c.others) {
                    others << r.translated(dx, 0);
                }
                for (int l : c.lefts) {
                    lefts << l + dx;
                }
                QTest::addRow("%s at %d", c.name, dx) << dx << others << lefts;
            }
        }
    }
    void makeRoomForRow() {
        QFETCH(int, dx);
        QFETCH(QList<QRect>, others);
        QFETCH(QList<int>, lefts);
        TOrgChart chart;
        chart.SetupPageArea();
        Family f;
        MakeFamily(chart, f, dx);
        std::vector<TOrgBase*> boxes;
        for (int i = 0; i < others.size(); ++i) {
            boxes.push_back(PutBox(chart, QStringLiteral("X%1").arg(i), others[i]));
        }
        chart.MakeRoomForRow(f.parent, f.children);
        for (int i = 0; i < others.size(); ++i) {
            QCOMPARE(boxes[size_t(i)]->Left(), lefts[i]);
            // Boxes make way sideways only.
            QCOMPARE(boxes[size_t(i)]->Top(), others[i].top());
        }
        // The parent stands above the middle of the row and would belong to the right half or the
        // left one; it must not move in either case.
        QCOMPARE(f.parent->Left(), 1000 + dx);
    }

    void ancestorsAndTheParentStay() {
        TOrgChart chart;
        chart.SetupPageArea();
        // G and U both lie right of the middle at 1080 and would move by 26 with the touching box
        // if they were not ancestors of the parent.
        TOrgBase* grand = PutBox(chart, QStringLiteral("G"), QRect(1400, 2900, 80, 40));
        TOrgBase* up = PutBox(chart, QStringLiteral("U"), QRect(1300, 3000, 80, 40));
        grand->AddChild(up);
        Family f;
        MakeFamily(chart, f, 0);
        up->AddChild(f.parent);
        // A different box with the same code as the parent, which is enough to keep it in place.
        TOrgBase* twin = PutBox(chart, QStringLiteral("P"), QRect(1500, 3185, 80, 40));
        TOrgBase* touching = PutBox(chart, QStringLiteral("X"), QRect(1246, 3185, 80, 40));
        chart.MakeRoomForRow(f.parent, f.children);
        QCOMPARE(touching->Left(), 1272);
        QCOMPARE(grand->Left(), 1400);
        QCOMPARE(up->Left(), 1300);
        QCOMPARE(twin->Left(), 1500); // the parent's code
        QCOMPARE(f.parent->Left(), 1000);
    }

    void invisibleBoxesNeitherPushNorMove() {
        TOrgChart chart;
        chart.SetupPageArea();
        Family f;
        MakeFamily(chart, f, 0);
        // Reaches 10 into the row, as the pushing box in the table does, but is hidden and so
        // moves nothing.
        TOrgBase* hidden = PutBox(chart, QStringLiteral("H"), QRect(1246, 3185, 80, 40));
        hidden->SetVisible(false);
        TOrgBase* far = PutBox(chart, QStringLiteral("F"), QRect(2000, 3185, 80, 40));
        chart.MakeRoomForRow(f.parent, f.children);
        QCOMPARE(hidden->Left(), 1246);
        QCOMPARE(far->Left(), 2000);
        // The first visible box in the way: it reaches 1256 - 1240 = 16 into the row, so the push
        // is 16 + 16 = 32 and carries the far box from 2000 to 2032. The hidden boxes stay behind.
        TOrgBase* visible = PutBox(chart, QStringLiteral("V"), QRect(1240, 3185, 10, 40));
        TOrgBase* hidden2 = PutBox(chart, QStringLiteral("H2"), QRect(3000, 3185, 80, 40));
        hidden2->SetVisible(false);
        chart.MakeRoomForRow(f.parent, f.children);
        QCOMPARE(visible->Left(), 1272);
        QCOMPARE(far->Left(), 2032);
        QCOMPARE(hidden->Left(), 1246);
        QCOMPARE(hidden2->Left(), 3000);
    }

    // The same subtree, built far right of the origin, left of it, or after a
    // level row of more than 100000 pixels, keeps its shape and its rows
    // stay apart.
    void farCoordinatesKeepTheLayout_data() {
        QTest::addColumn<int>("beginColPage");
        QTest::addColumn<int>("leaves");
        // At 1090 pixels a page, the 119 pages before column 120 come to 129710 pixels.
        QTest::newRow("origin beyond 100000") << 120 << 0;
        QTest::newRow("negative coordinates") << -10 << 0;
        QTest::newRow("chart wider than 100000") << 1 << 1100;
    }
    void farCoordinatesKeepTheLayout() {
        QFETCH(int, beginColPage);
        QFETCH(int, leaves);
        // The same subtree built alone at the usual origin serves as the pattern for the far one.
        TDataControl plain;
        AddPushingSubtree(plain);
        TOrgChart reference;
        reference.SetupPageArea();
        reference.BuildChart(&plain, true);
        const auto expected = RelativeLayout(reference, QStringLiteral("R"));
        QCOMPARE(int(expected.size()), 22);
        QVERIFY(!RowsOverlap(reference));

        TDataControl feed;
        for (int i = 0; i < leaves; ++i) {
            // The number is padded to four digits, so these codes sort from A0000 to A1099 and
            // come before R, which is thereby driven to the far right.
            AddWideUnit(feed, QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')), 1, QString());
        }
        AddPushingSubtree(feed);
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(beginColPage);
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        const TOrgBase* root = BoxOf(chart, QStringLiteral("R"));
        // Guards the test itself: if the subtree did not end up far out, the comparison below
        // would prove nothing.
        QVERIFY(std::abs(root->BaseLeft) > 8000);
        int extent = 0;
        for (const TOrgBase* box : AllBoxes(chart)) {
            extent = std::max(extent, std::abs(box->BaseLeft));
        }
        QVERIFY(extent > (leaves ? 100000 : 8000));
        QCOMPARE(RelativeLayout(chart, QStringLiteral("R")), expected);
        QVERIFY(!RowsOverlap(chart));
    }

    // What a new row pushes aside does not depend on how tall the page
    // grid was when the build began.
    void rowRectangleReachesEveryBox() {
        TDataControl feed;
        AddUnit(feed, QStringLiteral("P"), 1, QString());
        AddUnit(feed, QStringLiteral("B"), 10, QStringLiteral("P"));
        AddUnit(feed, QStringLiteral("C"), 2, QStringLiteral("P"));
        AddUnit(feed, QStringLiteral("C1"), 3, QStringLiteral("C"));
        AddUnit(feed, QStringLiteral("C2"), 4, QStringLiteral("C1"));
        for (int i = 1; i <= 9; ++i) {
            // Nine boxes at the end of the chain C, C1, C2 lie two rows deeper than the children
            // of B, so the row under B has to take account of boxes well below it.
            AddUnit(feed, QStringLiteral("D%1").arg(i), 5, QStringLiteral("C2"));
        }
        for (int i = 1; i <= 5; ++i) {
            AddUnit(feed, QStringLiteral("E%1").arg(i), 11, QStringLiteral("B"));
        }
        TOrgChart laidOut;
        laidOut.SetupPageArea();
        laidOut.BuildChart(&feed, true);
        TOrgChart bare; // its page area has never been laid out: the panel has no height
        bare.BuildChart(&feed, true);
        // P is the single root, so equal layouts mean that both charts agree in full, and the
        // overlap check on one of them holds for the other.
        QCOMPARE(RelativeLayout(bare, QStringLiteral("P")),
                 RelativeLayout(laidOut, QStringLiteral("P")));
        QVERIFY(!RowsOverlap(laidOut));
    }
};

VELORIN_TEST_MAIN(TestRowPlacement)
#include "test_row_placement.moc"
