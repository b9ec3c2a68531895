/*
 * Pins down how ArrangePages counts the pages a chart needs and centres its boxes on them. The
 * helpers put boxes and lines at exact bounds; FindExtremes picks the outermost boxes, and from
 * these come the page counts and one shift, DX and DY, shared by main boxes, side boxes and line
 * segments. Labels keep their places. The expected values are worked out by hand, with heights
 * measured from 3000. CountingView records what the chart tells its view meanwhile.
 */
#include "chart/build_fixtures.h"
#include "support/testenv.h"

#include <QApplication>
#include <QRect>
#include <QTest>

using namespace velorin;

using namespace fixtures;

namespace {

// Side boxes are passed to AddBox with a last argument of false, so they do not enter the chart as
// main boxes do. SetBounds follows because AddBox takes a position but no size, and the tests need
// exact widths and heights.
TOrgBase* PutBox(TOrgChart& chart, const QString& code, const QRect& r, bool side = false) {
    TOrgBaseDataInfo info;
    FillDescription(info, code, side);
    TOrgBase* box = chart.AddBox(r.left(), r.top(), info, !side);
    box->SetBounds(r.left(), r.top(), r.width(), r.height());
    return box;
}

// The chart learns of a side box through its parent, so without AddChild the extremes and the
// shift would miss it.
TOrgBase* PutSideBox(TOrgChart& chart, TOrgBase* parent, const QString& code, const QRect& r) {
    TOrgBase* box = PutBox(chart, code, r, true);
    parent->AddChild(box);
    return box;
}

// One group holding one segment at `r`.
TOrgLine* PutLine(TOrgChart& chart, const QRect& r) {
    // The local group ends with this function while the line lives on, so callers can read its
    // position after arranging.
    auto* line = new TOrgLine(&chart);
    line->SetBounds(r.left(), r.top(), r.width(), r.height());
    TOrgLineGroup group;
    group.AppendLine(QStringLiteral("U"), line);
    chart.AddLineGroup(group);
    return line;
}

// Counts three of the callbacks and ignores the others. Assigning a fresh CountingView sets the
// counters back to zero without changing the address the chart holds.
class CountingView : public ChartView {
public:
    int repaints = 0;
    int busyChanges = 0;
    int scrolls = 0;
    void ScrollToOrigin() override { ++scrolls; }
    void PageAreaChanged() override {}
    void BusyChanged() override { ++busyChanges; }
    void RepaintPagePanel() override { ++repaints; }
    void BackgroundChanged() override {}
};

} // namespace

class TestPageArrangement : public QObject {
    Q_OBJECT
private Q_SLOTS:

    // The boxes span 5150 - 3100 = 2050 across, which takes two pages of 1090, and reach down to
    // 3680, which is 680 below 3000 and fits one page of 763. Halves of these, 1025 and 340, go
    // into the shift below, together with the middle of the page grid at 1090 and 381.
    void workedExample() {
        TOrgChart chart;
        chart.SetupPageArea();
        QCOMPARE(chart.Metrics().pageWidthPx, 1090);
        QCOMPARE(chart.Metrics().pageHeightPx, 763);
        TOrgBase* left = PutBox(chart, QStringLiteral("L"), QRect(3100, 3200, 100, 60));
        TOrgBase* right = PutBox(chart, QStringLiteral("R"), QRect(5000, 3040, 150, 60));
        TOrgBase* low = PutBox(chart, QStringLiteral("B"), QRect(4000, 3600, 100, 80));
        TOrgBase* side = PutSideBox(chart, low, QStringLiteral("S"), QRect(4200, 3500, 80, 40));
        TOrgLine* line = PutLine(chart, QRect(3150, 3260, 1, 20));
        // The label shares the chart with the boxes and must still stay at 3020, 3030 when they
        // move.
        TOrgLabel* label = chart.TextsInfo().AddText(3020, 3030, QStringLiteral("Title"));
        label->SetParent(&chart);

        const ChartExtremes x = chart.FindExtremes();
        QCOMPARE(x.Leftmost, left);
        QCOMPARE(x.Rightmost, right);
        // One box can be two extremes at once: R has both the greatest left edge and the smallest
        // top.
        QCOMPARE(x.Topmost, right);
        QCOMPARE(x.Bottommost, low);

        chart.ArrangePages();
        QCOMPARE(chart.PageControl().ColPages(), 2);
        QCOMPARE(chart.PageControl().RowPages(), 1);
        // DX = 1090 - 100 - 1025 = -35, DY = 381 - 40 - 340 = 1.
        QCOMPARE(left->Left(), 3065);
        QCOMPARE(left->Top(), 3201);
        QCOMPARE(Right(right), 5115);
        QCOMPARE(right->Top(), 3041);
        QCOMPARE(low->Left(), 3965);
        // The side box moves by the same -35 and 1 as its parent, once and not twice: 4200 - 35 =
        // 4165.
        QCOMPARE(side->Left(), 4165);
        QCOMPARE(side->Top(), 3501);
        QCOMPARE(line->Left(), 3115);
        QCOMPARE(line->Top(), 3261);
        QCOMPARE(line->Height(), 20);
        QCOMPARE(label->Left(), 3020);
        QCOMPARE(label->Top(), 3030);
        // Sizes never change.
        QCOMPARE(left->Width(), 100);
        QCOMPARE(low->Height(), 80);
        // The page area follows the new grid.
        QCOMPARE(chart.PageArea().hRange, 1090 * 2 + 28);
        QCOMPARE(chart.PageArea().vRange, 763 + 28);
    }

