#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>

#include <QApplication>
#include <QtTest>

using namespace velorin;

namespace {

// Records what the chart asks of its view.
class RecordingView : public ChartView {
public:
    explicit RecordingView(TOrgChart& chart) : chart_(chart) {}
    void ScrollToOrigin() override {}
    void PageAreaChanged() override {}
    void BusyChanged() override {
        busy << QStringLiteral("%1%2").arg(chart_.BusyVisible() ? "shown" : "hidden",
                                           chart_.BusyInFront() ? " in front" : "");
    }
    void RepaintPagePanel() override { ++repaints; }
    void BackgroundChanged() override {}

    QStringList busy;
    int repaints = 0;

private:
    TOrgChart& chart_;
};

// A box that notes whether the chart was zooming whenever it moved.
class ProbeBox : public TOrgBase {
public:
    using TOrgBase::TOrgBase;
    void SetBounds(int left, int top, int width, int height) override {
        if (const TOrgChart* chart = Chart()) {
            movedWhileZooming = chart->PaintingHeld();
        }
        TOrgBase::SetBounds(left, top, width, height);
    }
    bool movedWhileZooming = false;
};

// A chart whose grid origin is away from the page area's corner, with boxes
// registered in it (content font of `points` points).
class ZoomChart {
public:
    ZoomChart() {
        chart.PageControl().SetBeginColPage(2);
        chart.PageControl().SetBeginRowPage(2);
        chart.SetupPageArea();
        ox = chart.ChartOriginX();
        oy = chart.ChartOriginY();
    }

    TOrgBase* AddBox(QRect base, int points = 9, TOrgBase* parent = nullptr) {
        auto* box = new ProbeBox(&chart);
        TOrgBaseDataInfo d;
        d.SetCode(QStringLiteral("B%1").arg(++count));
        d.SetSideBox(parent != nullptr);
        d.ContentInfo().Font.SetSize(points);
        d.ContentInfo().Items.AddLine(QStringLiteral("Unit"));
        box->AssignDataInfo(d);
        box->SetBounds(ox + base.left(), oy + base.top(), base.width(), base.height());
        box->SaveBase();
        if (parent) {
            parent->AddChild(box); // freed with its parent
        } else {
            chart.Boxes().Add(box);
        }
        return box;
    }

    TOrgLine* AddSegment(QRect base, TLineDirection direction) {
        auto* line = new TOrgLine(&chart);
        line->SetDirection(direction);
        line->SetBounds(ox + base.left(), oy + base.top(), base.width(), base.height());
        line->SaveBase();
        group.AppendLine(QStringLiteral("U"), line);
        return line;
    }
    // Hands the segments to the chart, which frees them.
    void CommitSegments() { chart.AddLineGroup(group); }

    TOrgLabel* AddLabel(QRect base) {
        TOrgLabel* label = chart.TextsInfo().AddText(0, 0, QStringLiteral("Label"));
        label->SetParent(&chart);
        label->SetBounds(ox + base.left(), oy + base.top(), base.width(), base.height());
        label->SaveBase();
        return label;
    }

    QRect Relative(const Element* e) const { return e->BoundsRect().translated(-ox, -oy); }

    TOrgChart chart;
    TOrgLineGroup group;
    int ox = 0;
    int oy = 0;
    int count = 0;
};

} // namespace

class TestZoom : public QObject {
    Q_OBJECT
private Q_SLOTS:

