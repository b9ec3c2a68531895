/*
 * Checks the pixel rules of Canvas by drawing on small white images and reading the pixels back:
 * which end points and edges are painted, how wide pens lie, and where text is cut off. The canvas
 * works on a CanvasState owned by the caller, which the tests set up and, for the pen position,
 * read afterwards. The last test records into a DisplayList instead of a painter, cuts it into two
 * pages and replays one of them.
 */
#include "support/testenv.h"
#include <velorin/platform/canvas.h>
#include <velorin/platform/display_list.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace velorin;

namespace {

// A new QImage has undefined contents, so it is filled before use; the tests take white to mean
// untouched.
QImage WhiteImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// An exact match: a pixel blended with the background does not count as painted.
bool IsColor(const QImage& img, int x, int y, TColor c) {
    return img.pixelColor(x, y) == ToQColor(c);
}

// Pixels of `img` in colour `c`, as (x, y) pairs.
QList<QPoint> PixelsOf(const QImage& img, TColor c) {
    // Filled row by row from the top, each row from left to right, so first() and last() are the
    // top left and bottom right pixels of a filled rectangle.
    QList<QPoint> out;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (IsColor(img, x, y, c)) {
                out << QPoint(x, y);
            }
        }
    }
    return out;
}

constexpr TColor kRed = PackRgb(255, 0, 0);

} // namespace

class TestCanvas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineToExcludesItsEndPoint_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QList<QPoint>>("pixels");
        QTest::newRow("right") << QPoint(2, 3) << QPoint(5, 3)
                               << QList<QPoint>{{2, 3}, {3, 3}, {4, 3}};
        // Drawn leftwards, the line keeps its start x = 5 and drops its end x = 2, so the excluded
        // pixel depends on the direction, not on the smaller coordinate.
        QTest::newRow("left") << QPoint(5, 3) << QPoint(2, 3)
                              << QList<QPoint>{{3, 3}, {4, 3}, {5, 3}};
        QTest::newRow("down") << QPoint(1, 1) << QPoint(1, 4)
                              << QList<QPoint>{{1, 1}, {1, 2}, {1, 3}};
        QTest::newRow("diagonal") << QPoint(0, 0) << QPoint(3, 3)
                                  << QList<QPoint>{{0, 0}, {1, 1}, {2, 2}};
        QTest::newRow("a point draws nothing") << QPoint(4, 4) << QPoint(4, 4) << QList<QPoint>{};
    }
    void lineToExcludesItsEndPoint() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QList<QPoint>, pixels);
        QImage img = WhiteImage(8, 8);
        {
            // The block ends the painter before the image is read.
            QPainter p(&img);
            CanvasState state;
            state.penColor = kRed;
            Canvas c(p, state);
            c.MoveTo(from.x(), from.y());
            c.LineTo(to.x(), to.y());
            // The pen arrives at the end point although that pixel stays unpainted.
            QCOMPARE(state.penPos, to);
        }
        // Both lists are sorted by y, then x, because only the set of pixels matters, not the
        // order in which a row lists them. QPoint has no operator<, hence the pairs.
        QList<QPoint> got = PixelsOf(img, kRed);
        std::sort(got.begin(), got.end(), [](QPoint a, QPoint b) {
            return std::make_pair(a.y(), a.x()) < std::make_pair(b.y(), b.x());
        });
        std::sort(pixels.begin(), pixels.end(), [](QPoint a, QPoint b) {
            return std::make_pair(a.y(), a.x()) < std::make_pair(b.y(), b.x());
        });
        QCOMPARE(got, pixels);
    }

    void widePenIsCentredOnItsPath() {
        QImage img = WhiteImage(10, 10);
        {
            QPainter p(&img);
            CanvasState state;
            state.penColor = kRed;
            state.penWidth = 5;
            Canvas c(p, state);
            c.MoveTo(0, 1);
            c.LineTo(10, 1);
        }
        // rows -1 .. 3: the part above the image is cut off
        for (int y = 0; y < 10; ++y) {
            // One comparison covers both sides: rows 0 to 3 must be red and rows 4 to 9 must not.
            // Column 5 is well away from the ends of the line.
            QCOMPARE(IsColor(img, 5, y, kRed), y <= 3);
        }
    }

    void fillRectCoversLeftToRightMinusOne() {
        QImage img = WhiteImage(10, 10);
        {
            QPainter p(&img);
            CanvasState state;
            state.brushColor = kRed;
            Canvas c(p, state);
            // The arguments are left, top, right and bottom, with right and bottom outside: x runs
            // from 2 to 4 and y from 3 to 6, which makes 3 * 4 = 12 pixels.
            c.FillRect(2, 3, 5, 7);
        }
        const QList<QPoint> px = PixelsOf(img, kRed);
        QCOMPARE(px.size(), 3 * 4);
        QCOMPARE(px.first(), QPoint(2, 3));
        QCOMPARE(px.last(), QPoint(4, 6));
    }

    void textIsClippedAndNotWrapped() {
        QImage img = WhiteImage(200, 40);
        {
            QPainter p(&img);
            CanvasState state;
            // The brush matches the background, so a pixel that is not white must come from the
            // text.
            state.brushColor = clWhite;
            state.font.SetSize(12);
            Canvas c(p, state);
            c.DrawText(10, 5, 60, 30, QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), tfLeft);
        }
        bool inside = false;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (img.pixelColor(x, y) != QColor(Qt::white)) {
                    QVERIFY2(x >= 10 && x < 60 && y >= 5 && y < 30, "text left its rectangle");
                    inside = true;
                }
            }
        }
        // Without this the test would pass when no text is drawn at all.
        QVERIFY(inside);
    }

    void displayListCutKeepsOnlyWhatReachesThePage() {
        DisplayList grid(QSize(200, 100));
        CanvasState state;
        Canvas c(grid, state);
        // Set after the canvas was built and still used by the fills below: the canvas reads the
        // caller's state while drawing.
        state.brushColor = kRed;
        c.FillRect(10, 10, 20, 20);   // page 0 only
        c.FillRect(95, 40, 105, 50);  // straddles both pages
        c.FillRect(150, 60, 160, 70); // page 1 only
        // The fill from x = 95 to 105 crosses the border at x = 100 and is counted in both cuts,
        // so three recorded commands give two for each page.
        const DisplayList left = grid.Cut(QRect(0, 0, 100, 100));
        const DisplayList right = grid.Cut(QRect(100, 0, 100, 100));
        QCOMPARE(left.CommandCount(), 2);
        QCOMPARE(right.CommandCount(), 2);
        QCOMPARE(right.Size(), QSize(100, 100));

        QImage img = WhiteImage(100, 100);
        {
            QPainter p(&img);
            right.Replay(p);
        }
        // Moved by -100, the straddling fill runs from x = -5 to 4 and from y = 40 to 49, so x = 4
        // is its last red column and x = 5 is white.
        QVERIFY(IsColor(img, 0, 45, kRed)); // the straddling fill's right part
        QVERIFY(IsColor(img, 4, 49, kRed));
        QVERIFY(!IsColor(img, 5, 45, kRed));
        QVERIFY(IsColor(img, 50, 60, kRed)); // moved to the page's origin
        QVERIFY(!IsColor(img, 10, 10, kRed));
    }
};

VELORIN_TEST_MAIN(TestCanvas)
#include "test_canvas.moc"
