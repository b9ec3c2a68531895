#include "chart/chart_fixtures.h"
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/org_line_group.h>

#include <QApplication>
#include <QtTest>

using namespace velorin;

using namespace fixtures;

namespace {

// A bare segment listed in `group`, which frees it.
TOrgLine* AddLine(TOrgChart& chart, TOrgLineGroup* group, const QString& kind, TLineDirection dir,
                  QRect r) {
    auto* s = new TOrgLine(&chart);
    s->LineKind = kind;
    s->SetDirection(dir);
    s->SetBounds(r.x(), r.y(), r.width(), r.height());
    group->AppendLine(kind == "S" ? QString() : QStringLiteral("U"), s);
    return s;
}

QRect Geometry(const Element* e) {
    return QRect(e->Left(), e->Top(), e->Width(), e->Height());
}

void Place(TOrgChart& chart, TOrgBase* parent) {
    chart.MakeRoomForColumn(parent, parent->Children());
    chart.PlaceSideColumn(parent, parent->Children());
}

} // namespace

class TestSideColumn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A parent whose bottom edge is at 3200 with its children row 25 below
    // (bar at 3216) and one side box 96 high: the column runs 3210 .. 3316,
    // so everything from 3210 down moves 100; the same far out on the panel.
    void columnPushesTheChildrenRowDown_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("as laid out") << 0 << 0;
        QTest::newRow("past 10000") << 20000 << 20000;
    }
    void columnPushesTheChildrenRowDown() {
        QFETCH(int, dx);
        QFETCH(int, dy);
        const QPoint d(dx, dy);
        TOrgChart chart;
        TOrgBase* above = MainBox(chart, "X", QRect(1000, 3000, 80, 40).translated(d));
        TOrgBase* p = MainBox(chart, "P", QRect(1000, 3140, 80, 60).translated(d));
        TOrgBase* a = MainBox(chart, "A", QRect(920, 3225, 80, 40).translated(d));
        TOrgBase* b = MainBox(chart, "B", QRect(1080, 3225, 80, 40).translated(d));
        TOrgBase* far = MainBox(chart, "F", QRect(5000, 3500, 80, 40).translated(d));
        // A column placed earlier by another box, below this one's top.
        TOrgBase* farSide = SideBox(chart, far, "FS", QRect(5096, 3550, 80, 40).translated(d));
        TOrgBase* side = SideBox(chart, p, "S", QRect(0, 0, 80, 96));
        TOrgLineGroup* g = AddGroup(chart, p, {a, b});
        chart.RouteConnectors(true);
        TOrgLine* dropA = g->LineAt(0);
        TOrgLine* bar = g->LineAt(2);
        TOrgLine* stub = g->LineAt(3);
        QCOMPARE(bar->Top(), 3216 + dy);
        QCOMPARE(Geometry(stub), QRect(1040, 3200, 1, 16).translated(d));

        chart.MakeRoomForColumn(p, p->Children());
        QCOMPARE(chart.PlaceSideColumn(p, p->Children()), 3210 + dy);

        QCOMPARE(Geometry(side), QRect(1096, 3210, 80, 96).translated(d));
        QCOMPARE(above->Top(), 3000 + dy);
        QCOMPARE(p->Top(), 3140 + dy);
        QCOMPARE(a->Top(), 3325 + dy);
        QCOMPARE(b->Top(), 3325 + dy);
        QCOMPARE(far->Top(), 3600 + dy);
        QCOMPARE(farSide->Top(), 3650 + dy);
        QCOMPARE(bar->Top(), 3316 + dy);
        // The stub reaches the moved bar again, the drops the moved children.
        QCOMPARE(Geometry(stub), QRect(1040, 3200, 1, 116).translated(d));
        QCOMPARE(Geometry(dropA), QRect(960, 3316, 10, 9).translated(d));

        // The side connector leaves from the stub's column, halfway down the box.
        chart.RouteSideConnectors();
        QCOMPARE(g->LineName(4), QString("SU_MIDLINE"));
        QCOMPARE(Geometry(g->LineAt(4)), QRect(1040, 3258, 42, 1).translated(d));
    }

    void sideBoxesStandInCodeOrder() {
        TOrgChart chart;
        TOrgBase* p = MainBox(chart, "P", QRect(100, 100, 80, 60));
        TOrgBase* s3 = SideBox(chart, p, "S3", QRect(0, 0, 80, 30));
        TOrgBase* s1 = SideBox(chart, p, "S1", QRect(0, 0, 70, 40));
        TOrgBase* s2 = SideBox(chart, p, "S2", QRect(0, 0, 90, 50));
        QCOMPARE(chart.PlaceSideColumn(p, p->Children()), 170);
        QCOMPARE(Geometry(s1), QRect(196, 170, 70, 40));
        QCOMPARE(Geometry(s2), QRect(196, 220, 90, 50));
        QCOMPARE(Geometry(s3), QRect(196, 280, 80, 30));
    }

    void nothingBelowTheColumnStaysPut() {
        TOrgChart chart;
        TOrgBase* left = MainBox(chart, "L", QRect(800, 100, 80, 60));
        TOrgBase* p = MainBox(chart, "P", QRect(1000, 100, 80, 60));
        TOrgBase* s = SideBox(chart, p, "S", QRect(0, 0, 80, 40));
        Place(chart, p);
        QCOMPARE(Geometry(left), QRect(800, 100, 80, 60));
        QCOMPARE(Geometry(p), QRect(1000, 100, 80, 60));
        QCOMPARE(Geometry(s), QRect(1096, 170, 80, 40));
    }

    // A line inside the column's height, but no horizontal main line at or
    // below its top: the lower chart moves by the column's height.
    void lineHitWithoutABarMovesByTheColumnHeight() {
        TOrgChart chart;
        TOrgBase* p = MainBox(chart, "P", QRect(1000, 100, 80, 60));
        SideBox(chart, p, "S", QRect(0, 0, 80, 40)); // column 170 .. 220
        TOrgBase* below = MainBox(chart, "X", QRect(500, 400, 80, 40));
        TOrgLineGroup* g = AddGroup(chart, below, {});
        TOrgLine* vertical = AddLine(chart, g, "M", drUpDown, QRect(300, 200, 1, 30));
        TOrgLine* sideLine = AddLine(chart, g, "S", drLeftRight, QRect(300, 250, 30, 1));
        TOrgLine* higher = AddLine(chart, g, "M", drLeftRight, QRect(300, 150, 30, 1));
        Place(chart, p);
        QCOMPARE(below->Top(), 450);
        QCOMPARE(vertical->Top(), 250);
        QCOMPARE(sideLine->Top(), 300);
        QCOMPARE(higher->Top(), 150);
    }

    // Without lines in the way, a box reaching into the column moves the
    // chart; the column is as wide as its widest box (bounds inclusive).
    void boxInsideTheColumn_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("moved");
        // Column: left 1096, right 1196 (widest side box 100), top 170, bottom 270.
        QTest::newRow("at the right edge") << 1196 << 200 << 70;
        QTest::newRow("past the right edge") << 1197 << 200 << 0;
        QTest::newRow("right edge on the left edge") << 1016 << 200 << 70;
        QTest::newRow("touching the column's bottom: moved by 0") << 1100 << 270 << 0;
        QTest::newRow("above the column's top") << 1100 << 160 << 0;
    }
    void boxInsideTheColumn() {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, moved);
        TOrgChart chart;
        TOrgBase* p = MainBox(chart, "P", QRect(1000, 100, 80, 60));
        SideBox(chart, p, "S1", QRect(0, 0, 60, 40));
        SideBox(chart, p, "S2", QRect(0, 0, 100, 40));
        TOrgBase* x = MainBox(chart, "X", QRect(left, top, 80, 40));
        TOrgBase* far = MainBox(chart, "F", QRect(3000, 500, 80, 40));
        Place(chart, p);
        QCOMPARE(x->Top(), top + moved);
        QCOMPARE(far->Top(), 500 + moved);
        QCOMPARE(p->Top(), 100);
    }
};

VELORIN_TEST_MAIN(TestSideColumn)
#include "test_side_column.moc"
