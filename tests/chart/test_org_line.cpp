/*
 * Checks how TOrgLine draws a chart's connector segments: into a recording through DrawSegment, on
 * screen through the chart, and into a page through DrawOnPage. A segment's tag and arrow flags
 * decide which heads it gets, and the chart's zoom sets the size of a drop's head. The tests
 * delete the segments themselves, while the chart is still alive.
 */
#include "chart/chart_fixtures.h"
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_line.h>
#include <velorin/platform/display_list.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace velorin;

using namespace fixtures;

namespace {

using Kind = DisplayList::Command::Kind;

// A new segment's own LineColor, 118 in each channel, where a plain line starts black.
const QColor kGrey(118, 118, 118);

// Compares exact colours and stops at the first difference. An image without pixels counts as
// white.
bool AllWhite(const QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != QColor(Qt::white)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TestOrgLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newSegmentDefaults() {
        TOrgLine s;
        QCOMPARE(s.Width(), 65);
        QCOMPARE(s.Height(), 4);
        QCOMPARE(s.Direction(), drLeftRight);
        QCOMPARE(s.LineColor(), PackRgb(118, 118, 118));
        QCOMPARE(s.ArrowColor(), clBlack);
        QCOMPARE(s.LineWidth(), 1);
        QCOMPARE(s.ArrowFactor(), 3);
        QVERIFY(!s.Arrow1() && !s.Arrow2());
        QVERIFY(s.LineKind.isEmpty());
        QCOMPARE(s.EndBox, nullptr);
        QCOMPARE(s.EndLine, nullptr);
        QCOMPARE(s.Tag(), 0);
        QCOMPARE(QRect(s.BaseLeft, s.BaseTop, s.BaseWidth, s.BaseHeight), QRect(0, 0, 65, 4));
        // Moving the segment leaves the Base fields at the old bounds until SaveBase copies the
        // current ones, so a caller that wants the new place as the base must call it after
        // SetBounds.
        s.SetBounds(5, 6, 7, 8);
        QCOMPARE(s.BaseLeft, 0); // recorded only by SaveBase
        s.SaveBase();
        QCOMPARE(QRect(s.BaseLeft, s.BaseTop, s.BaseWidth, s.BaseHeight), QRect(5, 6, 7, 8));
    }

    // Half-width w and gap e are 3 and 1 scaled by the zoom and cut to whole pixels, with e kept
    // at 1 or more. At 200 % they are 6 and 2.
    void dropHeadFollowsTheZoom_data() {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("e");
        QTest::newRow("50 %: 1.5 -> 1, 0.5 -> 0 raised to 1") << 50 << 1 << 1;
        QTest::newRow("100 %") << 100 << 3 << 1;
        QTest::newRow("200 %") << 200 << 6 << 2;
    }
    void dropHeadFollowsTheZoom() {
        QFETCH(int, zoom);
        QFETCH(int, w);
        QFETCH(int, e);
        TOrgChart chart;
        chart.ZoomPercent = zoom;
        TOrgBase* child = new TOrgBase(&chart);
        chart.Boxes().Add(child);
        TOrgLine* drop = Segment(chart, drUpDown, QRect(100, 100, 10, 30), kDropTag);
        drop->EndBox = child;
        DisplayList list;
        Canvas canvas(list, drop->CanvasData());
        drop->DrawSegment(&canvas);
        QCOMPARE(list.CommandCount(), 2);
        QCOMPARE(list.Commands()[0].rect, QRect(4, 0, 1, 30)); // x0 = (10 - 1) div 2
        const auto& head = list.Commands()[1];
        QCOMPARE(head.kind, Kind::Polygon);
        // The tip stays e above the segment's bottom. At 100 % that is (4, 29) with the base on
        // row 30 - 3 - 1 = 26. At 200 % the base runs from -2 to 10, past the 10 pixel wide box,
        // which a recording keeps.
        QCOMPARE(head.points, Poly({{4, 30 - e}, {4 - w, 30 - w - e}, {4 + w, 30 - w - e}}));
        QCOMPARE(head.color, kGrey);             // outlined with LineColor
        QCOMPARE(head.brush, QColor(Qt::black)); // filled with ArrowColor
        delete drop;
    }

    // The bottom head depends on kDropTag and not on Arrow2: the plain segment with Arrow2 set
    // records just its line, while the drop gets a head with no flag set. Arrow1 still gives a
    // plain segment a head at the top.
    void onlyDropsCarryABottomHead() {
        TOrgChart chart;
        TOrgLine* plain = Segment(chart, drUpDown, QRect(0, 0, 10, 30));
        plain->SetArrow2(true);
        TOrgLine* drop = Segment(chart, drUpDown, QRect(0, 0, 10, 30), kDropTag);
        TOrgLine* topArrow = Segment(chart, drUpDown, QRect(0, 0, 10, 30));
        topArrow->SetArrow1(true);
        const auto record = [](TOrgLine* s) {
            DisplayList list;
            Canvas canvas(list, s->CanvasData());
            s->DrawSegment(&canvas);
            return list;
        };
        QCOMPARE(record(plain).CommandCount(), 1);
        QCOMPARE(record(drop).CommandCount(), 2);
        // The drop's tip is on row 29 because of the 1 pixel gap, while the top arrow's tip sits
        // right on row 0.
        QCOMPARE(record(drop).Commands()[1].points, Poly({{4, 29}, {1, 26}, {7, 26}}));
        QCOMPARE(record(topArrow).Commands()[1].points, Poly({{4, 0}, {1, 3}, {7, 3}}));
        delete plain;
        delete drop;
        delete topArrow;
    }

    void paintsOnlyOnScreenAndNotWhileZooming() {
        TOrgChart chart;
        TOrgLine* s = Segment(chart, drLeftRight, QRect(10, 10, 50, 1));
        // Shows that the segment is visible to begin with, so the white image below can only come
        // from the hold.
        QCOMPARE(PaintArea(chart, QRect(0, 0, 80, 20)).pixelColor(20, 10), kGrey);

        chart.SetPaintingHeld(true);
        QVERIFY(AllWhite(PaintArea(chart, QRect(0, 0, 80, 20))));
        chart.SetPaintingHeld(false);
        {
            // Screen painting goes to the screen whatever page is being drawn.
            PageCanvas page(chart);
            QCOMPARE(PaintArea(chart, QRect(0, 0, 80, 20)).pixelColor(20, 10), kGrey);
            QVERIFY(page.list.IsEmpty()); // Paint never draws into the page
        }
        delete s;
    }

    // A segment whose extent is negative runs back from its Left (Top): it is
    // drawn over the same pixels as its mirror on screen and on paper.
    void negativeExtentDrawsFromTheOtherEnd_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QRect>("backward");
        QTest::addColumn<QRect>("forward");
        // Left 150 with width -50 covers columns 100 to 149, the same as Left 100 with width 50.
        // In the vertical row, Top 60 with height -30 covers rows 30 to 59.
        QTest::newRow("horizontal")
            << int(drLeftRight) << QRect(150, 10, -50, 1) << QRect(100, 10, 50, 1);
        QTest::newRow("vertical") << int(drUpDown) << QRect(120, 60, 1, -30)
                                  << QRect(120, 30, 1, 30);
    }
    void negativeExtentDrawsFromTheOtherEnd() {
        QFETCH(int, direction);
        QFETCH(QRect, backward);
        QFETCH(QRect, forward);
        const auto dir = static_cast<TLineDirection>(direction);
        QImage backImage;
        QImage foreImage;
        DisplayList backPage;
        DisplayList forePage;
        {
            TOrgChart chart;
            QList<QRect> updates;
            chart.SetUpdateHandler([&updates](const QRect& r) { updates << r; });
            TOrgLine* s = Segment(chart, dir, backward);
            // The stored bounds keep their negative extent; only PaintRect turns them round. Hit
            // testing and repaints must use the turned rectangle, or the segment could be neither
            // found nor refreshed where it shows.
            QCOMPARE(QRect(s->Left(), s->Top(), s->Width(), s->Height()), backward);
            QCOMPARE(s->PaintRect(), forward);
            QCOMPARE(chart.ElementAt(forward.center()), s);
            QVERIFY(updates.contains(forward));
            backImage = PaintArea(chart, QRect(0, 0, 200, 80));
            PageCanvas page(chart);
            // Page drawing measures from the panel's offset, so the segment is moved by that much
            // first. The image was taken before this, at the original place.
            s->SetLeft(s->Left() + chart.PanelOffsetX());
            s->SetTop(s->Top() + chart.PanelOffsetY());
            s->DrawOnPage(page.Drawing());
            backPage = page.list;
            delete s;
        }
        {
            // A second chart holds the forward segment alone, so neither image can contain the
            // other's pixels.
            TOrgChart chart;
            TOrgLine* s = Segment(chart, dir, forward);
            foreImage = PaintArea(chart, QRect(0, 0, 200, 80));
            PageCanvas page(chart);
            s->SetLeft(s->Left() + chart.PanelOffsetX());
            s->SetTop(s->Top() + chart.PanelOffsetY());
            s->DrawOnPage(page.Drawing());
            forePage = page.list;
            delete s;
        }
        // Without this check two blank images would pass as equal.
        QVERIFY(!AllWhite(backImage));
        QCOMPARE(backImage, foreImage);
        QCOMPARE(backPage.CommandCount(), 1);
        // The two pages are compared with each other and not with fixed numbers, because the
        // printer scale may depend on the machine.
        QCOMPARE(backPage.Commands()[0].rect, forePage.Commands()[0].rect);
    }
};

VELORIN_TEST_MAIN(TestOrgLine)
#include "test_org_line.moc"
