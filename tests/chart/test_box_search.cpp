/*
 * Builds a small named chart and checks how its boxes are found by typed text and which printed
 * page holds a point or a box. The search tests share one path: BuildNamedChart fills five units,
 * a BoxFinder takes the query, and Codes turns the boxes found into a list whose order counts. The
 * sheet tests work in layer pixels from the panel offset and the page size; the one for bare
 * points builds no boxes at all.
 */
#include "chart/build_fixtures.h"
#include "support/testenv.h"

#include <velorin/chart/box_search.h>
#include <velorin/chart/sheet_place.h>

#include <QApplication>
#include <QTest>

using namespace velorin;
using namespace velorin::fixtures;

namespace {

// A unit with the demo's five lines: name, blank, duty, blank, person.
void AddNamedUnit(TDataControl& feed, const QString& code, double level, const QString& high,
                  const QString& name, const QString& duty, const QString& person,
                  const QString& type = QStringLiteral("00")) {
    TOrgBaseDataInfo info;
    info.SetCode(code);
    info.SetSideBox(type == QLatin1String("01"));
    TOrgItemList& lines = info.ContentInfo().Items;
    // Cleared first so that the description holds exactly the five lines added below.
    lines.ClearLines();
    for (const QString& text : {name, QStringLiteral(" "), duty, QStringLiteral(" "), person}) {
        lines.AddLine(text);
    }
    // The name is passed to the feed as well as standing in the first line, unlike AddUnit, which
    // passes the code for both.
    feed.AddNode(code, name, level, high, type, &info);
}

// Stored text is composed (NFC), as the sample's is.
void BuildNamedChart(TOrgChart& chart) {
    // The feed dies when this function returns, so the tests search a chart that has outlived the
    // feed it was built from.
    TDataControl feed;
    feed.SetRootCode(QStringLiteral("A0000"));
    AddNamedUnit(feed, "A0000", 1, "", "Head Office", "CEO", QString::fromUtf8("김태호"));
    AddNamedUnit(feed, "A0010", 2, "A0000", "Secretariat", "Head", "Lee Sujin", "01");
    AddNamedUnit(feed, "A1000", 2, "A0000", QString::fromUtf8("Café Services"), "Director",
                 QString::fromUtf8("한지우"));
    AddNamedUnit(feed, "A2000", 2, "A0000", "Finance", "CFO", "Park Jimin");
    AddNamedUnit(feed, "A2100", 3, "A2000", "Platform Engineering", "Lead",
                 QString::fromUtf8("한지민"));
    chart.PageControl().SetRowPages(1);
    chart.PageControl().SetColPages(1);
    chart.BuildChart(&feed, true);
}

// Keeps the order of the boxes, so comparing two results checks the order of the matches and not
// only which boxes matched.
QStringList Codes(const std::vector<TOrgBase*>& boxes) {
    QStringList codes;
    for (const TOrgBase* box : boxes) {
        codes << box->DataInfo().GetCode();
    }
    return codes;
}

// Splits composed characters: "é" becomes "e" and a combining accent, and the syllable "한" becomes
// three jamo. A query in this form shares no code points with the stored Korean text until the
// search composes it.
QString Nfd(const char* utf8) {
    return QString::fromUtf8(utf8).normalized(QString::NormalizationForm_D);
}

} // namespace

class TestBoxSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void foldsTextForComparison_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        // The tab turns into one blank, and that blank stays at the end: folding does not trim.
        QTest::newRow("Korean beside ASCII")
            << QString::fromUtf8("인사팀 HR-2\t") << QString::fromUtf8("인사팀 hr-2 ");
        // U+11A8 is a final consonant on its own; it has to join the syllable before it, so "하"
        // and the jamo become the single character "학".
        QTest::newRow("syllable and a trailing jamo compose")
            << QString::fromUtf8("하\u11A8 A") << QString::fromUtf8("학 a");
        QTest::newRow("full-width letters beside Korean")
            << QString::fromUtf8("한ＡＢ") << QString::fromUtf8("한ab");
        QTest::newRow("accent beside Korean")
            << QString::fromUtf8("기획 ÉCOLE") << QString::fromUtf8("기획 école");
    }
    void foldsTextForComparison() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(FoldForSearch(text), folded);
    }

    // An empty list of codes means that no box may match.
    void findsCodesNamesDutiesAndPersons_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("codes");
        // Reading order: the root, then level 2 left to right (the staff
        // unit stands in its column below the root), then level 3.
        QTest::newRow("unit name, other case") << "fINANCE" << QStringList{"A2000"};
        // Part of a code is enough: "a21" stands in A2100 once case is ignored, but not in A2000.
        QTest::newRow("code") << "a21" << QStringList{"A2100"};
        QTest::newRow("duty") << "cfo" << QStringList{"A2000"};
        QTest::newRow("Latin person") << "SUJIN" << QStringList{"A0010"};
        // The two persons share their first two syllables, so both boxes match, the one on level 2
        // before the one on level 3.
        QTest::newRow("Korean, composed")
            << QString::fromUtf8("한지") << QStringList{"A1000", "A2100"};
        QTest::newRow("Korean typed decomposed") << Nfd("한지우") << QStringList{"A1000"};
        QTest::newRow("Latin accent decomposed") << Nfd("CAFÉ") << QStringList{"A1000"};
        QTest::newRow("full-width letters") << QString::fromUtf8("ＦＩＮ") << QStringList{"A2000"};
        // Folding keeps a blank at the end, so the search itself has to drop the blanks around a
        // query.
        QTest::newRow("blanks around") << "  lead " << QStringList{"A2100"};
        QTest::newRow("no match") << "Marketing" << QStringList{};
        // Each box has lines of a single blank, so a query of blanks must count as no query rather
        // than match all boxes.
        QTest::newRow("only blanks") << "   " << QStringList{};
        // A match never runs from one line into the next.
        QTest::newRow("across lines") << "Finance CFO" << QStringList{};
    }
    void findsCodesNamesDutiesAndPersons() {
        QFETCH(QString, query);
        QFETCH(QStringList, codes);
        TOrgChart chart;
        BuildNamedChart(chart);
        BoxFinder finder(chart);
        // Five includes the side box A0010, which is found like the others.
        QCOMPARE(finder.BoxCount(), 5);
        QStringList found = Codes(finder.Find(query));
        QCOMPARE(found, codes);
    }

    // One finder takes the whole run of queries while a new finder at each step has no earlier
    // query to lean on. Anything wrongly carried over from the query before shows as a difference
    // between the two.
    void eachKeystrokeFindsWhatAFreshSearchFinds() {
        TOrgChart chart;
        BuildNamedChart(chart);
        BoxFinder typing(chart);
        // Typed, deleted, typed again, replaced; Korean typed as jamo.
        const QStringList keystrokes{"p",  "pa",      "par",       "park",       "par", "pa",
                                     "p",  "",        "l",         "le",         "lea", "e",
                                     "en", Nfd("한"), Nfd("한지"), Nfd("한지우")};
        for (const QString& text : keystrokes) {
            BoxFinder fresh(chart);
            QCOMPARE(Codes(typing.Find(text)), Codes(fresh.Find(text)));
        }
    }

    void matchesComeInReadingOrderAtEveryZoom() {
        TOrgChart chart;
        BuildNamedChart(chart);
        // Every code starts with "A", so this query finds all five boxes and gives the whole
        // reading order.
        const QStringList before = Codes(BoxFinder(chart).Find(QStringLiteral("a")));
        QCOMPARE(before.first(), QStringLiteral("A0000"));
        QCOMPARE(before.last(), QStringLiteral("A2100"));
        chart.SetZoom(50);
        chart.ArrangePages();
        // A new finder is made after the zoom, so the order comes from the boxes as they stand at
        // 50 %.
        QCOMPARE(Codes(BoxFinder(chart).Find(QStringLiteral("a"))), before);
    }

    void invisibleBoxesAreNotFound() {
        TOrgChart chart;
        BuildNamedChart(chart);
        // Hidden before the finder is made; hiding a box under an existing finder is not covered
        // here.
        BoxOf(chart, QStringLiteral("A2000"))->SetVisible(false);
        QCOMPARE(Codes(BoxFinder(chart).Find(QStringLiteral("finance"))), QStringList());
    }

    void sheetHoldingCountsPagesRowByRow_data() {
        QTest::addColumn<QPoint>("offset"); // from the page area's corner
        QTest::addColumn<int>("page");      // 0: none
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Three columns and two rows of 1090 x 763 pages.
        QTest::newRow("first pixel") << QPoint(0, 0) << 1 << 1 << 1;
        // Pages are half-open: x runs from 0 to 1089 on the first page, and 1090 already belongs
        // to the next column.
        QTest::newRow("last pixel of page 1") << QPoint(1089, 762) << 1 << 1 << 1;
        QTest::newRow("next column") << QPoint(1090, 0) << 2 << 1 << 2;
        // x = 2180 is 2 x 1090, the first pixel of column 3, and y = 763 is the first of row 2.
        // With three columns that gives page (2 - 1) x 3 + 3 = 6.
        QTest::newRow("second row, third column") << QPoint(2180, 763) << 6 << 2 << 3;
        // Integer division turns -1 / 1090 into 0, which would look like the first column, so
        // points left of the grid need a check of their own.
        QTest::newRow("left of the grid") << QPoint(-1, 10) << 0 << 0 << 0;
        QTest::newRow("below the grid") << QPoint(10, 2 * 763) << 0 << 0 << 0;
        QTest::newRow("right of the grid") << QPoint(3 * 1090, 10) << 0 << 0 << 0;
    }
    void sheetHoldingCountsPagesRowByRow() {
        QFETCH(QPoint, offset);
        QFETCH(int, page);
        QFETCH(int, row);
        QFETCH(int, column);
        TOrgChart chart;
        chart.PageControl().SetColPages(3);
        chart.PageControl().SetRowPages(2);
        const QPoint corner(chart.PanelOffsetX(), chart.PanelOffsetY());
        // The offsets in the table count from here: offset (0, 0) is the layer point (3015, 3015).
        QCOMPARE(corner, QPoint(3015, 3015));
        const std::optional<SheetPlace> sheet = SheetHolding(chart, corner + offset);
        QCOMPARE(sheet.has_value(), page != 0);
        if (sheet) {
            QCOMPARE(*sheet, (SheetPlace{page, row, column}));
        }
    }

    void aBoxPrintsOnTheSheetOfItsCentre() {
        TOrgChart chart;
        BuildNamedChart(chart);
        TOrgBase* box = BoxOf(chart, QStringLiteral("A2100"));
        const int w = chart.Metrics().pageWidthPx;
        // Put the box across the first column's right edge: its centre decides.
        box->SetBounds(chart.PanelOffsetX() + w - 40, chart.PanelOffsetY() + 10, 100, 50);
        // The box is centred 50 pixels from its left edge, at w - 40 + 50 = w + 10. Without a
        // second column that point would lie right of the grid and on no sheet.
        chart.PageControl().SetColPages(2);
        QCOMPARE(SheetOfBox(chart, *box), (std::optional<SheetPlace>(SheetPlace{2, 1, 2})));
        // Now the centre is at w - 60 + 50 = w - 10, back in column 1, although the box still
        // reaches 40 pixels into column 2.
        box->SetBounds(chart.PanelOffsetX() + w - 60, chart.PanelOffsetY() + 10, 100, 50);
        QCOMPARE(SheetOfBox(chart, *box), (std::optional<SheetPlace>(SheetPlace{1, 1, 1})));
    }
};

VELORIN_TEST_MAIN(TestBoxSearch)
#include "test_box_search.moc"
