#include "chart/chart_fixtures.h"
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/org_line_group.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace velorin;

using namespace fixtures;

namespace {

const QColor kGrey(118, 118, 118);

QStringList Roles(const TOrgLineGroup& g) {
    QStringList roles;
    for (int i = 0; i < g.LineCount(); ++i) {
        roles << g.LineName(i);
    }
    return roles;
}

QRect Geometry(const TOrgLine* s) {
    return QRect(s->Left(), s->Top(), s->Width(), s->Height());
}

TOrgLine* Line(const TOrgLineGroup& g, const QString& role, int nth = 0) {
    for (int i = 0; i < g.LineCount(); ++i) {
        if (g.LineName(i) == role && nth-- == 0) {
            return g.LineAt(i);
        }
    }
    return nullptr;
}

// The connectors alone, on white: boxes are hidden. `origin` is the panel
// point drawn at the image's top-left corner.
QImage PaintConnectors(TOrgChart& chart, QRect area) {
    for (const auto& e : chart.Boxes().MainList()) {
        e.second->SetVisible(false);
    }
    return PaintArea(chart, area);
}

QList<QPoint> Inked(const QImage& img, QPoint origin) {
    QList<QPoint> out;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                out << QPoint(x, y) + origin;
            }
        }
    }
    return out;
}

} // namespace

