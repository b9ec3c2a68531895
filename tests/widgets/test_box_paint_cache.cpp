/*
 * Renders charts into images with the box picture cache switched off and on and compares the
 * results pixel by pixel. Gallery builds a chart of twelve boxes and paints it,
 * CompareWithAndWithout runs three paints of it, and FirstDifference turns a mismatch into
 * readable text, so an empty string means equal images. The cache is one instance shared by the
 * tests, so init() and cleanup() put it into a known state around each of them. The tests that
 * count stored pictures depend on that clean start.
 */
#include "support/testenv.h"
#include <velorin/chart/box_paint_cache.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/page_panel.h>

#include <QApplication>
#include <QPainter>
#include <QtTest>

using namespace velorin;

// Remembered box pictures must be invisible: whatever the zoom, the lines,
// the exposed area or the target, a repaint shows the same pixels as drawing
// every box afresh; and a repaint never draws outside the exposed area.
namespace {

// A chart with boxes of varied looks, laid out from the grid origin.
class Gallery {
public:
    // The page area is set up before the origin is read, and the boxes are then placed as offsets
    // from that origin.
    Gallery() {
        chart.SetupPageArea();
        const int ox = chart.ChartOriginX();
        const int oy = chart.ChartOriginY();
        // Box i goes to column i % 4 and row i / 4: box 6 stands at ox + 340, oy + 90, with font
        // size 10 and a minimum width of 6 characters. The differing cycles keep neighbours from
        // looking alike, so a picture drawn for the wrong box shows up in a comparison.
        for (int i = 0; i < 12; ++i) {
            auto* box = new TOrgBase(&chart);
            TOrgBaseDataInfo d;
            d.SetCode(QStringLiteral("B%1").arg(i));
            d.ContentInfo().Font.SetSize(8 + i % 4);
            d.ContentInfo().MinWidthChars = 6 + i % 3;
            d.ContentInfo().MaxWidthChars = 14;
            d.ContentInfo().MinLines = 3;
            d.ContentInfo().MaxLines = 3;
            // Box 5 gets 40 wide letters against a maximum width of 14 characters, which tests a
            // name too long for its box. The other names carry an ampersand, which text drawing
            // can take for a shortcut mark.
            TItemStyle* name = d.ContentInfo().Items.AddLine(
                i == 5 ? QString(40, QLatin1Char('W')) : QStringLiteral("Unit &%1 Ops").arg(i));
            name->Font.SetBold(i % 2 == 0);
            // With these cycles, alignments 0 and 2 occur with bold names and 1 and 3 with plain
            // ones.
            name->Alignment = static_cast<std::uint8_t>(i % 4);
            d.ContentInfo()
                .Items.AddLine(QStringLiteral("Manager"))
                ->Font.SetColor(PackRgb(200, 20, 20));
            d.ContentInfo().Items.AddLine(QStringLiteral("Kim Lee %1").arg(i))->Alignment = 2;
            // Boxes 1, 4, 7 and 10 get a coloured header; the others keep the default box
            // settings.
            if (i % 3 == 1) {
                d.BoxInfo().HeaderColor = PackRgb(20, 140, 60);
                d.BoxInfo().HeaderHeight = 9;
            }
            box->PlaceAt(ox + (i % 4) * 170, oy + (i / 4) * 90);
            box->AssignDataInfo(d);
            chart.Boxes().Add(box);
        }
        // The base is saved in a second pass, when each box has its place and data, and before a
        // test changes the zoom.
        for (int i = 0; i < chart.Boxes().MainCount(); ++i) {
            chart.Boxes().MainItem(i)->SaveBase();
        }
    }

    // The panel area of the boxes, at the current zoom.
    QRect Area() const {
        // Uniting a null rectangle with another gives the other one, so the first box sets the
        // bounds. The margin of 3 leaves a strip of background around the boxes, where stray
        // drawing would be seen.
        QRect r;
        for (int i = 0; i < chart.Boxes().MainCount(); ++i) {
            r |= chart.Boxes().MainItem(i)->BoundsRect();
        }
        return r.adjusted(-3, -3, 3, 3);
    }

