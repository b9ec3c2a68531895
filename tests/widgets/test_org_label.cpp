/*
 * Tests the labels of an organisation chart from creation to print. TOrgTextsInfo::AddText makes a
 * label that sizes itself to its caption, PlaceOnPanel ties it to a chart and shifts it into the
 * page area, and SaveBase records the height that later painting, rescaling and printing start
 * from. Screen tests paint into an image or grab the panel and read single pixels, while print
 * tests go through PrintLabels and inspect the text commands recorded in a DisplayList. The order
 * matters throughout: bounds are set before SaveBase, and BaseHeight stays 0 until SaveBase runs
 * or a test sets it directly.
 */
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_label.h>
#include <velorin/platform/display_list.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/page_panel.h>

#include <QApplication>
#include <QPainter>
#include <QtTest>

using namespace velorin;

namespace {

// The tests measure text in this font and expect a label resized to the same points to match, so
// the family here has to agree with the one a new label starts with.
FontValue Font(int points) {
    FontValue f;
    f.SetName(QStringLiteral("Arial"));
    f.SetSize(points);
    return f;
}

// Text commands of a page picture.
QList<DisplayList::Command> Texts(const DisplayList& list) {
    QList<DisplayList::Command> texts;
    // The recorded order is kept, so with one text command per label the index in the result is
    // also the label's index in TextsInfo().
    for (const DisplayList::Command& c : list.Commands()) {
        if (c.kind == DisplayList::Command::Kind::Text) {
            texts << c;
        }
    }
    return texts;
}

// Draws the chart's labels into a page picture as page rendering does, on a
// canvas whose brush the previous drawing left at `brush`. `fontKept` tells
// whether the canvas had its own font back afterwards.
DisplayList PrintLabels(TOrgChart& chart, TColor brush, bool* fontKept = nullptr) {
    DisplayList list(QSize(2000, 1000));
    CanvasState state;
    state.brushColor = brush;
    Canvas canvas(list, state);
    // This is a copy taken before drawing. Labels print in a font of their own, and comparing the
    // state with the copy afterwards shows whether they put the canvas font back.
    const FontValue before = state.font;
    for (int i = 0; i < chart.TextsInfo().TextCount(); ++i) {
        // The panel offsets let a label turn its panel position into one relative to the page area
        // before the printer scale is applied, which is why a label at the corner prints at (0,
        // 0).
        chart.TextsInfo().TextAt(i)->DrawOnPage(
            PageDrawing{canvas, chart.Metrics().printerScaleX, chart.Metrics().printerScaleY,
                        chart.PanelOffsetX(), chart.PanelOffsetY()});
    }
    if (fontKept) {
        *fontKept = state.font.SameAs(before);
    }
    return list;
}

} // namespace

class TestOrgLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The printed sizes below assume the scale of 6.2 used without a printer. When this check
    // fails, Qt Test runs none of the test functions, so a machine with a printer gives one clear
    // failure instead of many wrong numbers.
    void initTestCase() { QVERIFY(!TPreviewPrinter::PrinterInstalled()); }

    // A label is as large as its caption in its font, and follows changes of both.
    void sizesToItsCaption() {
        TOrgTextsInfo texts;
        TOrgLabel* label = texts.AddText(10, 20, QStringLiteral("Organisation"));
        QCOMPARE(label->Left(), 10);
        QCOMPARE(label->Top(), 20);
        QCOMPARE(label->Width(), FontTextWidth(label->Font(), QStringLiteral("Organisation")));
        // The height comes from a fixed "W" and not from the caption, so it depends on the font
        // alone.
        QCOMPARE(label->Height(), FontTextHeight(label->Font(), QStringLiteral("W")));
        QVERIFY(!label->TransparentText());
        // A label made by AddText belongs to no chart until PlaceOnPanel or SetParent gives it
        // one, and it can still measure itself without one.
        QCOMPARE(label->Chart(), nullptr);
        QCOMPARE(label->BaseHeight, 0);

        // The font is changed in place through the reference that Font() returns, with no further
        // call on the label, yet the next reads of Width() and Height() must already reflect it.
        label->Font().SetSize(20);
        QCOMPARE(label->Width(), FontTextWidth(Font(20), QStringLiteral("Organisation")));
        QCOMPARE(label->Height(), FontTextHeight(Font(20), QStringLiteral("W")));
        // A caption is text from data: its ampersand is drawn and measured.
        label->SetCaption(QStringLiteral("R&D"));
        QCOMPARE(label->Width(), FontTextWidth(Font(20), QStringLiteral("R&D")));
        // Resizing keeps the top left corner where it was and moves the right and bottom edges.
        QCOMPARE(label->BoundsRect().topLeft(), QPoint(10, 20));
    }

    void placeOnPanel() {
        TOrgChart chart;
        chart.SetupPageArea(); // margins of 14: the page area starts at (3015, 3015)
        TOrgTextsInfo& texts = chart.TextsInfo();
        TOrgLabel* title = texts.AddText(10, 20, QStringLiteral("Title"));
        TOrgLabel* note = texts.AddText(0, 0, QStringLiteral("Note"));
        texts.PlaceOnPanel(chart);
        // The page area's corner is added to the label's own position: 3015 + 10 = 3025 and 3015 +
        // 20 = 3035.
        QCOMPARE(title->BoundsRect().topLeft(), QPoint(3025, 3035));
        QCOMPARE(note->BoundsRect().topLeft(), QPoint(3015, 3015));
        QCOMPARE(title->Chart(), &chart);
        QCOMPARE(chart.ElementCount(), 2);
        texts.PlaceOnPanel(chart); // every call shifts again
        QCOMPARE(title->BoundsRect().topLeft(), QPoint(3025 + 3015, 3035 + 3015));
        // The second call moves the labels again but does not enter them in the chart twice. Code
        // that places labels must therefore call it once per set of positions.
        QCOMPARE(chart.ElementCount(), 2);
    }

    void copyTexts() {
        TOrgTextsInfo source;
        TOrgLabel* a = source.AddText(5, 6, QStringLiteral("A"));
        a->Font().SetSize(14);
        a->Font().SetBold(true);
        a->SetTransparentText(true);
        a->SetColor(PackRgb(1, 2, 3));
        source.AddText(7, 8, QStringLiteral("B"));
        TOrgTextsInfo destination;
        // Three labels already in the destination show that CopyTexts appends: the copies land at
        // index 3 and 4 and the count becomes 3 + 2 = 5.
        for (int i = 0; i < 3; ++i) {
            destination.AddText(i, i, QStringLiteral("old"));
        }
        source.CopyTexts(destination);
        QCOMPARE(destination.TextCount(), 5);
        QCOMPARE(source.TextCount(), 2);
        const TOrgLabel* copy = destination.TextAt(3);
        QVERIFY(copy != a);
        QCOMPARE(copy->Caption(), QStringLiteral("A"));
        QCOMPARE(copy->BoundsRect(), a->BoundsRect());
        QVERIFY(copy->Font().SameAs(a->Font()));
        QVERIFY(copy->TransparentText());
        QCOMPARE(copy->Color(), PackRgb(1, 2, 3));
        QCOMPARE(destination.TextAt(4)->Caption(), QStringLiteral("B"));
        // B was never made transparent, so this would fail if the settings of A carried over to
        // the next copy.
        QVERIFY(!destination.TextAt(4)->TransparentText());
        // The copy's font is its own.
        a->Font().SetSize(30);
        QCOMPARE(copy->Font().Size(), 14);
    }

    // Positions and sizes scale from the grid origin, with halves rounded up: 101 x 0.5 = 50.5
    // gives 51 and 37 x 0.5 = 18.5 gives 19. The expected heights are those of 15 + 2 scaled, so
    // 17 stays 17 at 1.0, 8.5 becomes 9 at 0.5, and 2.0 gives 34.
    void rescale_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QRect>("expected"); // relative to the grid origin
        QTest::newRow("1.0") << 1.0 << QRect(101, 37, 40, 17);
        QTest::newRow("0.5") << 0.5 << QRect(51, 19, 20, 9);
        QTest::newRow("2.0") << 2.0 << QRect(202, 74, 80, 34);
    }
    void rescale() {
        QFETCH(double, factor);
        QFETCH(QRect, expected);
        TOrgChart chart;
        chart.PageControl().SetBeginColPage(2);
        chart.SetupPageArea();
        // The origin is read after SetupPageArea and added to the expected rectangles later, so
        // the rows hold whatever origin the begin page leads to.
        const int ox = chart.ChartOriginX();
        const int oy = chart.ChartOriginY();
        TOrgLabel* label = chart.TextsInfo().AddText(0, 0, QStringLiteral("Caption"));
        label->SetParent(&chart);
        // Fixed bounds replace the size taken from the caption, which makes the expected numbers
        // independent of the installed fonts. SaveBase has to follow, because it records these
        // bounds as the base for Rescale.
        label->SetBounds(ox + 101, oy + 37, 40, 15);
        label->SaveBase();
        QCOMPARE(label->BaseHeight, 15);
        label->Rescale(factor);
        QCOMPARE(label->BoundsRect(), expected.translated(ox, oy));
    }

    // On screen the caption's cell height is ScaleByZoom(BaseHeight); the
    // label then sizes itself to the caption in that font.
    void screenFontHeight_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("baseHeight");
        QTest::addColumn<int>("cell");
        // Half of 15 is 7.5, and the fraction is cut off, not rounded.
        QTest::newRow("50% of 15") << 50 << 15 << 7;
        QTest::newRow("100% of 15") << 100 << 15 << 15;
        QTest::newRow("200% of 15") << 200 << 15 << 30;
        // Without a saved base the cell height is 0 at any zoom. zeroHeightGivesTheDefaultFont
        // covers what such a font draws with.
        QTest::newRow("100% before SaveBase") << 100 << 0 << 0;
    }
    void screenFontHeight() {
        QFETCH(int, percent);
        QFETCH(int, baseHeight);
        QFETCH(int, cell);
        TOrgChart chart;
        TOrgLabel* label = chart.TextsInfo().AddText(100, 100, QStringLiteral("Caption"));
        chart.TextsInfo().PlaceOnPanel(chart);
        // The base is set by hand, so the result depends on this number and not on the height the
        // caption measured in the local font.
        label->BaseHeight = baseHeight;
        chart.ZoomPercent = percent;
        QImage img(600, 400, QImage::Format_RGB32);
        QPainter painter(&img);
        // Painting is what gives the label its zoomed font and new size, so the checks read the
        // label and not the image. The large rectangle takes in the label's place on the panel,
        // which starts around 3000.
        chart.PaintElements(painter, QRect(0, 0, 8000, 8000));
        QCOMPARE(label->Font().Height(), cell);
        QCOMPARE(label->Width(), FontTextWidth(label->Font(), QStringLiteral("Caption")));
        QCOMPARE(label->Height(), FontTextHeight(label->Font(), QStringLiteral("W")));
    }

    void zeroHeightGivesTheDefaultFont() {
        FontValue zero;
        // A height of 0 must resolve to the pixel size of 8 points, so a label painted before
        // SaveBase still has readable text.
        zero.SetHeight(0);
        QCOMPARE(zero.ToQFont().pixelSize(), Font(8).ToQFont().pixelSize());
    }

    // Opaque labels show their colour, transparent ones what lies beneath.
    void transparencyOnScreen() {
        TOrgControl control(nullptr, true);
        control.resize(800, 600);
        control.SetupPageArea();
        TOrgChart& chart = control.Chart();
        auto* box = new TOrgBase(&chart);
        chart.Boxes().Add(box);
        box->SetBounds(3100, 3100, 200, 80);
        box->SaveBase();
        // Underscores leave the upper part of the text cell free of ink, so the pixel one step
        // inside the top left corner shows background and never a glyph.
        TOrgLabel* opaque = chart.TextsInfo().AddText(100, 100, QStringLiteral("__"));
        TOrgLabel* clear = chart.TextsInfo().AddText(150, 100, QStringLiteral("__"));
        chart.TextsInfo().PlaceOnPanel(chart); // both on the box's body
        // Painting derives the font from BaseHeight, so the bases are saved before the first grab.
        opaque->SaveBase();
        clear->SaveBase();
        opaque->SetColor(PackRgb(255, 0, 0));
        clear->SetColor(PackRgb(255, 0, 0));
        clear->SetTransparentText(true);
        const QImage img = control.PagePanel()->grab(QRect(3100, 3100, 200, 80)).toImage();
        // The enlarged picture is written for a person to look at; no check depends on it.
        img.scaled(img.size() * 4)
            .save(testenv::artifactDir() + QStringLiteral("/labels_on_box.png"));
        const QPoint o(3100, 3100);
        // The grab starts at (3100, 3100), so that corner is subtracted to turn panel coordinates
        // into image coordinates.
        QCOMPARE(img.pixelColor(opaque->BoundsRect().topLeft() - o + QPoint(1, 1)),
                 QColor(255, 0, 0));
        // The label's own colour is red too, so the grey can come only from the box beneath it.
        QCOMPARE(img.pixelColor(clear->BoundsRect().topLeft() - o + QPoint(1, 1)),
                 QColor(236, 236, 236));

        chart.SetPaintingHeld(true);
        // While painting is held, the same spot that was red a moment ago has to show the plain
        // white panel.
        const QImage zooming = control.PagePanel()->grab(QRect(3100, 3100, 200, 80)).toImage();
        QCOMPARE(zooming.pixelColor(opaque->BoundsRect().topLeft() - o + QPoint(1, 1)),
                 QColor(255, 255, 255));
        chart.SetPaintingHeld(false);
    }

    // With no printer (6.2) a 40 x 15 label at the page area's corner prints
    // into (0, 0, 248, 93) with a font height of 93.
    void printedCaption() {
        TOrgChart chart;
        chart.SetupPageArea();
        TOrgLabel* label = chart.TextsInfo().AddText(0, 0, QStringLiteral("Chart title"));
        chart.TextsInfo().PlaceOnPanel(chart);
        // The position is kept and the size set to 40 x 15, so the print result is exact: 40 x 6.2
        // = 248 and 15 x 6.2 = 93.
        label->SetBounds(label->Left(), label->Top(), 40, 15);
        label->SaveBase();
        label->SetAlignment(taCenter);
        bool fontKept = false;
        const DisplayList list = PrintLabels(chart, PackRgb(9, 8, 7), &fontKept);
        QVERIFY(fontKept);
        const QList<DisplayList::Command> texts = Texts(list);
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts[0].rect, QRect(0, 0, 248, 93));
        // Starting from the label's own font and changing just the height keeps family and style
        // equal, so the comparison is about the scaled height alone.
        FontValue expected(label->Font());
        expected.SetHeight(93);
        QCOMPARE(texts[0].font.pixelSize(), expected.ToQFont().pixelSize());
        QVERIFY(texts[0].flags & Qt::AlignHCenter);
        // Opaque, over whatever brush the canvas has.
        QVERIFY(texts[0].opaque);
        QCOMPARE(texts[0].brush, QColor(9, 8, 7));

        chart.ZoomPercent = 50;
        // The zoom is applied and cut to a whole number before the printer scale. Scaling 15 in
        // one go would give 15 x 0.5 x 6.2 = 46.5 and not 43.
        const QList<DisplayList::Command> half = Texts(PrintLabels(chart, clWhite));
        QCOMPARE(half.size(), 1);
        expected.SetHeight(43); // ScaleByZoom(15) = 7, x 6.2 = 43.4
        QCOMPARE(half[0].font.pixelSize(), expected.ToQFont().pixelSize());
    }

    // A transparent caption prints without background and leaves the canvas
    // opaque for the labels after it.
    void printedTransparency() {
        TOrgChart chart;
        chart.SetupPageArea();
        TOrgLabel* clear = chart.TextsInfo().AddText(0, 0, QStringLiteral("Clear"));
        chart.TextsInfo().AddText(0, 50, QStringLiteral("Opaque"));
        chart.TextsInfo().PlaceOnPanel(chart);
        // The transparent label comes first in the list, so a canvas left in transparent mode
        // would show up in the second command.
        clear->SetTransparentText(true);
        for (int i = 0; i < chart.TextsInfo().TextCount(); ++i) {
            chart.TextsInfo().TextAt(i)->SaveBase();
        }
        const QList<DisplayList::Command> texts = Texts(PrintLabels(chart, clWhite));
        QCOMPARE(texts.size(), 2);
        QVERIFY(!texts[0].opaque);
        QVERIFY(texts[1].opaque);
        QCOMPARE(texts[1].rect.top(), 310); // 50 x 6.2
    }

    void labelsDoNotPaintOnScreenWhileRendering() {
        TOrgChart chart;
        TOrgLabel* label = chart.TextsInfo().AddText(10, 10, QStringLiteral("Caption"));
        chart.TextsInfo().PlaceOnPanel(chart);
        label->SetColor(PackRgb(255, 0, 0));
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        // Panel coordinates from 3000 on are moved to the image's origin, so the label falls
        // inside the 200 x 200 pixels.
        painter.translate(-3000, -3000);
        chart.SetPaintingHeld(true);
        chart.PaintElements(painter, QRect(3000, 3000, 200, 200));
        chart.SetPaintingHeld(false);
        const QPoint inside = label->BoundsRect().topLeft() - QPoint(3000, 3000) + QPoint(1, 1);
        QCOMPARE(img.pixelColor(inside), QColor(Qt::white));
        // Repeating the same call after the release proves that the white pixel came from the hold
        // and not from a label lying elsewhere. The top left corner does not move when painting
        // resizes the label, so the point stays valid.
        chart.PaintElements(painter, QRect(3000, 3000, 200, 200));
        QCOMPARE(img.pixelColor(inside), QColor(255, 0, 0));
    }
};

VELORIN_TEST_MAIN(TestOrgLabel)
#include "test_org_label.moc"