    // The factor is snapped to whole pixels of a 9-point first font (-12 px at 96 dpi).
    void snappedFactor_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("scaledHeight");
        QTest::addColumn<double>("factor");
        QTest::newRow("20") << 20 << -2 << 2.0 / 12;
        QTest::newRow("30") << 30 << -3 << 3.0 / 12;
        QTest::newRow("40") << 40 << -4 << 4.0 / 12;
        QTest::newRow("50") << 50 << -6 << 6.0 / 12;
        QTest::newRow("60") << 60 << -7 << 7.0 / 12;
        QTest::newRow("70") << 70 << -8 << 8.0 / 12;
        QTest::newRow("80") << 80 << -9 << 9.0 / 12;
        QTest::newRow("90") << 90 << -10 << 10.0 / 12;
        QTest::newRow("100") << 100 << -12 << 1.0;
        QTest::newRow("150") << 150 << -18 << 1.5;
        QTest::newRow("200") << 200 << -24 << 2.0;
    }
    void snappedFactor() {
        QFETCH(int, percent);
        QFETCH(int, scaledHeight);
        QFETCH(double, factor);
        ZoomChart z;
        TOrgBase* first = z.AddBox(QRect(0, 0, 150, 80), 9);
        z.AddBox(QRect(200, 0, 150, 80), 20); // only the first box decides
        QCOMPARE(first->DataInfo().ContentInfo().Font.Height(), -12);
        z.chart.SetZoom(percent);
        QCOMPARE(z.chart.ZoomPercent, percent);
        QCOMPARE(first->ScaleByZoom(-12), scaledHeight);
        QCOMPARE(z.chart.ZoomScale, factor);
    }

    void worked_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<QRect>("base");
        QTest::addColumn<QRect>("expected"); // relative to the grid origin
        QTest::newRow("50%") << 50 << QRect(101, 40, 150, 80) << QRect(51, 20, 75, 41);
        QTest::newRow("60%") << 60 << QRect(0, 0, 120, 46) << QRect(0, 0, 70, 28);
        QTest::newRow("100% adds 2 to the height")
            << 100 << QRect(101, 40, 150, 80) << QRect(101, 40, 150, 82);
        QTest::newRow("left of and above the origin")
            << 50 << QRect(-101, -41, 150, 80) << QRect(-50, -20, 75, 41);
    }
    void worked() {
        QFETCH(int, percent);
        QFETCH(QRect, base);
        QFETCH(QRect, expected);
        ZoomChart z;
        z.AddBox(QRect(0, 0, 150, 80));
        TOrgBase* box = z.AddBox(base);
        z.chart.SetZoom(percent);
        QCOMPARE(z.Relative(box), expected);
    }

    // Boxes, their side boxes, labels and segments all follow the factor;
    // segments keep their cross extent and diagonals stay put. A segment's
    // two ends are scaled as points, so that segments meeting end to end
    // still meet; a vertical's line (in the middle of its width) goes where
    // the point it stands on goes.
    void everyElementIsRescaled() {
        ZoomChart z;
        TOrgBase* parent = z.AddBox(QRect(0, 0, 150, 80));
        TOrgBase* side = z.AddBox(QRect(300, 100, 120, 60), 9, parent);
        TOrgLabel* label = z.AddLabel(QRect(-40, -30, 60, 15));
        TOrgLine* horizontal = z.AddSegment(QRect(75, 90, 301, 1), drLeftRight);
        TOrgLine* vertical = z.AddSegment(QRect(70, 80, 10, 21), drUpDown);
        TOrgLine* diagonal = z.AddSegment(QRect(10, 10, 30, 30), drTopLeftBottomRight);
        TOrgLine* backwards = z.AddSegment(QRect(301, 90, -101, 1), drLeftRight);
        z.CommitSegments();
        z.chart.SetZoom(50);
        QCOMPARE(z.chart.ZoomScale, 0.5);
        QCOMPARE(z.Relative(parent), QRect(0, 0, 75, 41));
        QCOMPARE(z.Relative(side), QRect(150, 50, 60, 31));
        QCOMPARE(z.Relative(label), QRect(-20, -15, 30, 9));
        QCOMPARE(z.Relative(horizontal), QRect(38, 45, 150, 1)); // from 37.5 (up) to 188
        QCOMPARE(z.Relative(vertical), QRect(33, 40, 10, 11));   // line at 74 / 2; 80 to 50.5
        QCOMPARE(z.Relative(diagonal), QRect(10, 10, 30, 30));
        QCOMPARE(backwards->Width(), -51); // from 150.5 (up) back to 100
    }

    // Everything starts from the base: 200 % and back gives the base geometry
    // (boxes and labels 2 pixels higher), as zooming to 100 % at once does.
    void zoomingBackRestoresTheBase() {
        ZoomChart z;
        QList<TOrgBase*> boxes;
        boxes << z.AddBox(QRect(0, 0, 151, 81));
        boxes << z.AddBox(QRect(-333, 117, 97, 43));
        boxes << z.AddBox(QRect(517, 233, 149, 79), 9, boxes[0]);
        TOrgLabel* label = z.AddLabel(QRect(-13, -29, 57, 17));
        TOrgLine* h = z.AddSegment(QRect(33, 91, 507, 1), drLeftRight);
        TOrgLine* v = z.AddSegment(QRect(71, 81, 10, 37), drUpDown);
        z.CommitSegments();
        for (int percent : {200, 30, 70, 150}) {
            z.chart.SetZoom(percent);
        }
        z.chart.SetZoom(100);
        QCOMPARE(z.chart.ZoomScale, 1.0);
        for (TOrgBase* box : boxes) {
            QCOMPARE(box->BoundsRect(),
                     QRect(box->BaseLeft, box->BaseTop, box->BaseWidth, box->BaseHeight + 2));
        }
        QCOMPARE(label->BoundsRect(),
                 QRect(label->BaseLeft, label->BaseTop, label->BaseWidth, label->BaseHeight + 2));
        QCOMPARE(h->BoundsRect(), QRect(h->BaseLeft, h->BaseTop, h->BaseWidth, h->BaseHeight));
        QCOMPARE(v->BoundsRect(), QRect(v->BaseLeft, v->BaseTop, v->BaseWidth, v->BaseHeight));
    }

    // Without boxes, or with a first font of no pixel height, the factor is the plain percentage.
    void unsnappedFactor() {
        ZoomChart empty;
        TOrgLabel* label = empty.AddLabel(QRect(100, 100, 50, 20));
        TOrgLine* h = empty.AddSegment(QRect(10, 10, 100, 1), drLeftRight);
        empty.CommitSegments();
        empty.chart.SetZoom(30);
        QCOMPARE(empty.chart.ZoomScale, 0.3);
        QCOMPARE(empty.Relative(label), QRect(30, 30, 15, 7)); // 6.6 rounds up
        QCOMPARE(empty.Relative(h), QRect(3, 3, 30, 1));

        ZoomChart zero;
        TOrgBase* first = zero.AddBox(QRect(0, 0, 150, 80));
        first->DataInfo().ContentInfo().Font.SetHeight(0);
        zero.chart.SetZoom(60);
        QCOMPARE(zero.chart.ZoomScale, 0.6);
        QCOMPARE(zero.Relative(first), QRect(0, 0, 90, 49)); // 82 x 0.6 is just below 49.2
    }

    // The busy panel covers the chart, nothing paints or asks for repaints
    // while elements move, and the view is repainted once at the end.
    void zoomHidesTheMoves() {
        int requests = 0; // outlives the chart, which asks for repaints as it frees its boxes
        ZoomChart z;
        RecordingView view(z.chart);
        z.chart.SetView(&view);
        z.chart.SetUpdateHandler([&requests](const QRect&) { ++requests; });
        auto* box = static_cast<ProbeBox*>(z.AddBox(QRect(10, 10, 150, 80)));
        requests = 0;
        z.chart.SetZoom(50);
        QVERIFY(box->movedWhileZooming);
        QVERIFY(!z.chart.PaintingHeld());
        QCOMPARE(requests, 0);
        QCOMPARE(view.busy, QStringList({"shown in front", "hidden in front"}));
        QVERIFY(!z.chart.BusyVisible());
        QCOMPARE(view.repaints, 1);
        // Repaint requests flow again afterwards.
        box->SetLeft(box->Left() + 1);
        QVERIFY(requests > 0);
        z.chart.SetView(nullptr);
    }
};

VELORIN_TEST_MAIN(TestZoom)
#include "test_zoom.moc"