    // Pages are the size of the metrics the chart is given, whatever
    // printer the machine has.
    void pagesFollowTheGivenMetrics() {
        TOrgChart chart;
        PageMetrics metrics = PageMetrics::NoPrinter();
        metrics.pageWidthPx = 500;
        metrics.pageHeightPx = 400;
        chart.SetPageMetrics(metrics);
        // Beginning at column 2 leaves one page width of 500 before the chart, which shows in
        // ChartOriginX. The ranges still follow from the counted pages alone: a box 1090 wide
        // needs three pages of 500.
        chart.PageControl().SetBeginColPage(2);
        PutBox(chart, QStringLiteral("A"), QRect(3100, 3100, 1090, 60));
        chart.ArrangePages();
        QCOMPARE(chart.PageControl().ColPages(), 3);
        QCOMPARE(chart.PageControl().RowPages(), 1);
        QCOMPARE(chart.PageArea().hRange, 500 * 3 + 28);
        QCOMPARE(chart.PageArea().vRange, 400 + 28);
        QCOMPARE(chart.ChartOriginX(), 500 + 14 + 3001);
    }

    void pageCounts_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        // This row fills a page to the last pixel: 1090 wide, with the bottom at 3000 + 763. One
        // more pixel either way adds a page. In the last row 3000 / 1090 and 2100 / 763 both lie
        // between 2 and 3, giving three each.
        QTest::newRow("one page") << 1090 << 3763 << 1 << 1;
        QTest::newRow("one pixel wider") << 1091 << 3763 << 2 << 1;
        QTest::newRow("one pixel lower") << 1090 << 3764 << 1 << 2;
        QTest::newRow("three by three") << 3000 << 5100 << 3 << 3;
    }
    void pageCounts() {
        QFETCH(int, width);
        QFETCH(int, bottom);
        QFETCH(int, cols);
        QFETCH(int, rows);
        TOrgChart chart;
        chart.SetupPageArea();
        PutBox(chart, QStringLiteral("A"), QRect(3100, 3100, 80, 40));
        // Placed so that its right edge is at 3100 + width and its lower edge at bottom; the width
        // is counted from the leftmost box, not from 3000.
        PutBox(chart, QStringLiteral("B"), QRect(3100 + width - 80, bottom - 40, 80, 40));
        chart.ArrangePages();
        QCOMPARE(chart.PageControl().ColPages(), cols);
        QCOMPARE(chart.PageControl().RowPages(), rows);
    }

    void extremes() {
        TOrgChart chart;
        chart.SetupPageArea();
        // Reaches right to 3600, beyond the box C that ends at 3310, yet C becomes the rightmost
        // because its left edge of 3300 is greater than 3100.
        TOrgBase* first = PutBox(chart, QStringLiteral("A"), QRect(3100, 3300, 500, 40));
        PutBox(chart, QStringLiteral("B"), QRect(3100, 3100, 80, 40));
        TOrgBase* narrow = PutBox(chart, QStringLiteral("C"), QRect(3300, 3200, 10, 40));
        ChartExtremes x = chart.FindExtremes();
        QCOMPARE(x.Leftmost, first);   // ties keep the earlier box
        QCOMPARE(x.Rightmost, narrow); // the greatest left edge, not right edge
        QCOMPARE(x.Bottommost, first);

        // Its top of 9000 would call for many more rows if side boxes counted downwards.
        TOrgBase* side = PutSideBox(chart, narrow, QStringLiteral("S"), QRect(3400, 9000, 80, 40));
        TOrgBase* sideLeft =
            PutSideBox(chart, narrow, QStringLiteral("T"), QRect(3000, 3200, 80, 40));
        x = chart.FindExtremes();
        QCOMPARE(x.Rightmost, side);
        QCOMPARE(x.Leftmost, sideLeft);
        QCOMPARE(x.Bottommost, first); // side boxes count across only
        chart.ArrangePages();
        QCOMPARE(chart.PageControl().RowPages(), 1);
    }

    // Without boxes there are no extremes to centre on, so ArrangePages must leave the page
    // counts, the line and the label alone, and not even show the busy state.
    void emptyChartStaysAsItIs() {
        TOrgChart chart;
        chart.SetupPageArea();
        CountingView view;
        chart.SetView(&view);
        chart.PageControl().SetColPages(3);
        chart.PageControl().SetRowPages(2);
        TOrgLine* line = PutLine(chart, QRect(3500, 3500, 1, 20));
        TOrgLabel* label = chart.TextsInfo().AddText(3020, 3030, QStringLiteral("Title"));
        label->SetParent(&chart);
        // Clears what the setup above has counted, so the zeros below speak for ArrangePages
        // alone.
        view = CountingView();
        chart.ArrangePages();
        QCOMPARE(chart.PageControl().ColPages(), 3);
        QCOMPARE(chart.PageControl().RowPages(), 2);
        QCOMPARE(line->Left(), 3500);
        QCOMPARE(label->Left(), 3020);
        QCOMPARE(view.busyChanges, 0);
        QCOMPARE(view.scrolls, 0);
        QVERIFY(!chart.BusyVisible());
    }

    void movesWithoutRepaintRequests() {
        // Outlives the chart, whose destruction still reports repaints.
        int requests = 0;
        TOrgChart chart;
        chart.SetupPageArea();
        CountingView view;
        chart.SetView(&view);
        for (int i = 0; i < 50; ++i) {
            PutBox(chart, QStringLiteral("B%1").arg(i), QRect(3100 + 100 * i, 3200, 80, 40));
        }
        PutLine(chart, QRect(3150, 3260, 1, 20));
        // Installed after the boxes and the line are in place, so their own repaint requests are
        // not counted.
        chart.SetUpdateHandler([&](const QRect&) { ++requests; });
        view = CountingView();
        chart.ArrangePages();
        QCOMPARE(requests, 0);
        QVERIFY(view.repaints >= 1);
        QVERIFY(!chart.UpdatesSuspended());
        QVERIFY(!chart.BusyVisible());
        // Two changes: the busy state goes on once and off once, however many boxes are moved.
        QCOMPARE(view.busyChanges, 2);
        // Afterwards single moves request repaints again.
        chart.Boxes().MainItem(0)->SetLeft(3000);
        QVERIFY(requests > 0);
    }

    // Arranging again is not free of movement. The width is taken between the outermost boxes and
    // settles after one pass, but the height is taken from 3000 and so changes with the shift
    // itself.
    void twiceInARow() {
        TOrgChart chart;
        chart.SetupPageArea();
        TOrgBase* a = PutBox(chart, QStringLiteral("A"), QRect(3100, 3200, 100, 60));
        TOrgBase* b = PutBox(chart, QStringLiteral("B"), QRect(3500, 3400, 100, 60));
        chart.ArrangePages();
        // SX = 500, SY = 460: DX = 545 - 100 - 250 = 195, DY = 381 - 200 - 230 = -49.
        QCOMPARE(a->Left(), 3295);
        QCOMPARE(a->Top(), 3151);
        chart.ArrangePages();
        // SY = 3411 - 3000 = 411 now: DY = 381 - 151 - 205 = 25; DX = 545 - 295 - 250 = 0.
        QCOMPARE(a->Left(), 3295);
        QCOMPARE(a->Top(), 3176);
        QCOMPARE(b->Top(), 3376);
    }
};

VELORIN_TEST_MAIN(TestPageArrangement)
#include "test_page_arrangement.moc"
