/*
 * Checks TLine both by the commands its Paint records and by the pixels a layer produces. Record
 * paints one line into a DisplayList in the line's own coordinates, without clipping, and Heads
 * picks out the polygons, so the geometry tests can compare exact rectangles and corners. The
 * tests that paint through an ElementLayer into an image also see the clipping to the element.
 * Setters are judged by RepaintRequests and by the rectangles the layer hands to its update
 * handler. A method ending in _data supplies the rows for the test it is named after.
 */
#include "support/testenv.h"
#include <velorin/chart/line.h>
#include <velorin/platform/display_list.h>
#include <velorin/platform/element_layer.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace velorin;

namespace {

using Kind = DisplayList::Command::Kind;

// Paints the line in its own coordinates into a recording and returns it.
DisplayList Record(TLine& line) {
    DisplayList list;
    Canvas canvas(list, line.CanvasData());
    line.Paint(canvas);
    return list;
}

// Keeps the order of painting, so a start head comes before an end head, and returns an empty list
// when no polygon was recorded.
QList<QPolygon> Heads(const DisplayList& list) {
    QList<QPolygon> heads;
    for (const auto& c : list.Commands()) {
        if (c.kind == Kind::Polygon) {
            heads << c.points;
        }
    }
    return heads;
}

QPolygon Poly(std::initializer_list<QPoint> points) {
    return QPolygon(QList<QPoint>(points));
}

} // namespace

class TestLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The other tests set only what they vary and rely on these values for the rest, such as the
    // arrow factor of 3 and the black colours.
    void newLineDefaults() {
        TLine line;
        QCOMPARE(line.Width(), 65);
        QCOMPARE(line.Height(), 4);
        QCOMPARE(line.Direction(), drLeftRight);
        QCOMPARE(line.LineColor(), clBlack);
        QCOMPARE(line.ArrowColor(), clBlack);
        QCOMPARE(line.LineWidth(), 1);
        QVERIFY(!line.Arrow1());
        QVERIFY(!line.Arrow2());
        QCOMPARE(line.ArrowFactor(), 3);
        QCOMPARE(line.RepaintRequests(), 0);
        // The line lies on row (4 - 1) div 2 = 1, across the full width.
        const DisplayList list = Record(line);
        QCOMPARE(list.CommandCount(), 1);
        QCOMPARE(list.Commands()[0].rect, QRect(0, 1, 65, 1));
        QCOMPARE(list.Commands()[0].color, QColor(Qt::black));
    }

    // Arrows and a thick line exclude each other: switching arrow 1 on drops the width from 3 to
    // 1, and while arrow 2 is on a write of 5 leaves it at 1.
    void arrowsKeepTheLineOnePixelWide() {
        TLine line;
        line.SetLineWidth(3);
        QCOMPARE(line.LineWidth(), 3);
        line.SetArrow1(true);
        QCOMPARE(line.LineWidth(), 1);
        line.SetArrow1(false);
        QCOMPARE(line.LineWidth(), 1); // turning the arrow off does not restore 3

        line.SetArrow2(true);
        const int before = line.RepaintRequests();
        line.SetLineWidth(5);
        QCOMPARE(line.LineWidth(), 1);
        QCOMPARE(line.RepaintRequests(), before + 1); // refused, still repainted
        // 1 is already the stored width, so this write returns without a repaint, unlike the
        // refused 5.
        line.SetLineWidth(1);
        QCOMPARE(line.RepaintRequests(), before + 1);
        line.SetArrow2(false);
        line.SetLineWidth(5);
        QCOMPARE(line.LineWidth(), 5);
    }

    void writesRepaintOnlyWhenTheyChangeSomething() {
        ElementLayer layer;
        QList<QRect> updates;
        layer.SetUpdateHandler([&updates](const QRect& r) { updates << r; });
        TLine line(&layer);
        line.SetBounds(10, 20, 30, 5);
        // Drops whatever attaching and placing the line reported, so that only the setters below
        // are counted. RepaintRequests needs no reset, because SetBounds does not add to it.
        updates.clear();

        // The current values: nothing to repaint.
        line.SetDirection(drLeftRight);
        line.SetArrow1(false);
        line.SetArrow2(false);
        line.SetArrowFactor(3);
        line.SetLineColor(clBlack);
        line.SetArrowColor(clBlack);
        line.SetLineWidth(1);
        QCOMPARE(line.RepaintRequests(), 0);
        QVERIFY(updates.isEmpty());

        // Every value here differs from the stored one, so the six writes must give six requests
        // and six separate updates, none merged.
        line.SetDirection(drUpDown);
        line.SetArrow1(true);
        line.SetArrow2(true);
        line.SetArrowFactor(4);
        line.SetLineColor(PackRgb(1, 2, 3));
        line.SetArrowColor(PackRgb(4, 5, 6));
        QCOMPARE(line.RepaintRequests(), 6);
        QCOMPARE(updates.size(), 6);
        // The handler receives the bounds in the layer's coordinates, not a rectangle at the
        // line's own origin.
        QCOMPARE(updates.first(), QRect(10, 20, 30, 5));
        QCOMPARE(line.Direction(), drUpDown);
        QCOMPARE(line.ArrowFactor(), 4);
        QCOMPARE(line.LineColor(), PackRgb(1, 2, 3));
        QCOMPARE(line.ArrowColor(), PackRgb(4, 5, 6));
    }

    void straightHeads_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("a");
        QTest::addColumn<QRect>("line");
        QTest::addColumn<QPolygon>("start");
        QTest::addColumn<QPolygon>("end");
        // For 40 by 9 and factor 3 the row is (9 - 1) div 2 = 4. The start tip is (0, 4), with its
        // base 3 columns in at rows 4 - 3 = 1 and 4 + 3 = 7. The end tip lies on the last column,
        // 40 - 1 = 39, with its base at 39 - 3 = 36.
        QTest::newRow("horizontal")
            << int(drLeftRight) << 40 << 9 << 3 << QRect(0, 4, 40, 1)
            << Poly({{0, 4}, {3, 1}, {3, 7}}) << Poly({{39, 4}, {36, 1}, {36, 7}});
        QTest::newRow("vertical") << int(drUpDown) << 9 << 40 << 3 << QRect(4, 0, 1, 40)
                                  << Poly({{4, 0}, {1, 3}, {7, 3}})
                                  << Poly({{4, 39}, {1, 36}, {7, 36}});
        QTest::newRow("factor 0: heads collapse to the tip")
            << int(drLeftRight) << 40 << 9 << 0 << QRect(0, 4, 40, 1)
            << Poly({{0, 4}, {0, 4}, {0, 4}}) << Poly({{39, 4}, {39, 4}, {39, 4}});
        // The same sums with -2: the start base lies on row 0 + (-2) = -2, at columns 4 - (-2) = 6
        // and 4 + (-2) = 2, so its corners swap sides. The end base lies on row 39 - (-2) = 41.
        QTest::newRow("negative factor: base beyond the tip")
            << int(drUpDown) << 9 << 40 << -2 << QRect(4, 0, 1, 40)
            << Poly({{4, 0}, {6, -2}, {2, -2}}) << Poly({{4, 39}, {6, 41}, {2, 41}});
    }
    void straightHeads() {
        QFETCH(int, direction);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, a);
        QFETCH(QRect, line);
        QFETCH(QPolygon, start);
        QFETCH(QPolygon, end);
        TLine l;
        l.SetBounds(0, 0, w, h);
        l.SetDirection(static_cast<TLineDirection>(direction));
        l.SetArrowFactor(a);
        l.SetArrow1(true);
        l.SetArrow2(true);
        const DisplayList list = Record(l);
        // The line first, then the start head, then the end head.
        QCOMPARE(list.CommandCount(), 3);
        QCOMPARE(list.Commands()[0].kind, Kind::Fill);
        QCOMPARE(list.Commands()[0].rect, line);
        QCOMPARE(Heads(list), QList<QPolygon>({start, end}));
        // Outlined with the pen, filled with the brush.
        QCOMPARE(list.Commands()[1].color, QColor(Qt::black));
        QCOMPARE(list.Commands()[1].brush, QColor(Qt::black));
    }

    // At the end the tip is (w - 1, h - 1) and the offsets are subtracted, V before U: (29, 39) -
    // (0, 5) = (29, 34), then (29, 39) - (4, 1) = (25, 38). The other diagonal replaces x by 29 -
    // x, so (4, 1) becomes (25, 1).
    void diagonalHeads_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QPolygon>("start");
        QTest::addColumn<QPolygon>("end");
        // theta = arctan(4/3): s = 3, c = 2, U = (4, 1), V = (0, 5), the -0.4 rounding to 0.
        QTest::newRow("top-left to bottom-right")
            << int(drTopLeftBottomRight) << 30 << 40 << Poly({{0, 0}, {4, 1}, {0, 5}})
            << Poly({{29, 39}, {29, 34}, {25, 38}});
        QTest::newRow("top-right to bottom-left: mirrored")
            << int(drTopRightBottomLeft) << 30 << 40 << Poly({{29, 0}, {25, 1}, {29, 5}})
            << Poly({{0, 39}, {0, 34}, {4, 38}});
        // Height 0: theta = 0, U = (4, -3) clamped to (4, 0), V = (4, 3).
        QTest::newRow("height 0") << int(drTopLeftBottomRight) << 30 << 0
                                  << Poly({{0, 0}, {4, 0}, {4, 3}})
                                  << Poly({{29, -1}, {25, -4}, {25, -1}});
    }
    void diagonalHeads() {
        QFETCH(int, direction);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QPolygon, start);
        QFETCH(QPolygon, end);
        const auto dir = static_cast<TLineDirection>(direction);
        // Factor 3 is a new line's default, so the line painted below, which sets no factor, must
        // give the same two heads.
        QCOMPARE(TLine::DiagonalHead(dir, false, w, h, 3), start);
        QCOMPARE(TLine::DiagonalHead(dir, true, w, h, 3), end);
        TLine l;
        l.SetBounds(0, 0, w, h);
        l.SetDirection(dir);
        l.SetArrow1(true);
        l.SetArrow2(true);
        QCOMPARE(Heads(Record(l)), QList<QPolygon>({start, end}));
    }

    // The angle of a head is the arctangent of height over width, so width 0 leaves no quotient
    // and both heads are skipped. With height 0 the angle is 0 and heads are still drawn.
    void diagonalWithoutWidthDrawsNoHead() {
        TLine l;
        l.SetBounds(0, 0, 0, 20);
        l.SetDirection(drTopLeftBottomRight);
        l.SetArrow1(true);
        l.SetArrow2(true);
        const DisplayList list = Record(l);
        QVERIFY(Heads(list).isEmpty());
        QVERIFY(list.CommandCount() > 0); // the line itself
    }

    void diagonalLinesOnScreen() {
        // Painted through the layer: the line runs corner to corner, its end excluded.
        ElementLayer layer;
        TLine down(&layer);
        down.SetBounds(0, 0, 10, 10);
        down.SetDirection(drTopLeftBottomRight);
        // This line covers columns 20 to 29 but starts at its local (10, 0), column 30 of the
        // image. Its visible pixels therefore run from (29, 1) to (21, 9).
        TLine up(&layer);
        up.SetBounds(20, 0, 10, 10);
        up.SetDirection(drTopRightBottomLeft);
        QImage img(40, 12, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&img);
            layer.PaintElements(p, img.rect());
        }
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(img.pixelColor(i, i), QColor(Qt::black));
        }
        // (10, 0) is outside the element; the line starts on the clipped corner.
        for (int i = 1; i < 10; ++i) {
            QCOMPARE(img.pixelColor(30 - i, i), QColor(Qt::black));
        }
        QCOMPARE(img.pixelColor(5, 2), QColor(Qt::white));
    }

    void thickLineCentredAboveAShortControl() {
        // H = 2, P = 5: y0 = -1, the line's rows -3 .. 1; only its lower part shows.
        ElementLayer layer;
        TLine l(&layer);
        l.SetBounds(0, 10, 20, 2);
        // The top row is (2 - 5) div 2 = -1, rounded toward zero, less 5 div 2 = 2, which gives
        // -3. In the image the line would fill rows 7 to 11, and the control covers only 10 and
        // 11.
        l.SetLineWidth(5);
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            layer.PaintElements(p, img.rect());
        }
        QCOMPARE(img.pixelColor(5, 9), QColor(Qt::white)); // above the control: clipped
        QCOMPARE(img.pixelColor(5, 10), QColor(Qt::black));
        QCOMPARE(img.pixelColor(5, 11), QColor(Qt::black));
        QCOMPARE(img.pixelColor(5, 12), QColor(Qt::white));
        // A recording is not clipped, so all five rows appear in it.
        QCOMPARE(Record(l).Commands()[0].rect, QRect(0, -3, 20, 5));
    }

    // Arrow 1 is on to show that the head disappears together with the line: a value outside the
    // known directions does not fall back to one of them.
    void unknownDirectionDrawsNothing() {
        TLine l;
        l.SetDirection(static_cast<TLineDirection>(7));
        l.SetArrow1(true);
        QVERIFY(Record(l).IsEmpty());
    }
};

VELORIN_TEST_MAIN(TestLine)
#include "test_line.moc"
