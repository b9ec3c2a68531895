/*
 * Checks how a chart box is drawn, on screen and on a printed page, down to single pixels. A test
 * sets up a Scene, adds a box, paints it and compares the picture with expected rectangles. The
 * screen path grabs the page panel into an image; the print path records a DisplayList through
 * PrintBox, then replays it onto an image or reads its text commands. Where a test sets
 * OnOrgDrawing, that handler supplies the lines during the paint, so hints and call counts are
 * read after the picture has been taken.
 */
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/platform/display_list.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/page_panel.h>

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include <stdexcept>

using namespace velorin;

namespace {

// Filled and FilledPage compare these exactly, without tolerance, so a changed colour in the
// painting has to be changed here as well.
const QColor kBackground(255, 255, 255);
const QColor kHeader(30, 82, 174);
const QColor kBody(236, 236, 236);
const QColor kFrame(184, 184, 184);
const QColor kRule(74, 74, 74);

// A chart control laid out offscreen; its page panel is grabbed at panel
// coordinates. The page area starts at panel (3015, 3015).
class Scene {
public:
    Scene() : control(nullptr, true) {
        control.resize(900, 700);
        control.SetupPageArea();
    }
    TOrgChart& Chart() { return control.Chart(); }

    // A box registered with the chart, at `rect` (panel coordinates) with
    // that as its base geometry.
    TOrgBase* AddBox(const QRect& rect, const QStringList& lines = {}) {
        auto* box = new TOrgBase(&Chart());
        Chart().Boxes().Add(box);
        TOrgBaseDataInfo d;
        d.ContentInfo().Font.SetSize(9);
        for (const QString& text : lines) {
            d.ContentInfo().Items.AddLine(text);
        }
        // The bounds are set after the data, and SaveBase comes last, so that `rect` is the
        // geometry it saves and a later Rescale starts from.
        box->PlaceAt(rect.left(), rect.top());
        box->AssignDataInfo(d);
        box->SetBounds(rect.left(), rect.top(), rect.width(), rect.height());
        box->SaveBase();
        return box;
    }

    // The box's rectangle with a margin of 2 pixels, so (2, 2) is its top-left corner.
    QImage Grab(const TOrgBase* box) {
        return control.PagePanel()->grab(box->BoundsRect().adjusted(-2, -2, 2, 2)).toImage();
    }

    TOrgControl control;
};

// Undoes the margin of Grab: box pixel (0, 0) is image pixel (2, 2), and -2 is the lowest
// coordinate that can be read.
QColor At(const QImage& img, int x, int y) {
    return img.pixelColor(x + 2, y + 2);
}

// The header (grey 78) and the rule (grey 74) count as ink too, while body, frame and background
// do not. Searches for text therefore have to start below the band and stop above the rule.
bool IsInk(const QColor& c) {
    return qGray(c.rgb()) < 140;
}

// Ink of the grabbed box's text (box coordinates), within rows top..bottom.
QRect InkBounds(const QImage& img, int top, int bottom, int left = -2, int right = -1) {
    // A negative `right` takes in the margin: a box 150 wide gives an image of 154, so columns up
    // to 151 are searched. `right` and `bottom` are exclusive.
    if (right < 0) {
        right = img.width() - 2;
    }
    QRect ink;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (IsInk(At(img, x, y))) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// Every pixel of the box-coordinate rectangle has colour `c`.
bool Filled(const QImage& img, const QRect& r, const QColor& c, QString* where = nullptr) {
    // QRect's bottom and right are the last row and column inside it, hence <=. The search stops
    // at the first wrong pixel, which is the one reported.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (At(img, x, y) != c) {
                if (where) {
                    *where =
                        QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(At(img, x, y).name());
                }
                return false;
            }
        }
    }
    return true;
}

// Replays a page picture onto an image.
QImage Replay(const DisplayList& list) {
    QImage img(list.Size(), QImage::Format_RGB32);
    // Pixels that no command reaches keep the background colour, so drawing outside the frame can
    // be told from none.
    img.fill(kBackground);
    QPainter p(&img);
    list.Replay(p);
    return img;
}

