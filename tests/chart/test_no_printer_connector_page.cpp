#include "chart/chart_fixtures.h"
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/org_line_group.h>
#include <velorin/platform/display_list.h>

#include <QApplication>
#include <QtTest>

using namespace velorin;

// Connector segments drawn into the page canvas on a machine without a
// printer, where the printer model's fixed ratios (6.2 printer pixels per
// screen pixel across and down) apply.

using namespace fixtures;

class TestConnectorPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        TOrgChart chart;
        QCOMPARE(chart.Metrics().printerScaleX, 6.2);
        QCOMPARE(chart.Metrics().printerScaleY, 6.2);
    }

    void drawsIntoThePageAtPrinterScale() {
        TOrgChart chart;
        const int ox = chart.PanelOffsetX();
        const int oy = chart.PanelOffsetY();
        TOrgLine* across = Segment(chart, drLeftRight, QRect(ox + 105, oy + 40, 50, 1));
        across->SetArrow1(true); // no heads on paper
        TOrgLine* stub = Segment(chart, drUpDown, QRect(ox + 105, oy + 40, 1, 20));
        TOrgLine* drop = Segment(chart, drUpDown, QRect(ox + 105, oy + 40, 10, 9), kDropTag);
        PageCanvas page(chart);
        across->DrawOnPage(page.Drawing());
        stub->DrawOnPage(page.Drawing());
        drop->DrawOnPage(page.Drawing());
        const auto& c = page.list.Commands();
        QCOMPARE(page.list.CommandCount(), 4);
        // Where the lines show on screen, both ends scaled as points: from
        // (RU(651), RU(248)) to (RU(961), 248), the end excluded.
        QCOMPARE(c[0].rect, QRect(651, 248, 310, 1));
        // A plain vertical at its Left, from 248 to RU(6.2 * 60) = 372.
        QCOMPARE(c[1].rect, QRect(651, 248, 1, 124));
        // A drop's line 4 pixels right of its Left: x0 = RU(6.2 * 109) = RU(675.8) = 676,
        // y1 = RU(6.2 * 49) = RU(303.8) = 304, w = RU(18.6) = 19, e = RU(6.2) = 6.
        QCOMPARE(c[2].rect, QRect(676, 248, 1, 56));
        QCOMPARE(c[3].points, Poly({{676, 298}, {657, 279}, {695, 279}}));
        // The page canvas's own pen and brush, left as they were.
        QCOMPARE(c[0].color, QColor(200, 0, 0));
        QCOMPARE(c[3].color, QColor(200, 0, 0));
        QCOMPARE(c[3].brush, QColor(0, 0, 200));
        QCOMPARE(page.state.penColor, PackRgb(200, 0, 0));
        QCOMPARE(page.state.brushColor, PackRgb(0, 0, 200));
        QCOMPARE(page.state.penWidth, 1);
        delete across;
        delete stub;
        delete drop;
    }

    // A dog-leg whose parent lies left of the children's middle: its
    // horizontal runs from the stub's line (444) to the verticals' line
    // (544), both included, on paper as on screen.
    void backwardDogLegOnPaper() {
        TOrgChart chart;
        const int ox = chart.PanelOffsetX();
        const int oy = chart.PanelOffsetY();
        TOrgBase* p = MainBox(chart, "P", QRect(ox + 400, oy + 100, 80, 60));
        TOrgBase* c = MainBox(chart, "C", QRect(ox + 600, oy + 185, 80, 40));
        TOrgLineGroup g;
        g.AddMember(p);
        g.AddMember(c);
        chart.AddLineGroup(g);
        chart.RouteConnectors(true);
        const TOrgLineGroup* stored = chart.LineGroups().GroupAt(0);
        TOrgLine* across = nullptr;
        for (int i = 0; i < stored->LineCount(); ++i) {
            if (stored->LineName(i) == "DMID_LINE") {
                across = stored->LineAt(i);
            }
        }
        QVERIFY(across);
        QCOMPARE(across->Width(), 101);
        PageCanvas page(chart);
        across->DrawOnPage(page.Drawing());
        // From RU(6.2 * 444) = RU(2752.8) = 2753 to RU(6.2 * 545) = 3379, at RU(6.2 * 166).
        QCOMPARE(page.list.CommandCount(), 1);
        QCOMPARE(page.list.Commands()[0].rect, QRect(2753, 1029, 626, 1));
    }
};

VELORIN_TEST_MAIN(TestConnectorPage)
#include "test_no_printer_connector_page.moc"