class TestConnectorRouting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Parent 640,100 80x60; children at 560 and 720, top 185, 80 wide; the
    // whole figure also far out on the panel, where the geometry must be the
    // same relative to the boxes.
    void twoChildrenStraightConnector_data() {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("near the origin") << 0 << 0;
        QTest::newRow("right of 100000") << 200000 << 0;
        QTest::newRow("below 100000") << 0 << 150000;
        QTest::newRow("both far out") << 120000 << 120000;
    }
    void twoChildrenStraightConnector() {
        QFETCH(int, dx);
        QFETCH(int, dy);
        TOrgChart chart;
        TOrgBase* p = MainBox(chart, "P", QRect(640 + dx, 100 + dy, 80, 60));
        TOrgBase* a = MainBox(chart, "A", QRect(560 + dx, 185 + dy, 80, 40));
        TOrgBase* b = MainBox(chart, "B", QRect(720 + dx, 185 + dy, 80, 40));
        TOrgLineGroup* g = AddGroup(chart, p, {a, b});
        chart.RouteConnectors(true);

        QCOMPARE(g->TopBox, p);
        QCOMPARE(g->NearestChildBox, a);
        QCOMPARE(g->LeftmostBox, a);
        QCOMPARE(g->RightmostBox, b);
        QCOMPARE(Roles(*g), QStringList({"U", "U", "MID_LINE", "U"}));
        const QPoint d(dx, dy);
        TOrgLine* dropA = g->LineAt(0);
        TOrgLine* dropB = g->LineAt(1);
        TOrgLine* bar = g->LineAt(2);
        TOrgLine* stub = g->LineAt(3);
        QCOMPARE(Geometry(dropA), QRect(600, 176, 10, 9).translated(d));
        QCOMPARE(Geometry(dropB), QRect(760, 176, 10, 9).translated(d));
        QCOMPARE(Geometry(bar), QRect(605, 176, 160, 1).translated(d));
        QCOMPARE(Geometry(stub), QRect(680, 160, 1, 16).translated(d));
        QCOMPARE(dropA->Direction(), drUpDown);
        QCOMPARE(bar->Direction(), drLeftRight);
        QCOMPARE(stub->Direction(), drUpDown);
        QCOMPARE(dropA->Tag(), kDropTag);
        QCOMPARE(bar->Tag(), 0);
        QCOMPARE(stub->Tag(), 0);
        QCOMPARE(dropA->EndBox, a);
        QCOMPARE(dropB->EndBox, b);
        QCOMPARE(stub->EndLine, bar);
        QCOMPARE(stub->EndBox, nullptr);
        QCOMPARE(bar->EndLine, nullptr);
        for (int i = 0; i < g->LineCount(); ++i) {
            QCOMPARE(g->LineAt(i)->LineKind, QString("M"));
            QVERIFY(g->LineAt(i)->Visible());
            QCOMPARE(g->LineAt(i)->Parent(), &chart);
        }

        // On screen: the stub x = 680, y 160..175; the bar y = 176, x 605..764;
        // the drop lines x = 604 and 764, y 176..184, each head's tip at y 184.
        const QRect area = QRect(550, 150, 260, 50).translated(d);
        const QImage img = PaintConnectors(chart, area);
        const auto at = [&](int x, int y) {
            return img.pixelColor(QPoint(x, y) - QPoint(550, 150));
        };
        for (int y = 160; y <= 175; ++y) {
            QCOMPARE(at(680, y), kGrey);
        }
        QCOMPARE(at(680, 159), QColor(Qt::white));
        for (int x = 605; x <= 764; ++x) {
            QCOMPARE(at(x, 176), kGrey);
        }
        QCOMPARE(at(765, 176), QColor(Qt::white));
        for (int y = 176; y <= 184; ++y) {
            QVERIFY(at(604, y) != QColor(Qt::white));
            QVERIFY(at(764, y) != QColor(Qt::white));
        }
        QCOMPARE(at(604, 185), QColor(Qt::white));
        QCOMPARE(at(764, 185), QColor(Qt::white));
    }

    void hiddenConnector() {
        TOrgChart chart;
        TOrgBase* p = MainBox(chart, "P", QRect(640, 100, 80, 60));
        TOrgBase* a = MainBox(chart, "A", QRect(640, 185, 80, 40));
        TOrgLineGroup* g = AddGroup(chart, p, {a});
        chart.RouteConnectors(false);
        QVERIFY(g->LineCount() > 0);
        for (int i = 0; i < g->LineCount(); ++i) {
            QVERIFY(!g->LineAt(i)->Visible());
        }
    }

    // A single child centred under its parent: the bar has no width, so the
    // dog-leg is laid, every vertical at x = 684 and the horizontal of width 0.
    void singleChildShowsOneStraightLine() {
        TOrgChart chart;
        TOrgBase* p = MainBox(chart, "P", QRect(640, 100, 80, 60));
        TOrgBase* c = MainBox(chart, "C", QRect(640, 185, 80, 40));
        TOrgLineGroup* g = AddGroup(chart, p, {c});
        chart.RouteConnectors(true);
        QCOMPARE(Roles(*g), QStringList({"U", "MID_LINE", "U", "MDL", "DMID_LINE", "UDLINE"}));
        // PB 160, MidY 172, BarY 176, QuarterY 166, MidX 680.
        QCOMPARE(Geometry(Line(*g, "U", 0)), QRect(680, 176, 10, 9));
        QCOMPARE(Geometry(Line(*g, "MID_LINE")), QRect(685, 176, 0, 1));
        QCOMPARE(Geometry(Line(*g, "U", 1)), QRect(684, 160, 1, 6));
        QCOMPARE(Geometry(Line(*g, "MDL")), QRect(684, 172, 1, 4));
        QCOMPARE(Geometry(Line(*g, "DMID_LINE")), QRect(680, 166, 0, 1));
        QCOMPARE(Geometry(Line(*g, "UDLINE")), QRect(684, 166, 1, 6));
        QCOMPARE(Line(*g, "U", 1)->EndLine, Line(*g, "DMID_LINE"));
        // The dog-leg's verticals end on the next piece too, so that a move of
        // the rows below stretches them back.
        QCOMPARE(Line(*g, "UDLINE")->EndLine, Line(*g, "MDL"));
        QCOMPARE(Line(*g, "MDL")->EndLine, Line(*g, "MID_LINE"));

        const QImage img = PaintConnectors(chart, QRect(600, 150, 160, 50));
        const QList<QPoint> inked = Inked(img, QPoint(600, 150));
        // One unbroken column from the parent's bottom to the child's top,
        // plus the drop head around its end.
        for (int y = 160; y <= 184; ++y) {
            QVERIFY2(inked.contains(QPoint(684, y)), qPrintable(QString::number(y)));
        }
        for (const QPoint& pt : inked) {
            QVERIFY2(pt.x() == 684 || pt.y() >= 181,
                     qPrintable(QString("%1,%2").arg(pt.x()).arg(pt.y())));
        }
    }

    // The parent's centre left of the children's middle: the dog-leg's
    // horizontal runs from the stub's line to the line of the verticals at
    // the children's middle, both included, so that the three pieces join;
    // the bar reaches over from the lower vertical to the child's drop.
    void backwardDogLegJoinsItsVerticals() {
        TOrgChart chart;
        const int ox = chart.PanelOffsetX();
        const int oy = chart.PanelOffsetY();
        TOrgBase* p = MainBox(chart, "P", QRect(ox + 400, oy + 100, 80, 60));
        TOrgBase* c = MainBox(chart, "C", QRect(ox + 600, oy + 185, 80, 40));
        TOrgLineGroup* g = AddGroup(chart, p, {c});
        chart.RouteConnectors(true);
        // MidX = centre(P) + (600 - 400) div 2 = 540; centre(P) = 440; the
        // stub's line at 444, the verticals' at 544, the drop's at 644.
        QCOMPARE(Geometry(Line(*g, "U", 1)), QRect(ox + 444, oy + 160, 1, 6));
        QCOMPARE(Geometry(Line(*g, "DMID_LINE")), QRect(ox + 444, oy + 166, 101, 1));
        QCOMPARE(Geometry(Line(*g, "UDLINE")), QRect(ox + 544, oy + 166, 1, 6));
        QCOMPARE(Geometry(Line(*g, "MDL")), QRect(ox + 544, oy + 172, 1, 4));
        QCOMPARE(Geometry(Line(*g, "MID_LINE")), QRect(ox + 544, oy + 176, 101, 1));

        const QRect area(ox + 400, oy + 150, 300, 50);
        const QImage img = PaintConnectors(chart, area);
        for (int x = 444; x <= 544; ++x) {
            QCOMPARE(img.pixelColor(x - 400, 16), kGrey);
        }
        QCOMPARE(img.pixelColor(443 - 400, 16), QColor(Qt::white));
        QCOMPARE(img.pixelColor(545 - 400, 16), QColor(Qt::white));
    }

    // Only side children: the parent is its group's only main member.
    void parentWithOnlySideChildren() {
        TOrgChart chart;
        TOrgBase* p = MainBox(chart, "P", QRect(640, 100, 80, 60));
        TOrgBase* s = SideBox(chart, p, "S", QRect(736, 170, 80, 40));
        TOrgLineGroup* g = AddGroup(chart, p, {s});
        QCOMPARE(g->Members().SideCount(), 0); // a stored group holds main members only
        chart.RouteConnectors(true);
        QCOMPARE(g->TopBox, p);
        QCOMPARE(g->NearestChildBox, p);
        QCOMPARE(g->LeftmostBox, p);
        QCOMPARE(g->RightmostBox, p);
        QCOMPARE(Roles(*g), QStringList({"MID_LINE", "U", "MDL", "DMID_LINE", "UDLINE"}));
        QCOMPARE(Geometry(Line(*g, "MID_LINE")), QRect(0, 160, 0, 1));
        // PB 160, MidY 190, BarY 160, QuarterY 175.
        QCOMPARE(Geometry(Line(*g, "U")), QRect(684, 160, 1, 15));
        QCOMPARE(Geometry(Line(*g, "MDL")), QRect(684, 190, 1, -30));
        QCOMPARE(Geometry(Line(*g, "UDLINE")), QRect(684, 175, 1, 15));
        // A tail under the parent's centre, half the parent's height long.
        const QImage img = PaintConnectors(chart, QRect(600, 150, 100, 60));
        const QList<QPoint> inked = Inked(img, QPoint(600, 150));
        QCOMPARE(inked.size(), 30);
        QVERIFY(inked.contains(QPoint(684, 160)));
        QVERIFY(inked.contains(QPoint(684, 189)));
    }

    // M at 1000 (centre 1040), one side box at 1096, top 260, 60 high.
    void sideConnector() {
        TOrgChart chart;
        TOrgBase* m = MainBox(chart, "M", QRect(1000, 200, 80, 50));
        SideBox(chart, m, "S", QRect(1096, 260, 80, 60));
        TOrgLineGroup* g = AddGroup(chart, m, {});
        g->FindKeyBoxes();
        g->LaySideConnectors();
        QCOMPARE(Roles(*g), QStringList({"SU_MIDLINE", "SU_MD", ""}));
        QCOMPARE(Geometry(g->LineAt(0)), QRect(1040, 290, 42, 1));
        QCOMPARE(Geometry(g->LineAt(1)), QRect(1082, 290, 1, 0));
        QCOMPARE(Geometry(g->LineAt(2)), QRect(1082, 290, 14, 1));
        QCOMPARE(g->LineAt(0)->Direction(), drLeftRight);
        QCOMPARE(g->LineAt(1)->Direction(), drUpDown);
        QCOMPARE(g->LineAt(2)->Direction(), drLeftRight);
        for (int i = 0; i < g->LineCount(); ++i) {
            QCOMPARE(g->LineAt(i)->LineKind, QString("S"));
            QCOMPARE(g->LineAt(i)->Tag(), 0);
            QVERIFY(g->LineAt(i)->Visible());
            QCOMPARE(g->LineAt(i)->Parent(), &chart);
        }
    }

    // Two side boxes: the spine joins the two branches, the horizontal meets the spine.
    void sideConnectorSpansTheColumn() {
        TOrgChart chart;
        TOrgBase* m = MainBox(chart, "M", QRect(1000, 200, 80, 50));
        // Listed out of order: the extremes are found, not assumed.
        SideBox(chart, m, "S2", QRect(1096, 310, 90, 40));
        SideBox(chart, m, "S1", QRect(1096, 260, 80, 40));
        TOrgLineGroup* g = AddGroup(chart, m, {});
        g->FindKeyBoxes();
        chart.RouteSideConnectors();
        // Y1 = 280, Y2 = 330, half = 28.
        QCOMPARE(Roles(*g), QStringList({"SU_MIDLINE", "SU_MD", "", ""}));
        QCOMPARE(Geometry(g->LineAt(0)), QRect(1040, 305, 42, 1));
        QCOMPARE(Geometry(g->LineAt(1)), QRect(1082, 280, 1, 50));
        QCOMPARE(Geometry(g->LineAt(2)), QRect(1082, 330, 14, 1));
        QCOMPARE(Geometry(g->LineAt(3)), QRect(1082, 280, 14, 1));
    }

    // A box that is a child in one group and the parent of another gets its
    // side connector once per group, identical segments drawn on each other.
    void sideConnectorOfABoxInTwoGroups() {
        TOrgChart chart;
        TOrgBase* root = MainBox(chart, "R", QRect(640, 100, 80, 60));
        TOrgBase* mid = MainBox(chart, "M", QRect(640, 185, 80, 40));
        TOrgBase* leaf = MainBox(chart, "L", QRect(640, 300, 80, 40));
        SideBox(chart, mid, "S", QRect(736, 235, 80, 40));
        TOrgLineGroup* upper = AddGroup(chart, root, {mid});
        TOrgLineGroup* lower = AddGroup(chart, mid, {leaf});
        chart.RouteConnectors(true);
        const int upperMain = upper->LineCount();
        const int lowerMain = lower->LineCount();
        chart.RouteSideConnectors();
        QCOMPARE(upper->LineCount() - upperMain, 3);
        QCOMPARE(lower->LineCount() - lowerMain, 3);
        for (int i = 0; i < 3; ++i) {
            const TOrgLine* a = upper->LineAt(upperMain + i);
            const TOrgLine* b = lower->LineAt(lowerMain + i);
            QVERIFY(a != b);
            QCOMPARE(upper->LineName(upperMain + i), lower->LineName(lowerMain + i));
            QCOMPARE(Geometry(a), Geometry(b));
        }
    }

    void keyBoxes() {
        TOrgChart chart;
        TOrgLineGroup empty;
        empty.FindKeyBoxes();
        empty.MakeMainConnector(true);
        empty.LaySideConnectors();
        QCOMPARE(empty.TopBox, nullptr);
        QCOMPARE(empty.LeftmostBox, nullptr);
        QCOMPARE(empty.LineCount(), 0);

        // Ties go to the earliest member; the nearest child is the topmost non-parent.
        TOrgBase* p = MainBox(chart, "P", QRect(300, 100, 80, 40));
        TOrgBase* low = MainBox(chart, "A", QRect(100, 300, 80, 40));
        TOrgBase* high = MainBox(chart, "B", QRect(500, 200, 80, 40));
        TOrgBase* twin = MainBox(chart, "C", QRect(100, 200, 480, 40));
        TOrgLineGroup g;
        g.AddMember(p);
        g.AddMember(low);
        g.AddMember(high);
        g.AddMember(twin);
        g.FindKeyBoxes();
        QCOMPARE(g.TopBox, p);
        QCOMPARE(g.LeftmostBox, low);
        QCOMPARE(g.RightmostBox, high);
        QCOMPARE(g.NearestChildBox, high);
    }

    void groupListOwnsTheSegments() {
        TOrgChart chart;
        TOrgBase* p = MainBox(chart, "P", QRect(640, 100, 80, 60));
        TOrgBase* a = MainBox(chart, "A", QRect(560, 185, 80, 40));
        TOrgBase* s = SideBox(chart, p, "S", QRect(736, 170, 80, 40));
        TOrgLineGroup scratch;
        scratch.AddMember(p);
        scratch.AddMember(a);
        scratch.AddMember(s);
        scratch.FindKeyBoxes();
        TOrgLineGroup* stored = chart.LineGroups().AddCopy(scratch);
        QCOMPARE(stored->Members().MainCount(), 2);
        QCOMPARE(stored->Members().SideCount(), 0);
        QCOMPARE(stored->TopBox, p);
        QCOMPARE(stored->LeftmostBox, a);
        const int boxes = chart.ElementCount();
        chart.RouteConnectors(true);
        chart.RouteSideConnectors();
        QCOMPARE(chart.ElementCount(), boxes + stored->LineCount());

        // A copy refers to the same segments.
        TOrgLineGroup view;
        stored->CopyTo(view);
        QCOMPARE(view.LineCount(), stored->LineCount());
        QCOMPARE(view.LineAt(0), stored->LineAt(0));

        chart.LineGroups().Clear();
        QCOMPARE(chart.LineGroups().GroupCount(), 0);
        QCOMPARE(chart.ElementCount(), boxes);
    }
};

VELORIN_TEST_MAIN(TestConnectorRouting)
#include "test_connector_routing.moc"
