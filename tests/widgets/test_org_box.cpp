/*
 * Checks a chart box from creation to mouse input: its defaults, the size it takes from a
 * description, zooming and rescaling, and the chart events it raises. Many cases follow one path:
 * NewBox registers a box with a chart, Description builds the content, AssignDataInfo copies it,
 * sizes the box and runs the first content paint, and the outcome is compared with text measured
 * by the Width and Height helpers. Those helpers measure at run time, so the expected sizes are
 * not tied to fixed pixel counts. The zoom has to be on the chart before the description is
 * assigned, and click handlers before the box is created.
 */
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/text_measure_cache.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/page_panel.h>

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

#include <stdexcept>

using namespace velorin;

namespace {

FontValue Font(int points) {
    FontValue f;
    f.SetName(QStringLiteral("Arial"));
    f.SetSize(points);
    return f;
}

// A description whose lines are in the content font of `points` points.
std::unique_ptr<TOrgBaseDataInfo> Description(const QStringList& lines, int points = 9) {
    auto d = std::make_unique<TOrgBaseDataInfo>();
    d->SetCode(QStringLiteral("C1"));
    // Only the size is set here and the font name stays at its default. The Width and Height
    // helpers measure Arial, so the expected sizes match only while the default content font
    // measures like Arial.
    d->ContentInfo().Font.SetSize(points);
    for (const QString& text : lines) {
        d->ContentInfo().Items.AddLine(text);
    }
    return d;
}

// Gives the bare text width. A box is wider by its frame, so callers add 2 at full size and 1 at a
// zoom of 50%.
int Width(int points, const QString& text) {
    return FontTextWidth(Font(points), text);
}
// A line's height comes from its font, so a single W gives the height expected for lines with
// other texts. The header, 6 at full size, is not included.
int Height(int points) {
    return FontTextHeight(Font(points), QStringLiteral("W"));
}
// A run of W's is the unit of MinWidthChars and MaxWidthChars: a minimum of 12 stands for the
// width of twelve W's in the font of the line.
QString Ws(int n) {
    return QString(n, QLatin1Char('W'));
}

// Delivers one mouse event synchronously, so its effects can be checked on the next line. `button`
// is the one that changed and `buttons` those held after the event, which is why a release of the
// only pressed button passes Qt::NoButton. `pos` is in the coordinates of `w`.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A box registered with the chart, which frees it.
TOrgBase* NewBox(TOrgChart& chart, const QString& code = QStringLiteral("B")) {
    // Must come from the heap, since the chart deletes it. The returned pointer is valid only as
    // long as the chart lives.
    auto* box = new TOrgBase(&chart);
    box->DataInfo().SetCode(code);
    chart.Boxes().Add(box);
    return box;
}

} // namespace

class TestOrgBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newBox() {
        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        QCOMPARE(box->BoundsRect(), QRect(0, 0, 80, 40));
        QVERIFY(box->Visible());
        QVERIFY(box->ShowHint());
        QCOMPARE(box->ParentBox(), nullptr);
        QCOMPARE(box->Children().MainCount() + box->Children().SideCount(), 0);
        QCOMPARE(box->DataInfo().ContentInfo().Items.LineCount(), 0);
        QCOMPARE(box->DataInfo().BoxInfo().HeaderHeight, 6);
        // The base geometry matches the default size from the start, before any SaveBase.
        QCOMPARE(box->BaseWidth, 80);
        QCOMPARE(box->BaseHeight, 40);
        QCOMPARE(box->Chart(), &chart);
        QCOMPARE(box->Cursor(), Qt::ArrowCursor);
        // The canvas font starts at 8 points and is separate from the content font, whose size
        // decides how lines are measured.
        QCOMPARE(box->CanvasData().font.Name(), QStringLiteral("Arial"));
        QCOMPARE(box->CanvasData().font.Size(), 8);
    }

    void handPointOnlyWithClickHandlersAtCreation() {
        TOrgChart chart;
        TOrgBase* plain = NewBox(chart);
        // The cursor is chosen when the box is constructed. Setting the handler now leaves `plain`
        // with its arrow and affects only boxes created afterwards.
        chart.OnOrgClick = [](TOrgBase*, TOrgBaseDataInfo&) {};
        TOrgBase* clickable = NewBox(chart);
        QCOMPARE(plain->Cursor(), Qt::ArrowCursor);
        QCOMPARE(clickable->Cursor(), Qt::PointingHandCursor);

        // A second chart without a click handler shows that a double-click handler alone is enough
        // for the hand cursor.
        TOrgChart other;
        other.OnOrgDblClick = [](TOrgBase*, TOrgBaseDataInfo&) {};
        QCOMPARE(NewBox(other)->Cursor(), Qt::PointingHandCursor);
    }

    void placeAtAndChildren() {
        TOrgChart chart;
        TOrgBase* parent = NewBox(chart, QStringLiteral("P"));
        // PlaceAt records the position in PlacedLeft and PlacedTop and also moves the box, while
        // its default size of 80 x 40 stays.
        parent->PlaceAt(3100, 3200);
        QCOMPARE(parent->PlacedLeft, 3100);
        QCOMPARE(parent->PlacedTop, 3200);
        QCOMPARE(parent->BoundsRect(), QRect(3100, 3200, 80, 40));

        TOrgBase* child = NewBox(chart, QStringLiteral("C"));
        auto* side = new TOrgBase(&chart);
        side->DataInfo().SetCode(QStringLiteral("S"));
        // The flag must be set before AddChild, which sorts the child into the main or the side
        // list by it.
        side->DataInfo().SetSideBox(true);
        parent->AddChild(child);
        parent->AddChild(side); // freed with its parent through the registry
        QCOMPARE(child->ParentBox(), parent);
        QCOMPARE(side->ParentBox(), parent);
        QCOMPARE(parent->Children().MainCount(), 1);
        QCOMPARE(parent->Children().SideCount(), 1);
        QCOMPARE(parent->Children().SideItem(0), side);
    }

    // At 100% the number comes back unchanged, even 0. At the other zooms tried, the product is
    // cut towards zero and a result of 0 is raised to 1, so nothing scaled vanishes: 50% of 1 is
    // 0.5, cut to 0, giving 1. The same rule turns 50% of -1 into +1, so a small negative number
    // loses its sign.
    void scaleByZoom_data() {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");
        QTest::newRow("100% of 0") << 100 << 0 << 0;
        QTest::newRow("100% of 2") << 100 << 2 << 2;
        QTest::newRow("50% of 0") << 50 << 0 << 1;
        QTest::newRow("50% of 1") << 50 << 1 << 1;
        QTest::newRow("50% of 6") << 50 << 6 << 3;
        QTest::newRow("50% of -12") << 50 << -12 << -6;
        QTest::newRow("50% of -1") << 50 << -1 << 1;
        // The exact product is 3, yet 2 is expected, and 70% of 10 likewise gives 6 and not 7.
        // Changing the arithmetic to round or to work in integers would shift these results.
        QTest::newRow("30% of 10") << 30 << 10 << 2;
        QTest::newRow("70% of 10") << 70 << 10 << 6;
        QTest::newRow("20% of 2") << 20 << 2 << 1;
        // -11 at 150% is -16.5. Cutting towards zero gives -16, where rounding down would give
        // -17.
        QTest::newRow("150% of -11") << 150 << -11 << -16;
    }
    void scaleByZoom() {
        QFETCH(int, percent);
        QFETCH(int, n);
        QFETCH(int, expected);
        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        // ScaleByZoom reads the chart's zoom at the time of the call, so a change after the box
        // was created still counts.
        chart.ZoomPercent = percent;
        QCOMPARE(box->ScaleByZoom(n), expected);
    }

    void boxOffAnyChartIsAtFullSize() {
        // The layer is declared before the box and is therefore destroyed after it. It is not a
        // chart, so Chart() is null and there is no zoom to read; sizes then count as 100%.
        ElementLayer layer;
        TOrgBase box(&layer);
        QCOMPARE(box.Chart(), nullptr);
        QCOMPARE(box.ScaleByZoom(7), 7);
        auto d = Description({QStringLiteral("Sales")});
        box.AssignDataInfo(*d);
        QCOMPARE(box.Width(), 2 + Width(9, QStringLiteral("Sales")));
    }

    // Text width: natural, at least the "W" floor, at most the "W" cap; the
    // floor compares with the natural width and wins over the cap.
    void widthLimits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minChars");
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<QString>("wins");
        QTest::newRow("no limits") << "Human Resources" << 0 << 0 << "natural";
        QTest::newRow("between floor and cap") << "Human Resources" << 5 << 20 << "natural";
        QTest::newRow("below the floor") << "IT" << 12 << 20 << "floor";
        QTest::newRow("above the cap")
            << "Department of International Cooperation" << 4 << 10 << "cap";
        // The text is wider than four W's, so the cap would apply, but it is also narrower than
        // twelve W's. The floor is decided on the natural width and wins.
        QTest::newRow("above a cap below the floor") << "Human Res" << 12 << 4 << "floor";
        // The natural width already reaches six W's, so the floor does not apply and the cap of
        // two W's does. The box ends up narrower than its own minimum.
        QTest::newRow("above a floor above the cap") << "Human Resources" << 6 << 2 << "cap";
    }
    void widthLimits() {
        QFETCH(QString, text);
        QFETCH(int, minChars);
        QFETCH(int, maxChars);
        QFETCH(QString, wins);
        const int natural = Width(9, text);
        const int floor = Width(9, Ws(minChars));
        const int cap = Width(9, Ws(maxChars));
        // Checks that the row really is the case it names in the fonts of this machine. With a
        // substitute font of other proportions the row would otherwise test a different branch
        // unnoticed. A limit of 0 means no limit and is left out of the comparison.
        if (wins == QLatin1String("natural")) {
            QVERIFY(minChars == 0 || natural >= floor);
            QVERIFY(maxChars == 0 || natural <= cap);
        } else if (wins == QLatin1String("floor")) {
            QVERIFY(natural < floor);
        } else {
            QVERIFY(natural > cap && natural >= floor);
        }
        const int expected = wins == QLatin1String("natural") ? natural
                             : wins == QLatin1String("floor") ? floor
                                                              : cap;

        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        auto d = Description({text});
        d->ContentInfo().MinWidthChars = minChars;
        d->ContentInfo().MaxWidthChars = maxChars;
        box->AssignDataInfo(*d);
        // The 2 is the frame's share of the width and is added after the limits, which apply to
        // the text alone.
        QCOMPARE(box->Width(), 2 + expected);
        QCOMPARE(box->Height(), 6 + Height(9));
    }

    // "W" runs are measured in each line's font: the widest font decides.
    void widestLineFontDecides() {
        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        auto d = Description({QStringLiteral("a"), QStringLiteral("b")}, 8);
        // The first line keeps 8 points and the second gets 12. Both texts are shorter than five
        // W's, so the floor decides, and it has to be taken from the 12-point line.
        d->ContentInfo().Items.Line(1)->Font.SetSize(12);
        d->ContentInfo().MinWidthChars = 5;
        box->AssignDataInfo(*d);
        QCOMPARE(box->Width(), 2 + Width(12, Ws(5)));
        QVERIFY(Width(12, Ws(5)) > Width(8, Ws(5)));
    }

    // Line limits are multiples of the smallest line height. With lines of 12, 8 and 12 points, a
    // cap of 2 allows two 8-point heights, less than the plain sum of the three lines. As with the
    // width, a floor above the cap wins: 5 and 2 give five heights.
    void heightLimits_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("minLines");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("expectedSmallestLines"); // -1: the plain sum
        QTest::newRow("no limits") << 3 << 0 << 0 << -1;
        QTest::newRow("6/6 with one line") << 1 << 6 << 6 << 6;
        QTest::newRow("6/6 with three lines") << 3 << 6 << 6 << 6;
        QTest::newRow("6/6 with eight lines") << 8 << 6 << 6 << 6;
        QTest::newRow("cap of 2") << 3 << 0 << 2 << 2;
        QTest::newRow("floor of 4") << 3 << 4 << 0 << 4;
        QTest::newRow("floor above the cap") << 3 << 5 << 2 << 5;
        QTest::newRow("within both") << 3 << 1 << 9 << -1;
    }
    void heightLimits() {
        QFETCH(int, lines);
        QFETCH(int, minLines);
        QFETCH(int, maxLines);
        QFETCH(int, expectedSmallestLines);
        // Lines alternate between 12 and 8 points; the 8-point line is the smallest.
        QStringList texts;
        int sum = 0;
        for (int i = 0; i < lines; ++i) {
            texts << QStringLiteral("Line %1").arg(i);
            sum += Height(i % 2 == 0 ? 12 : 8);
        }
        auto d = Description(texts, 12);
        for (int i = 1; i < lines; i += 2) {
            d->ContentInfo().Items.Line(i)->Font.SetSize(8);
        }
        d->ContentInfo().MinLines = minLines;
        d->ContentInfo().MaxLines = maxLines;
        // With a single line there is no 8-point line, so the smallest height is that of 12
        // points.
        const int smallest = lines > 1 ? Height(8) : Height(12);
        const int expected = expectedSmallestLines < 0 ? sum : expectedSmallestLines * smallest;

        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        box->AssignDataInfo(*d);
        // The header of 6 is added outside the line limits.
        QCOMPARE(box->Height(), 6 + expected);
    }

    // The demo's settings: 12 to 20 "W"s wide, exactly six smallest lines high.
    void demoSettings() {
        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        auto d = Description(
            {QStringLiteral("Finance"), QStringLiteral("Director"), QStringLiteral("Jane Doe")});
        d->ContentInfo().MinWidthChars = 12;
        d->ContentInfo().MaxWidthChars = 20;
        d->ContentInfo().MinLines = 6;
        d->ContentInfo().MaxLines = 6;
        box->AssignDataInfo(*d);
        // All three texts are narrower than twelve W's, so the minimum sets the width. The lines
        // share one font, and the three of them are filled up to six line heights.
        QCOMPARE(box->Width(), 2 + Width(9, Ws(12)));
        QCOMPARE(box->Height(), 6 + 6 * Height(9));
    }

    // A box without lines has a text area of 0 x 0, whatever its line limits
    // (there is no line height to multiply).
    void noLines_data() {
        QTest::addColumn<int>("minLines");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("percent");
        QTest::newRow("no limits") << 0 << 0 << 100;
        QTest::newRow("MinLines 3") << 3 << 0 << 100;
        QTest::newRow("MinLines 6 MaxLines 6") << 6 << 6 << 100;
        QTest::newRow("MinLines 3 at 50%") << 3 << 0 << 50;
    }
    void noLines() {
        QFETCH(int, minLines);
        QFETCH(int, maxLines);
        QFETCH(int, percent);
        TOrgChart chart;
        chart.ZoomPercent = percent;
        TOrgBase* box = NewBox(chart);
        auto d = Description({});
        // A width floor of twelve W's has no effect either, since there is no line whose font
        // could measure it.
        d->ContentInfo().MinWidthChars = 12;
        d->ContentInfo().MinLines = minLines;
        d->ContentInfo().MaxLines = maxLines;
        box->AssignDataInfo(*d);
        // Only the frame and the header remain: 2 x 6 at 100% and 1 x 3 at 50%.
        QCOMPARE(box->Width(), box->ScaleByZoom(2));
        QCOMPARE(box->Height(), box->ScaleByZoom(6));
    }

    // Measuring at a zoom scales the fonts in whole points.
    void measuresAtTheZoom() {
        TOrgChart chart;
        // Set before the description is assigned, because AssignDataInfo measures at the zoom in
        // force at that moment.
        chart.ZoomPercent = 50;
        TOrgBase* box = NewBox(chart);
        auto d = Description({QStringLiteral("Operations")}, 9);
        box->AssignDataInfo(*d);
        const TItemStyle& line = *box->DataInfo().ContentInfo().Items.Line(0);
        const FontValue font = box->MeasureFont(line);
        // Half of 9 points is 4.5, cut to 4.
        QCOMPARE(font.Size(), 4);
        QCOMPARE(TextMeasureCache::Width(font, line.Text), Width(4, QStringLiteral("Operations")));
        QCOMPARE(TextMeasureCache::Width(font, Ws(3)), Width(4, Ws(3)));
        QCOMPARE(TextMeasureCache::Height(font), Height(4));
        // Frame and header shrink with the zoom too: 2 becomes 1 and 6 becomes 3.
        QCOMPARE(box->Width(), 1 + Width(4, QStringLiteral("Operations")));
        QCOMPARE(box->Height(), 3 + Height(4));
    }

    void invisibleDescriptionKeepsItsSize() {
        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        auto d = Description({QStringLiteral("Hidden unit")});
        // Visibility is taken over from the description but does not enter the measuring, so a
        // hidden box has the same size as a shown one.
        d->BoxInfo().Visible = false;
        box->AssignDataInfo(*d);
        QVERIFY(!box->Visible());
        QCOMPARE(box->Width(), 2 + Width(9, QStringLiteral("Hidden unit")));
        QCOMPARE(box->Height(), 6 + Height(9));
    }

    // The description is copied: later changes to the caller's do not reach the box.
    void descriptionIsCopied() {
        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        auto d = Description({QStringLiteral("One")});
        box->AssignDataInfo(*d);
        // Both a nested line and a plain field are changed, so a copy that shared the lines with
        // the caller would be noticed.
        d->ContentInfo().Items.Line(0)->Text = QStringLiteral("Changed");
        d->SetCode(QStringLiteral("X"));
        QCOMPARE(box->DataInfo().ContentInfo().Items.LineText(0), QStringLiteral("One"));
        QCOMPARE(box->DataInfo().GetCode(), QStringLiteral("C1"));
    }

    void hintIsTheLastLine() {
        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        box->AssignDataInfo(
            *Description({QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("B")}));
        // The hint wraps the last line in a space before and a space and carriage return after. A
        // description without lines clears it instead of leaving the previous hint.
        QCOMPARE(box->Hint(), QStringLiteral(" B \r"));
        box->AssignDataInfo(*Description({}));
        QCOMPARE(box->Hint(), QString());
    }

    // The first content paint: the frame colour becomes the outline colour,
    // OnOrgDrawing gets the box with its lines emptied, and a repaint is asked for.
    void assignRunsTheFirstContentPaint() {
        QList<QRect> requests; // outlives the chart, which asks for repaints as it frees its boxes
        TOrgChart chart;
        chart.SetUpdateHandler([&requests](const QRect& r) { requests << r; });
        TOrgBase* box = NewBox(chart);
        box->PlaceAt(100, 200);
        int calls = 0;
        // Starts at -1 so that a handler that never ran cannot be taken for one that saw 0 lines.
        int linesSeen = -1;
        chart.OnOrgDrawing = [&](TOrgBase* sender, TOrgBaseDataInfo& info) {
            ++calls;
            // A failed QCOMPARE in here returns only from the lambda, not from the test function,
            // though it still marks the test as failed.
            QCOMPARE(sender, box);
            QCOMPARE(&info, &box->DataInfo());
            linesSeen = info.ContentInfo().Items.LineCount();
        };
        auto d = Description({QStringLiteral("Research"), QStringLiteral("Lab")});
        d->BoxInfo().FrameColor = PackRgb(1, 2, 3);
        // Drops the repaints asked for by creating and placing the box, so that what is left stems
        // from the assignment.
        requests.clear();
        box->AssignDataInfo(*d);
        QCOMPARE(calls, 1);
        QCOMPARE(linesSeen, 0);
        // The lines stay empty once a handler is set, because it is expected to supply them at
        // each content paint.
        QCOMPARE(box->DataInfo().ContentInfo().Items.LineCount(), 0);
        QCOMPARE(box->Hint(), QString()); // the handler supplied no lines
        QCOMPARE(box->ShapePenColor(), PackRgb(1, 2, 3));
        // The size comes from the description's own lines.
        QCOMPARE(box->Width(), 2 + Width(9, QStringLiteral("Research")));
        QCOMPARE(box->Height(), 6 + 2 * Height(9));
        QVERIFY(!requests.isEmpty());
        QVERIFY(requests.last().contains(box->BoundsRect()));
    }

    void handlerSuppliesTheHint() {
        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        chart.OnOrgDrawing = [](TOrgBase*, TOrgBaseDataInfo& info) {
            info.ContentInfo().Items.AddLine(QStringLiteral("first"));
            info.ContentInfo().Items.AddLine(QStringLiteral("supplied"));
        };
        box->AssignDataInfo(*Description({QStringLiteral("own")}));
        // The hint is built after the handler has run, from the last line it added. The
        // description's own text "own" was emptied before and does not show up.
        QCOMPARE(box->Hint(), QStringLiteral(" supplied \r"));
    }

    // A failing handler at the first paint reaches the caller with the box
    // already sized.
    void throwingHandlerAtAssignReachesTheCaller() {
        TOrgChart chart;
        TOrgBase* box = NewBox(chart);
        chart.OnOrgDrawing = [](TOrgBase*, TOrgBaseDataInfo&) {
            throw std::runtime_error("no data");
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 box->AssignDataInfo(*Description({QStringLiteral("Unit")})));
        // The width is already final, so measuring comes before the handler is called. Moving the
        // paint ahead of the sizing would break this.
        QCOMPARE(box->Width(), 2 + Width(9, QStringLiteral("Unit")));
    }

    // The offset from the origin and the size are multiplied by the factor, with 2 first added to
    // the height: 46 at 7/12 gives (46 + 2) * 7 / 12 = 28. Halves round up, also for negative
    // offsets: 50.5 becomes 51 and -50.5 becomes -50.
    void rescale_data() {
        QTest::addColumn<int>("dx"); // BaseLeft - ChartOriginX
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QRect>("expected"); // relative to the origin
        QTest::newRow("1.0 adds 2 to the height")
            << 101 << 37 << 150 << 80 << 1.0 << QRect(101, 37, 150, 82);
        QTest::newRow("0.5 rounds 50.5 up")
            << 101 << 37 << 150 << 80 << 0.5 << QRect(51, 19, 75, 41);
        QTest::newRow("0.5 left of the origin")
            << -101 << -37 << 150 << 80 << 0.5 << QRect(-50, -18, 75, 41);
        QTest::newRow("7/12") << 120 << 0 << 120 << 46 << 7.0 / 12 << QRect(70, 0, 70, 28);
        QTest::newRow("2.0") << 101 << 37 << 151 << 81 << 2.0 << QRect(202, 74, 302, 166);
    }
    void rescale() {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, factor);
        QFETCH(QRect, expected);
        TOrgChart chart;
        // Starting on page 2 in both directions moves the chart origin by one page, so that a
        // Rescale that took offsets from the panel origin would fail.
        chart.PageControl().SetBeginColPage(2);
        chart.PageControl().SetBeginRowPage(2);
        // The page sizes used by the origin are worked out here, so this has to come before
        // ChartOriginX and ChartOriginY are read.
        chart.SetupPageArea();
        const int ox = chart.ChartOriginX();
        const int oy = chart.ChartOriginY();
        QCOMPARE(ox, 1090 + 3015);
        QCOMPARE(oy, 763 + 3015);
        TOrgBase* box = NewBox(chart);
        box->SetBounds(ox + dx, oy + dy, width, height);
        // Stores the current geometry as the base. Without it Rescale would work from the default
        // base and not from the bounds just set.
        box->SaveBase();
        box->SetBounds(0, 0, 1, 1); // Rescale starts from the base, not the current geometry
        box->Rescale(factor);
        QCOMPARE(box->BoundsRect(), expected.translated(ox, oy));
    }

    void clicksRaiseTheChartEvents() {
        TOrgChart chart;
        QStringList seen;
        chart.OnOrgClick = [&](TOrgBase* sender, TOrgBaseDataInfo& info) {
            seen << QStringLiteral("click ") + sender->DataInfo().GetCode();
            QCOMPARE(&info, &sender->DataInfo());
        };
        chart.OnOrgDblClick = [&](TOrgBase* sender, TOrgBaseDataInfo& info) {
            seen << QStringLiteral("dbl ") + sender->DataInfo().GetCode();
            QCOMPARE(&info, &sender->DataInfo());
        };
        TOrgBase* box = NewBox(chart, QStringLiteral("K7"));
        ElementMouse right;
        // The click is raised on release for the right button and with Shift held too; neither the
        // button nor the modifiers filter it.
        right.button = Qt::RightButton;
        right.modifiers = Qt::ShiftModifier;
        box->MouseRelease(right);
        box->MouseDoubleClick(ElementMouse{});
        QCOMPARE(seen, QStringList({"click K7", "dbl K7"}));

        // A host's own double-click handler replaces the chart event.
        seen.clear();
        int own = 0;
        // OnDblClick belongs to the single box and takes precedence over the chart's
        // OnOrgDblClick, which is then not called at all.
        box->OnDblClick = [&own](TOrgBase*) { ++own; };
        box->MouseDoubleClick(ElementMouse{});
        QCOMPARE(own, 1);
        QVERIFY(seen.isEmpty());

        // Without handlers nothing happens.
        chart.OnOrgClick = nullptr;
        box->MouseRelease(right);
        QVERIFY(seen.isEmpty());
    }

    // Through the control: a double click on a box gives click, double click, click.
    void doubleClickOnTheControl() {
        // The second argument creates the control as in a designer, which keeps the about message
        // from being raised.
        TOrgControl control(nullptr, true);
        control.resize(600, 400);
        control.SetupPageArea();
        TOrgChart& chart = control.Chart();
        QStringList seen;
        chart.OnOrgClick = [&](TOrgBase*, TOrgBaseDataInfo&) { seen << QStringLiteral("click"); };
        chart.OnOrgDblClick = [&](TOrgBase*, TOrgBaseDataInfo&) { seen << QStringLiteral("dbl"); };
        TOrgBase* box = NewBox(chart);
        box->PlaceAt(3100, 3100);
        box->AssignDataInfo(*Description({QStringLiteral("Unit")}));
        // Lies 10 pixels inside the box placed at 3100, 3100.
        const QPoint inside(3110, 3110); // page panel coordinates
        // What the window system delivers for a double click.
        QWidget* panel = control.PagePanel();
        SendMouse(panel, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
        SendMouse(panel, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
        SendMouse(panel, QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
        SendMouse(panel, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
        // Clicks come from releases. The first release gives a click, the double-click event gives
        // "dbl", and the second release gives another click, so a handler for both events sees two
        // clicks per double click.
        QCOMPARE(seen, QStringList({"click", "dbl", "click"}));
        seen.clear();
        QTest::mouseClick(control.PagePanel(), Qt::RightButton, Qt::NoModifier, inside);
        QCOMPARE(seen, QStringList({"click"}));
        // The empty panel starts a drag instead.
        seen.clear();
        // This point lies far from the box, so the press reaches the panel itself.
        QTest::mousePress(control.PagePanel(), Qt::LeftButton, Qt::NoModifier, QPoint(3500, 3500));
        QVERIFY(control.Dragging());
        QTest::mouseRelease(control.PagePanel(), Qt::LeftButton, Qt::NoModifier,
                            QPoint(3500, 3500));
        QVERIFY(seen.isEmpty());
    }
};

VELORIN_TEST_MAIN(TestOrgBox)
#include "test_org_box.moc"