// The counterpart of Filled for replayed pages: coordinates are those of the page, without a
// margin, and `where` must not be null.
bool FilledPage(const QImage& img, const QRect& r, const QColor& c, QString* where) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (img.pixelColor(x, y) != c) {
                *where = QStringLiteral("(%1, %2) is %3 instead of %4")
                             .arg(x)
                             .arg(y)
                             .arg(img.pixelColor(x, y).name(), c.name());
                return false;
            }
        }
    }
    return true;
}

// Draws the box into a page picture as page rendering does.
DisplayList PrintBox(TOrgChart& chart, TOrgBase* box, QSize size) {
    // The ratios and offsets are read from the chart at this moment, so a test sets its page
    // metrics before calling.
    DisplayList list(size);
    CanvasState state;
    Canvas canvas(list, state);
    box->PaintOnPage(PageDrawing{canvas, chart.Metrics().printerScaleX,
                                 chart.Metrics().printerScaleY, chart.PanelOffsetX(),
                                 chart.PanelOffsetY()});
    return list;
}

} // namespace

// QtTest runs each private slot as a test. A slot with a matching _data slot runs once per row of
// that table, and every test builds its own Scene, so no chart state passes from one to the next.
class TestBoxPaint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this first and skips the other tests when it fails, so none of them runs where a
    // printer is installed.
    void initTestCase() { QVERIFY(!TPreviewPrinter::PrinterInstalled()); }

    // A 150 x 80 box at 100 %: band, body, rule and outline.
    void frameOfABox() {
        Scene s;
        TOrgBase* box = s.AddBox(QRect(3100, 3100, 150, 80));
        const QImage img = s.Grab(box);
        img.save(testenv::artifactDir() + QStringLiteral("/box_150x80.png"));
        QString where;
        // From the top: band in rows 0 to 5 over the full width, body in rows 6 to 77, rule in row
        // 78, frame in row 79. Below the band, columns 0 and 149 belong to the frame.
        QVERIFY2(Filled(img, QRect(0, 0, 150, 6), kHeader, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(1, 6, 148, 72), kBody, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(1, 78, 148, 1), kRule, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(0, 6, 1, 74), kFrame, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(149, 6, 1, 74), kFrame, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(0, 79, 150, 1), kFrame, &where), qPrintable(where));
        // Nothing outside the box.
        QVERIFY2(Filled(img, QRect(-2, -2, 154, 2), kBackground, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(150, 0, 2, 80), kBackground, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(-2, 80, 154, 2), kBackground, &where), qPrintable(where));
    }

    // The same box at 50 %: 75 x 41 with a band of 3 rows.
    void frameAtHalfZoom() {
        Scene s;
        const int ox = s.Chart().ChartOriginX();
        const int oy = s.Chart().ChartOriginY();
        // Scaling works from the chart's origin, so the box is placed relative to it: the offset
        // of 100 becomes 50 while the origin stays where it is.
        TOrgBase* box = s.AddBox(QRect(ox + 100, oy + 100, 150, 80));
        // The chart's zoom and the box's geometry are set separately, so both have to be brought
        // to one half before painting.
        s.Chart().ZoomPercent = 50;
        box->Rescale(0.5);
        QCOMPARE(box->BoundsRect(), QRect(ox + 50, oy + 50, 75, 41));
        const QImage img = s.Grab(box);
        QString where;
        // The band shrinks from 6 rows to 3, but rule and frame stay one pixel thick: body in rows
        // 3 to 38, rule in row 39, frame in row 40.
        QVERIFY2(Filled(img, QRect(0, 0, 75, 3), kHeader, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(1, 3, 73, 36), kBody, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(1, 39, 73, 1), kRule, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(0, 40, 75, 1), kFrame, &where), qPrintable(where));
        QVERIFY2(Filled(img, QRect(74, 3, 1, 38), kFrame, &where), qPrintable(where));
    }

    // Code 0 means right and 2 centred. The rows with 3 and 200 pin down that values outside the
    // known ones fall back to left.
    void alignment_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("side");
        QTest::newRow("0 right") << 0 << "right";
        QTest::newRow("1 left") << 1 << "left";
        QTest::newRow("2 centred") << 2 << "centre";
        QTest::newRow("3 left") << 3 << "left";
        QTest::newRow("200 left") << 200 << "left";
    }
    void alignment() {
        QFETCH(int, code);
        QFETCH(QString, side);
        Scene s;
        TOrgBase* box = s.AddBox(QRect(3100, 3100, 150, 40), {QStringLiteral("MMM")});
        // Changed on the box's own data after it was assigned; the paint in Grab below picks it
        // up.
        box->DataInfo().ContentInfo().Items.Line(0)->Alignment = static_cast<std::uint8_t>(code);
        const QRect ink = InkBounds(s.Grab(box), 6, 30, 0, 150);
        QVERIFY(!ink.isEmpty());
        if (side == QLatin1String("left")) {
            // Column 0 is frame, so text starts at 1 at the earliest; the rest of the range is the
            // blank a glyph may have at its side.
            QVERIFY2(ink.left() >= 1 && ink.left() <= 3, qPrintable(QString::number(ink.left())));
        } else if (side == QLatin1String("right")) {
            // The text rectangle reaches the box's right edge.
            QVERIFY2(ink.right() >= 146 && ink.right() <= 149,
                     qPrintable(QString::number(ink.right())));
        } else {
            // 75.5 lies midway between 1, the first column after the frame, and 150, the right
            // edge. The tolerance covers the blank sides of the glyphs.
            const double middle = (ink.left() + ink.right()) / 2.0;
            QVERIFY2(qAbs(middle - 75.5) <= 2, qPrintable(QString::number(middle)));
        }
    }

    // Lines follow each other by their text height, from the band down.
    void linesStackUnderTheBand() {
        Scene s;
        // The empty line in the middle has to keep its height, or the third line would move up
        // into the gap.
        TOrgBase* box = s.AddBox(QRect(3100, 3100, 150, 60),
                                 {QStringLiteral("MMM"), QString(), QStringLiteral("MMM")});
        const QImage img = s.Grab(box);
        const int lineHeight = FontTextHeight(box->DataInfo().ContentInfo().Font, "W");
        const QRect first = InkBounds(img, 6, 6 + lineHeight, 1, 149);
        const QRect gap = InkBounds(img, 6 + lineHeight, 6 + 2 * lineHeight, 1, 149);
        const QRect third = InkBounds(img, 6 + 2 * lineHeight, 6 + 3 * lineHeight, 1, 149);
        QVERIFY(!first.isEmpty());
        QVERIFY(gap.isEmpty());
        // Both lines hold the same text, so moved up by two line heights the third must cover
        // exactly the same pixels as the first.
        QCOMPARE(third.translated(0, -2 * lineHeight), first);
    }

    // Box lines are names from data: every ampersand is drawn.
    void ampersandDrawnAsItself_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << QStringLiteral("R&D");
        QTest::newRow("two") << QStringLiteral("A&&B");
        QTest::newRow("before a blank") << QStringLiteral("Research & Development");
    }
    void ampersandDrawnAsItself() {
        QFETCH(QString, text);
        Scene s;
        // 300 pixels leave room for the longest sample, so a cut line cannot be mistaken for a
        // missing character.
        TOrgBase* box = s.AddBox(QRect(3100, 3100, 300, 30), {text});
        const FontValue& font = box->DataInfo().ContentInfo().Font;
        const QRect ink = InkBounds(s.Grab(box), 6, 24, 0, 300);
        QString without = text;
        without.remove(QLatin1Char('&'));
        const int full = FontTextWidth(font, text);
        // Were "&&" drawn as a single ampersand, the ink would be too narrow here. The check after
        // it rules out that the ampersands were dropped altogether.
        QVERIFY2(qAbs(ink.width() - full) <= 2, qPrintable(QString::number(ink.width())));
        QVERIFY(ink.width() > FontTextWidth(font, without) + 3);
    }

    // A line wider than the box is cut at the box's edge, not wrapped.
    void wideLineIsCut() {
        Scene s;
        TOrgBase* box = s.AddBox(QRect(3100, 3100, 150, 60), {QString(30, QLatin1Char('W'))});
        const QImage img = s.Grab(box);
        const int lineHeight = FontTextHeight(box->DataInfo().ContentInfo().Font, "W");
        QString where;
        QVERIFY2(Filled(img, QRect(150, 0, 2, 60), kBackground, &where), qPrintable(where));
        // Ink close to the right edge shows that the line runs on up to the cut.
        QVERIFY(!InkBounds(img, 6, 6 + lineHeight, 140, 149).isEmpty());
        // The rows from the second line down to 57, just above the rule in row 58, must be plain
        // body; wrapped text would leave ink there.
        QVERIFY2(Filled(img, QRect(1, 6 + lineHeight, 148, 58 - 6 - lineHeight), kBody, &where),
                 qPrintable(where));
    }

    // On screen the unzoomed text is stretched over the zoomed box.
    void textIsStretchedWithTheBox() {
        Scene s;
        const int ox = s.Chart().ChartOriginX();
        const int oy = s.Chart().ChartOriginY();
        TOrgBase* box = s.AddBox(QRect(ox + 40, oy + 40, 150, 78), {QStringLiteral("MMMMMMMM")});
        const QImage unzoomed = s.Grab(box);
        unzoomed.save(testenv::artifactDir() + QStringLiteral("/box_text_100.png"));
        // Measured before the zoom, because the same box is rescaled below. Row 76 is the rule of
        // this box and stays out of the search.
        const QRect full = InkBounds(unzoomed, 6, 76, 1, 149);
        s.Chart().ZoomPercent = 50;
        box->Rescale(0.5);
        QCOMPARE(box->Width(), 75);
        QCOMPARE(box->Height(), 40);
        const QImage zoomed = s.Grab(box);
        zoomed.save(testenv::artifactDir() + QStringLiteral("/box_text_50.png"));
        const QRect half = InkBounds(zoomed, 3, 38, 1, 74);
        // The width goes from 150 to 75, so the ink's right end has to halve as well. The 1.5
        // pixels allow for rounding and smoothing.
        QVERIFY2(qAbs(half.right() - full.right() / 2.0) <= 1.5,
                 qPrintable(QStringLiteral("%1 vs %2").arg(half.right()).arg(full.right())));
        // The height goes from 78 to 40, which is slightly more than half: ink 20 rows high should
        // come out at about 10.3.
        QVERIFY2(qAbs(half.height() - full.height() * 40.0 / 78) <= 1.5,
                 qPrintable(QStringLiteral("%1 vs %2").arg(half.height()).arg(full.height())));
    }

    // The handler supplies the lines at every paint; without lines there is no text.
    void handlerSuppliesTheLines() {
        Scene s;
        TOrgBase* box = s.AddBox(QRect(3100, 3100, 150, 40), {QStringLiteral("Own text")});
        QString supplied;
        // `supplied` is captured by reference, so the change further down takes effect at the next
        // paint. While it is empty the handler adds nothing.
        s.Chart().OnOrgDrawing = [&supplied](TOrgBase*, TOrgBaseDataInfo& info) {
            if (!supplied.isEmpty()) {
                info.ContentInfo().Items.AddLine(supplied);
            }
        };
        QString where;
        // The box has a line of its own, yet the body stays plain: with a handler set, the lines
        // come from the handler alone.
        QVERIFY2(Filled(s.Grab(box), QRect(1, 6, 148, 32), kBody, &where), qPrintable(where));
        QCOMPARE(box->Hint(), QString());
        // Painting without lines must not resize or move the box.
        QCOMPARE(box->BoundsRect(), QRect(3100, 3100, 150, 40));

        supplied = QStringLiteral("MMMM");
        QVERIFY(!InkBounds(s.Grab(box), 6, 30, 1, 149).isEmpty());
        // The hint is filled by the paint, so it is read after the grab; the line stands between
        // blanks and ends in a carriage return.
        QCOMPARE(box->Hint(), QStringLiteral(" MMMM \r"));
    }

    // A handler that fails during a screen paint is reported; the box keeps
    // its frame, and paints its text again once the handler works.
    void throwingHandlerLeavesTheBoxPaintable() {
        Scene s;
        TOrgBase* box = s.AddBox(QRect(3100, 3100, 150, 40), {QStringLiteral("Own")});
        bool fail = true;
        s.Chart().OnOrgDrawing = [&fail](TOrgBase*, TOrgBaseDataInfo& info) {
            if (fail) {
                throw std::runtime_error("lookup failed");
            }
            info.ContentInfo().Items.AddLine(QStringLiteral("MMMM"));
        };
        // Has to be announced before the paint. QtTest fails the test if the warning does not
        // arrive, so this also checks that the failure is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("lookup failed")));
        const QImage failed = s.Grab(box);
        QString where;
        QVERIFY2(Filled(failed, QRect(0, 0, 150, 6), kHeader, &where), qPrintable(where));
        // No part of a text may show: the body is plain from the band down to the rule in row 38.
        QVERIFY2(Filled(failed, QRect(1, 6, 148, 32), kBody, &where), qPrintable(where));
        QVERIFY2(Filled(failed, QRect(1, 38, 148, 1), kRule, &where), qPrintable(where));
        QVERIFY2(Filled(failed, QRect(0, 39, 150, 1), kFrame, &where), qPrintable(where));

        fail = false;
        QVERIFY(!InkBounds(s.Grab(box), 6, 30, 1, 149).isEmpty());
        QCOMPARE(box->Hint(), QStringLiteral(" MMMM \r"));
    }

    // While painting is held the box is left out completely: the grab shows bare background,
    // margin included, and the handler is not called. Once released, one grab paints the box and
    // calls the handler exactly once.
    void nothingPaintsWhileZoomingOrRendering() {
        Scene s;
        TOrgBase* box = s.AddBox(QRect(3100, 3100, 150, 40), {QStringLiteral("Unit")});
        int calls = 0;
        s.Chart().OnOrgDrawing = [&calls](TOrgBase*, TOrgBaseDataInfo&) { ++calls; };
        QString where;
        s.Chart().SetPaintingHeld(true);
        QVERIFY2(Filled(s.Grab(box), QRect(-2, -2, 154, 44), kBackground, &where),
                 qPrintable(where));
        s.Chart().SetPaintingHeld(false);
        QCOMPARE(calls, 0);
        QVERIFY2(Filled(s.Grab(box), QRect(0, 0, 150, 6), kHeader, &where), qPrintable(where));
        QCOMPARE(calls, 1);
    }

    // Page rendering: frame, band, body and rule on the printer pixels that
    // the ratios give (the rule's height always follows the horizontal ratio).
    void printedFrame_data() {
        QTest::addColumn<double>("rx");
        QTest::addColumn<double>("ry");
        QTest::addColumn<QPoint>("offset");  // panel position - page area corner
        QTest::addColumn<QRect>("outer");    // X0, Y0 to X1 - 1, Y1 - 1
        QTest::addColumn<int>("side");       // frame width in printer pixels
        QTest::addColumn<int>("band");       // header rows
        QTest::addColumn<int>("ruleTop");    // the body reaches down to the rule
        QTest::addColumn<int>("ruleBottom"); // exclusive
        // 150 x 80 becomes 930 x 496, and the 6 band rows 37.2, cut to 37. The bottom frame takes
        // the last 6 rows, from 490, and the rule the 7 rows above it, from 483.
        QTest::newRow("no printer, 6.2")
            << 6.2 << 6.2 << QPoint(0, 0) << QRect(QPoint(0, 0), QPoint(929, 495)) << 6 << 37 << 483
            << 490;
        // 150 x 6.25 is 937.5 and the right edge lands on 938, whereas the band's 6 x 6.25 = 37.5
        // is cut to 37.
        QTest::newRow("600 dpi, 6.25")
            << 6.25 << 6.25 << QPoint(0, 0) << QRect(QPoint(0, 0), QPoint(937, 499)) << 6 << 37
            << 487 << 494;
        // With the vertical ratio doubled, the height becomes 1000 and the band 75, but the rule
        // keeps its 7 rows and the bottom frame its 6.
        QTest::newRow("600 x 1200 dpi")
            << 6.25 << 12.5 << QPoint(0, 0) << QRect(QPoint(0, 0), QPoint(937, 999)) << 6 << 75
            << 987 << 994;
        // 37 x 6.2 is just above 229.4, so Y0 rounds up.
        QTest::newRow("6.2 away from the corner")
            << 6.2 << 6.2 << QPoint(101, 37) << QRect(QPoint(626, 230), QPoint(1555, 725)) << 6
            << 37 << 713 << 720;
    }
    void printedFrame() {
        QFETCH(double, rx);
        QFETCH(double, ry);
        QFETCH(QPoint, offset);
        QFETCH(QRect, outer);
        QFETCH(int, side);
        QFETCH(int, band);
        QFETCH(int, ruleTop);
        QFETCH(int, ruleBottom);
        Scene s;
        TOrgChart& chart = s.Chart();
        PageMetrics metrics = chart.Metrics();
        metrics.printerScaleX = rx;
        metrics.printerScaleY = ry;
        // Comes before the box is placed and printed, since PrintBox takes the ratios from the
        // chart.
        chart.SetPageMetrics(metrics);
        TOrgBase* box = s.AddBox(
            QRect(chart.PanelOffsetX() + offset.x(), chart.PanelOffsetY() + offset.y(), 150, 80));
        // The page has room for the outermost case, which ends at column 1555 or row 999, and for
        // the 3 pixels checked beyond the frame.
        const QImage img = Replay(PrintBox(chart, box, QSize(1700, 1100)));
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        img.save(testenv::artifactDir() + QStringLiteral("/printed_box_%1.png").arg(name));

        const int x0 = outer.left();
        const int y0 = outer.top();
        // QRect's right and bottom are inclusive; from here on the edges are exclusive, so 929
        // becomes 930.
        const int x1 = outer.right() + 1;
        const int y1 = outer.bottom() + 1;
        QString where;
        QVERIFY2(FilledPage(img, QRect(x0, y0, x1 - x0, band), kHeader, &where), qPrintable(where));
        // The side columns run down to the last row and so cover the bottom corners; the checks of
        // body, rule and bottom frame take just the width between them.
        QVERIFY2(FilledPage(img, QRect(x0, y0 + band, side, y1 - y0 - band), kFrame, &where),
                 qPrintable(where));
        QVERIFY2(FilledPage(img, QRect(x1 - side, y0 + band, side, y1 - y0 - band), kFrame, &where),
                 qPrintable(where));
        const int innerWidth = x1 - x0 - 2 * side;
        QVERIFY2(FilledPage(img, QRect(x0 + side, y0 + band, innerWidth, ruleTop - y0 - band),
                            kBody, &where),
                 qPrintable(where));
        QVERIFY2(FilledPage(img, QRect(x0 + side, ruleTop, innerWidth, ruleBottom - ruleTop), kRule,
                            &where),
                 qPrintable(where));
        QVERIFY2(FilledPage(img, QRect(x0 + side, ruleBottom, innerWidth, y1 - ruleBottom), kFrame,
                            &where),
                 qPrintable(where));
        // Nothing beyond the frame.
        QVERIFY2(FilledPage(img, QRect(x1, y0, 3, y1 - y0), kBackground, &where),
                 qPrintable(where));
        QVERIFY2(FilledPage(img, QRect(x0, y1, x1 - x0, 3), kBackground, &where),
                 qPrintable(where));
    }

    // Printed lines: fonts scaled to printer pixels by the vertical ratio,
    // each line below the previous by the height of "W" in its font.
    void printedText_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("pixels"); // -ScaleByZoom(-11) x 6.2, truncated
        QTest::addColumn<int>("band");
        // 11 x 6.2 = 68.2 is cut to 68, and the band's 6 x 6.2 = 37.2 to 37.
        QTest::newRow("100%") << 100 << 68 << 37;
        // The zoom is applied and cut first: a height of 11 becomes 5, and 5 x 6.2 = 31. The band
        // becomes 3, and 3 x 6.2 = 18.6 is cut to 18.
        QTest::newRow("50%") << 50 << 31 << 18;
    }
    void printedText() {
        QFETCH(int, percent);
        QFETCH(int, pixels);
        QFETCH(int, band);
        Scene s;
        TOrgChart& chart = s.Chart();
        TOrgBase* box = s.AddBox(QRect(chart.PanelOffsetX(), chart.PanelOffsetY(), 150, 80));
        TOrgBaseDataInfo d;
        d.ContentInfo().Font.SetSize(8);
        d.ContentInfo().Items.AddLine(QStringLiteral("Alpha"));
        d.ContentInfo().Items.AddLine(QStringLiteral("Beta"))->Alignment = 0;
        box->AssignDataInfo(d);
        // The bounds are set again after the new data, so the text rectangles below can be worked
        // out from 150 x 80.
        box->SetBounds(chart.PanelOffsetX(), chart.PanelOffsetY(), 150, 80);
        // The box is not rescaled along with it, so it prints as 930 x 496 in both rows of the
        // table; just the font and the band follow the percentage.
        chart.ZoomPercent = percent;
        QStringList seenInHandler;
        chart.OnOrgDrawing = [&seenInHandler](TOrgBase*, TOrgBaseDataInfo& info) {
            seenInHandler << QString::number(info.ContentInfo().Items.LineCount());
            info.ContentInfo().Items.AddLine(QStringLiteral("Alpha"));
            info.ContentInfo().Items.AddLine(QStringLiteral("Beta"))->Alignment = 0;
        };
        const DisplayList list = PrintBox(chart, box, QSize(1000, 600));
        // One entry means one call for the whole box, and "0" means the list reached the handler
        // empty although the box holds two lines.
        QCOMPARE(seenInHandler, QStringList({"0"}));
        // Two lines are drawn, but the hint holds the last of them.
        QCOMPARE(box->Hint(), QStringLiteral(" Beta \r"));

        QList<DisplayList::Command> texts;
        for (const DisplayList::Command& c : list.Commands()) {
            if (c.kind == DisplayList::Command::Kind::Text) {
                texts << c;
            }
        }
        QCOMPARE(texts.size(), 2);
        FontValue printed;
        // A negative height gives the size of the characters in pixels, matching the pixelSize
        // compared below.
        printed.SetHeight(-pixels);
        // Measured in the printed font itself; scaling up the line height of the screen font could
        // differ by rounding.
        const int step = FontTextHeight(printed, QStringLiteral("W"));
        QCOMPARE(texts[0].font.pixelSize(), pixels);
        QCOMPARE(texts[0].text, QStringLiteral("Alpha"));
        // Between the side frames, columns 6 to 923, and from below the band to row 489, the last
        // one above the bottom frame.
        QCOMPARE(texts[0].rect, QRect(QPoint(6, band), QPoint(930 - 6 - 1, 490 - 1)));
        QVERIFY(texts[0].flags & Qt::AlignLeft);
        // The text brings its own background in the body colour.
        QVERIFY(texts[0].opaque);
        QCOMPARE(texts[0].brush, kBody);
        QCOMPARE(texts[1].font.pixelSize(), pixels);
        // The second rectangle starts one step lower but keeps the same bottom, so each line may
        // use all the room left in the box.
        QCOMPARE(texts[1].rect.top(), band + step);
        QCOMPARE(texts[1].rect.bottom(), 489);
        QVERIFY(texts[1].flags & Qt::AlignRight);
    }
};

// Registered by file path, so this class runs under the name widgets_test_box_paint.
VELORIN_TEST_MAIN(TestBoxPaint)
#include "test_box_paint.moc"