    // Paints as a repaint of the panel would: `exposed` is in panel coordinates, and a null
    // rectangle stands for the whole area. The painter is moved by whole pixels and not scaled,
    // which is what the cache needs to be used at all.
    QImage Render(QImage::Format format, QRect exposed = {}) const {
        const QRect area = Area();
        if (exposed.isNull()) {
            exposed = area;
        }
        QImage img(area.size(), format);
        // A new QImage holds undefined pixels, so without the fill two renders could differ where
        // no box draws.
        img.fill(QColor(250, 250, 200));
        QPainter p(&img);
        p.translate(-area.topLeft());
        // The clip is set after the translation so that it is read in panel coordinates, like
        // `exposed` itself.
        p.setClipRect(exposed);
        chart.PaintElements(p, exposed);
        return img;
    }

    TOrgChart chart;
};

// Stops at the first differing pixel in row order and reports its place and both colours. The
// comparison includes alpha but the colour names do not, so two equal names in a message mean that
// only the alpha differs.
QString FirstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return QStringLiteral("sizes differ");
    }
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return QStringLiteral("(%1, %2): %3 vs %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixelColor(x, y).name(), b.pixelColor(x, y).name());
            }
        }
    }
    return QString();
}

// Renders with the cache off (afresh), then twice with it on (made, then reused).
void CompareWithAndWithout(const Gallery& g, QImage::Format format, const QRect& exposed = {}) {
    // A failed check here returns from this helper only, so the calling test runs on although it
    // is already marked as failed. The cache is left enabled on return.
    BoxPaintCache& cache = BoxPaintCache::Instance();
    cache.SetEnabled(false);
    const QImage fresh = g.Render(format, exposed);
    cache.SetEnabled(true);
    const QImage made = g.Render(format, exposed);
    // Without this check the comparisons would also pass if nothing had been stored and all three
    // images were drawn afresh.
    QVERIFY(cache.Count() > 0);
    const QImage reused = g.Render(format, exposed);
    QCOMPARE(FirstDifference(fresh, made), QString());
    QCOMPARE(FirstDifference(fresh, reused), QString());
}

} // namespace

class TestBoxPaintCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so a small budget or a disabled cache
    // left by one test does not reach the next.
    void init() {
        BoxPaintCache::Instance().SetEnabled(true);
        BoxPaintCache::Instance().SetBudget(64u * 1024u * 1024u);
    }
    void cleanup() { BoxPaintCache::Instance().Clear(); }

    void samePixelsAtEveryZoom_data() {
        // Twelve zoom values in two image formats make 24 rows. The format travels as an int and
        // is cast back in the test.
        QTest::addColumn<int>("percent"); // 0: as built, unzoomed
        QTest::addColumn<int>("format");
        for (int percent : {0, 100, 20, 30, 40, 50, 60, 70, 80, 90, 150, 200}) {
            QTest::addRow("%d%% RGB32", percent) << percent << int(QImage::Format_RGB32);
            QTest::addRow("%d%% ARGB32 premultiplied", percent)
                << percent << int(QImage::Format_ARGB32_Premultiplied);
        }
    }
    void samePixelsAtEveryZoom() {
        QFETCH(int, percent);
        QFETCH(int, format);
        Gallery g;
        // Row 0 skips SetZoom() and paints the boxes as the constructor left them, while row 100
        // goes through it.
        if (percent > 0) {
            g.chart.SetZoom(percent);
        }
        CompareWithAndWithout(g, static_cast<QImage::Format>(format));
    }

    // A repaint of part of the view, cutting through boxes.
    void samePixelsWhenPartlyExposed() {
        Gallery g;
        g.chart.SetZoom(70);
        const QRect area = g.Area();
        const QRect exposed(area.left() + 37, area.top() + 23, area.width() / 2, area.height() / 3);
        CompareWithAndWithout(g, QImage::Format_RGB32, exposed);
    }

    // A repaint draws inside the exposed area only, also where the text of a
    // box with several lines is cut, and also when drawing straight onto a
    // scaled painter.
    void nothingOutsideTheExposedArea_data() {
        QTest::addColumn<double>("scale");
        QTest::newRow("pixel for pixel") << 1.0;
        QTest::newRow("scaled painter") << 1.5;
    }
    void nothingOutsideTheExposedArea() {
        QFETCH(double, scale);
        Gallery g;
        g.chart.SetZoom(70);
        const QRect area = g.Area();
        const QRect exposed(area.left() + 37, area.top() + 23, area.width() / 2, area.height() / 3);
        const QColor background(250, 250, 200);
        // Scaling is applied before the translation, so a panel point lands at its distance from
        // the area's corner times `scale`, and the image has to grow by the same factor.
        QImage img((QSizeF(area.size()) * scale).toSize(), QImage::Format_RGB32);
        img.fill(background);
        {
            QPainter p(&img);
            p.scale(scale, scale);
            p.translate(-area.topLeft());
            p.setClipRect(exposed);
            g.chart.PaintElements(p, exposed);
        }
        // Rounds outwards to whole pixels: at scale 1.5 the exposed corner, 37 and 23 from the
        // area's corner, falls on 55.5 and 34.5, so pixels from 55 and 34 on are allowed.
        const QRect inside = QRectF(QRectF(exposed.translated(-area.topLeft())).topLeft() * scale,
                                    QSizeF(exposed.size()) * scale)
                                 .toAlignedRect();
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixelColor(x, y) == background) {
                    continue;
                }
                QVERIFY2(inside.contains(x, y),
                         qPrintable(QStringLiteral("drawn at (%1, %2)").arg(x).arg(y)));
                ++drawn;
            }
        }
        // Guards against passing because nothing, or next to nothing, was painted.
        QVERIFY(drawn > 1000);
    }

    // Changing a line, the frame colours or the size is drawn at the next paint.
    void changesAreDrawn() {
        Gallery g;
        // Without this paint no picture from before the first edit would have been made.
        g.Render(QImage::Format_RGB32);
        TOrgBase* box = g.chart.Boxes().MainItem(2);
        // The data is edited in place and nobody is told, so the next paint itself has to notice
        // that the stored picture no longer fits.
        box->DataInfo().ContentInfo().Items.Line(1)->Text = QStringLiteral("Deputy");
        CompareWithAndWithout(g, QImage::Format_RGB32);
        box->DataInfo().ContentInfo().Items.Line(0)->Font.SetItalic(true);
        CompareWithAndWithout(g, QImage::Format_RGB32);
        box->DataInfo().BoxInfo().BodyColor = PackRgb(255, 240, 200);
        CompareWithAndWithout(g, QImage::Format_RGB32);
        // The percentage is set directly, without SetZoom(), and this one box is rescaled by 0.75,
        // so its size does not follow from the 80 percent.
        g.chart.ZoomPercent = 80;
        box->Rescale(0.75);
        CompareWithAndWithout(g, QImage::Format_RGB32);
    }

    // With OnOrgDrawing the lines can change at every paint.
    void handlerLinesOfEveryPaintAreDrawn() {
        Gallery g;
        int counter = 0;
        // The counter is captured by reference, so each paint adds the line for its current value.
        // The later comparisons with fresh0 hold only if added lines do not pile up from paint to
        // paint.
        g.chart.OnOrgDrawing = [&counter](TOrgBase*, TOrgBaseDataInfo& info) {
            info.ContentInfo().Items.AddLine(QStringLiteral("Paint %1").arg(counter));
        };
        BoxPaintCache& cache = BoxPaintCache::Instance();
        cache.SetEnabled(false);
        const QImage fresh0 = g.Render(QImage::Format_RGB32);
        counter = 1;
        const QImage fresh1 = g.Render(QImage::Format_RGB32);
        // Shows that the handler's line is visible in the pixels; otherwise the comparisons below
        // would prove nothing.
        QVERIFY(!FirstDifference(fresh0, fresh1).isEmpty());
        cache.SetEnabled(true);
        counter = 0;
        QCOMPARE(FirstDifference(g.Render(QImage::Format_RGB32), fresh0), QString());
        counter = 1;
        QCOMPARE(FirstDifference(g.Render(QImage::Format_RGB32), fresh1), QString());
        // Going back to 0 catches a picture of the previous paint being shown again.
        counter = 0;
        QCOMPARE(FirstDifference(g.Render(QImage::Format_RGB32), fresh0), QString());
        // `counter` is destroyed before `g`, so the handler that refers to it is taken off the
        // chart first.
        g.chart.OnOrgDrawing = nullptr;
    }

    // Through the chart control's own painting.
    void samePixelsOnTheControl() {
        TOrgControl control(nullptr, true);
        control.resize(900, 500);
        control.SetupPageArea();
        TOrgChart& chart = control.Chart();
        auto* box = new TOrgBase(&chart);
        chart.Boxes().Add(box);
        TOrgBaseDataInfo d;
        d.ContentInfo().Items.AddLine(QStringLiteral("Planning"));
        d.ContentInfo().Items.AddLine(QStringLiteral("Lead & staff"))->Alignment = 0;
        box->PlaceAt(3100, 3100);
        box->AssignDataInfo(d);
        box->SaveBase();
        chart.SetZoom(150);
        // Read after SetZoom(), because the bounds of the box follow the zoom.
        const QRect area = box->BoundsRect().adjusted(-2, -2, 2, 2);
        BoxPaintCache& cache = BoxPaintCache::Instance();
        cache.SetEnabled(false);
        const QImage fresh = control.PagePanel()->grab(area).toImage();
        cache.SetEnabled(true);
        const QImage made = control.PagePanel()->grab(area).toImage();
        // One box gives one picture, which also shows that grab() paints through the cache.
        QCOMPARE(cache.Count(), 1);
        const QImage reused = control.PagePanel()->grab(area).toImage();
        QCOMPARE(FirstDifference(fresh, made), QString());
        QCOMPARE(FirstDifference(fresh, reused), QString());
    }

    // A painter that scales is drawn to directly.
    void scaledPaintersDrawDirectly() {
        Gallery g;
        BoxPaintCache& cache = BoxPaintCache::Instance();
        const QRect area = g.Area();
        QImage img(area.size() * 2, QImage::Format_RGB32);
        QPainter p(&img);
        p.scale(2, 2);
        p.translate(-area.topLeft());
        g.chart.PaintElements(p, area);
        // All boxes were painted at scale 2, yet no picture was stored.
        QCOMPARE(cache.Count(), 0);
        QCOMPARE(BoxPaintCache::PixelExactFormat(p), QImage::Format_Invalid);
        // Each translate() adds to the current transform, so it is reset in between: without that,
        // 3.5 followed by -7 would leave -3.5, again a fraction. A shift by whole pixels gives the
        // target's own format, a fractional one gives Format_Invalid.
        p.resetTransform();
        p.translate(3.5, 0);
        QCOMPARE(BoxPaintCache::PixelExactFormat(p), QImage::Format_Invalid);
        p.resetTransform();
        p.translate(-7, 12);
        QCOMPARE(BoxPaintCache::PixelExactFormat(p), QImage::Format_RGB32);
    }

    void budgetAndFreedBoxes() {
        Gallery g;
        BoxPaintCache& cache = BoxPaintCache::Instance();
        g.Render(QImage::Format_RGB32);
        QCOMPARE(cache.Count(), g.chart.Boxes().MainCount());
        const std::size_t all = cache.Bytes();
        // The lower budget takes effect at once, as the checks follow without a paint in between.
        // A third of the bytes has to hold some pictures but not all twelve.
        cache.SetBudget(all / 3);
        QVERIFY(cache.Bytes() <= all / 3);
        QVERIFY(cache.Count() < g.chart.Boxes().MainCount());
        QVERIFY(cache.Count() > 0);
        // What the budget dropped is simply drawn again.
        CompareWithAndWithout(g, QImage::Format_RGB32);
        QVERIFY(cache.Bytes() <= all / 3);

        // Raising the budget brings nothing back by itself; the paint that follows makes the
        // missing pictures again.
        cache.SetBudget(64u * 1024u * 1024u);
        g.Render(QImage::Format_RGB32);
        QCOMPARE(cache.Count(), g.chart.Boxes().MainCount());
        // Freeing the boxes has to take their pictures along, as nothing here clears the cache or
        // paints before the counts are read.
        g.chart.Boxes().FreeAll();
        QCOMPARE(cache.Count(), 0);
        QCOMPARE(cache.Bytes(), std::size_t(0));
    }
};

VELORIN_TEST_MAIN(TestBoxPaintCache)
#include "test_box_paint_cache.moc"
