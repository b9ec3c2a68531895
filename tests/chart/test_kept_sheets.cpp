#include "chart/awkward_feeds.h"
#include "chart/build_fixtures.h"
#include "org_generator.h"
#include "support/connector_joins.h"
#include "support/testenv.h"
#include <velorin/chart/kept_sheets.h>
#include <velorin/chart/layout_dump.h>
#include <velorin/chart/page_fit.h>
#include <velorin/chart/page_setup.h>
#include <velorin/chart/sheet_marks.h>
#include <velorin/chart/sheet_place.h>
#include <velorin/chart/sheets.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <functional>
#include <map>

using namespace velorin;

using namespace fixtures;

namespace {

// The zoom chooser's choices.
const int kZooms[] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200};

// The paper of the tests: the page the no-printer metrics describe, and two
// of the page setup's papers.
PageMetrics Paper(const QString& name) {
    if (name.isEmpty()) {
        return PageMetrics::NoPrinter();
    }
    PageSetup setup;
    setup.SetPaper(*PageSetup::PaperByName(name));
    setup.SetOrientation(QPageLayout::Portrait);
    return setup.MetricsFor(PageMetrics::NoPrinter());
}

QRect RectOf(const QJsonObject& o) {
    return QRect(o.value("left").toInt(), o.value("top").toInt(), o.value("width").toInt(),
                 o.value("height").toInt());
}

struct DumpedBox {
    QString code;
    QRect rect;
    bool visible = false;
};

std::vector<DumpedBox> BoxesOf(const QJsonObject& dump) {
    std::vector<DumpedBox> boxes;
    for (const QJsonValue& v : dump.value("boxes").toArray()) {
        const QJsonObject o = v.toObject();
        boxes.push_back({o.value("code").toString(), RectOf(o), o.value("visible").toBool()});
    }
    return boxes;
}

// What keeping boxes whole must not break, seen in the dumps of the chart
// laid out plainly and with kept boxes at one zoom: one line per fault.
QStringList WallFaults(const TOrgChart& chart, const QByteArray& plainDump,
                       const QByteArray& keptDump) {
    QStringList faults;
    const QJsonObject plain = QJsonDocument::fromJson(plainDump).object();
    const QJsonObject kept = QJsonDocument::fromJson(keptDump).object();
    const std::vector<DumpedBox> before = BoxesOf(plain);
    const std::vector<DumpedBox> after = BoxesOf(kept);
    std::vector<QRect> sheets;
    for (const QJsonValue& v : kept.value("sheets").toArray()) {
        sheets.push_back(RectOf(v.toObject()));
    }
    if (sheets.empty() || before.size() != after.size()) {
        return {QStringLiteral("no wall, or boxes lost")};
    }
    // Every visible box lies whole on a sheet.
    for (const DumpedBox& box : after) {
        if (!box.visible || box.rect.isEmpty()) {
            continue;
        }
        const auto holds = [&](const QRect& s) { return s.contains(box.rect); };
        if (std::none_of(sheets.begin(), sheets.end(), holds)) {
            faults << QStringLiteral("box %1 %2,%3 %4x%5 is cut by a sheet's edge")
                          .arg(box.code)
                          .arg(box.rect.left())
                          .arg(box.rect.top())
                          .arg(box.rect.width())
                          .arg(box.rect.height());
        }
    }
    // The boxes move across together (rows keep their centring and side
    // columns their place beside their parents), and down in order: boxes
    // of one row stay on one row, and a box below another stays below it.
    const int dx = after.front().rect.left() - before.front().rect.left();
    std::map<int, int> rowTops; // top before -> top after
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i].rect.left() - before[i].rect.left() != dx ||
            after[i].rect.size() != before[i].rect.size()) {
            faults << QStringLiteral("box %1 moved across or changed size").arg(after[i].code);
        }
        const auto [at, fresh] = rowTops.emplace(before[i].rect.top(), after[i].rect.top());
        if (!fresh && at->second != after[i].rect.top()) {
            faults << QStringLiteral("box %1 left its row").arg(after[i].code);
        }
    }
    for (auto it = rowTops.begin(); it != rowTops.end() && std::next(it) != rowTops.end(); ++it) {
        if (std::next(it)->second <= it->second) {
            faults << QStringLiteral("the rows at %1 and %2 changed order")
                          .arg(it->first)
                          .arg(std::next(it)->first);
        }
    }
    // No two visible boxes overlap that did not before.
    for (size_t i = 0; i < after.size(); ++i) {
        for (size_t j = i + 1; j < after.size(); ++j) {
            if (after[i].visible && after[j].visible && after[i].rect.intersects(after[j].rect) &&
                !before[i].rect.intersects(before[j].rect)) {
                faults
                    << QStringLiteral("boxes %1 and %2 overlap").arg(after[i].code, after[j].code);
            }
        }
    }
    // The connectors still join their boxes (as far as they did: the
    // awkward feeds make some that never do).
    const QStringList plainJoins = connector_joins::Faults(plainDump);
    const QStringList keptJoins = connector_joins::Faults(keptDump);
    if (keptJoins.size() > plainJoins.size()) {
        for (const QString& f : keptJoins) {
            faults << QStringLiteral("connector: %1").arg(f);
        }
    }
    // The sheet a box is reported on is the one that holds it.
    std::vector<const TOrgBase*> registered;
    for (int i = 0; i < chart.Boxes().MainCount(); ++i) {
        registered.push_back(chart.Boxes().MainItem(i));
        const TOrgList& children = chart.Boxes().MainItem(i)->Children();
        for (int s = 0; s < children.SideCount(); ++s) {
            registered.push_back(children.SideItem(s));
        }
    }
    for (const TOrgBase* box : registered) {
        const std::optional<SheetPlace> place = SheetOfBox(chart, *box);
        if (box->Visible() && !box->BoundsRect().isEmpty() &&
            (!place || !sheets[static_cast<size_t>(place->page - 1)].contains(box->BoundsRect()))) {
            faults << QStringLiteral("box %1 is reported on the wrong sheet")
                          .arg(box->DataInfo().GetCode());
            break;
        }
    }
    return faults;
}

// The faults of a chart's wall at every zoom of the chooser, each led by
// the zoom; a box too large for the paper is a fault too.
QStringList FaultsAtEveryZoom(TOrgChart& chart) {
    QStringList faults;
    for (const int zoom : kZooms) {
        chart.SetKeepBoxesWhole(false);
        chart.SetZoom(zoom);
        chart.ArrangePages();
        const QByteArray plain = LayoutDumpJson(chart);
        chart.SetKeepBoxesWhole(true);
        chart.SetZoom(zoom);
        chart.ArrangePages();
        if (!chart.KeepWholeProblem().isEmpty()) {
            faults << QStringLiteral("%1 %: %2").arg(zoom).arg(chart.KeepWholeProblem());
            continue;
        }
        const QByteArray kept = LayoutDumpJson(chart);
        for (const QString& f : WallFaults(chart, plain, kept)) {
            faults << QStringLiteral("%1 %: %2").arg(zoom).arg(f);
        }
        // A second arrangement makes the same wall, and without kept boxes
        // the chart is as it was.
        chart.ArrangePages();
        if (LayoutDumpJson(chart) != kept) {
            faults << QStringLiteral("%1 %: arranged again, the wall changed").arg(zoom);
        }
        chart.SetKeepBoxesWhole(false);
        chart.ArrangePages();
        if (LayoutDumpJson(chart) != plain) {
            faults << QStringLiteral("%1 %: without kept boxes the layout differs").arg(zoom);
        }
    }
    return faults;
}

QByteArray Explain(const QStringList& faults) {
    return faults.mid(0, 12).join(QLatin1Char('\n')).toUtf8();
}

using Organisation = std::function<void(TDataControl&)>;

} // namespace

Q_DECLARE_METATYPE(Organisation)

// Sheets that end between boxes: the wall of a chart whose boxes are kept
// whole, on the organisations that stress it, at every zoom and on several
// papers.
class TestKeptSheets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noBoxIsCut_data() {
        QTest::addColumn<Organisation>("organisation");
        QTest::addColumn<QString>("paper");
        const auto wideRow = [](TDataControl& feed) {
            feed.SetRootCode(QStringLiteral("R"));
            AddWideUnit(feed, QStringLiteral("R"), 1, QString());
            for (int i = 0; i < 300; ++i) {
                AddWideUnit(feed, QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), 2,
                            QStringLiteral("R"));
            }
            AddWideUnit(feed, QStringLiteral("S"), 2, QStringLiteral("R"), QStringLiteral("01"));
        };
        const auto deepChain = [](TDataControl& feed) {
            AddUnit(feed, QStringLiteral("L1"), 1, QString());
            for (int level = 2; level <= 60; ++level) {
                AddUnit(feed, QStringLiteral("L%1").arg(level), level,
                        QStringLiteral("L%1").arg(level - 1));
                AddUnit(feed, QStringLiteral("M%1").arg(level), level,
                        QStringLiteral("L%1").arg(level - 1));
            }
        };
        // Tall side columns, longer than a page, beside parents of a row.
        const auto sideColumns = [](TDataControl& feed) {
            AddWideUnit(feed, QStringLiteral("R"), 1, QString());
            for (int p = 0; p < 4; ++p) {
                const QString parent = QStringLiteral("P%1").arg(p);
                AddWideUnit(feed, parent, 2, QStringLiteral("R"));
                for (int s = 0; s < 10 + 8 * p; ++s) {
                    AddWideUnit(feed, parent + QStringLiteral("S%1").arg(s), 3, parent,
                                QStringLiteral("01"));
                }
                for (int c = 0; c < 3; ++c) {
                    AddWideUnit(feed, parent + QStringLiteral("C%1").arg(c), 3, parent);
                }
            }
        };
        const auto severalRoots = [](TDataControl& feed) {
            for (int r = 0; r < 5; ++r) {
                const QString root = QStringLiteral("R%1").arg(r);
                AddWideUnit(feed, root, 1, QString());
                for (int c = 0; c < 6; ++c) {
                    const QString child = root + QStringLiteral("C%1").arg(c);
                    AddWideUnit(feed, child, 2, root);
                    AddWideUnit(feed, child + QStringLiteral("G"), 3, child);
                }
            }
        };
        const auto generated = [](int units, uint seed) {
            return Organisation([=](TDataControl& feed) { OrgGenerator(seed).Fill(feed, units); });
        };
        const auto awkward = [](uint seed) {
            return Organisation([=](TDataControl& feed) { FeedGenerator(seed).Fill(feed); });
        };
        const QList<std::pair<const char*, Organisation>> organisations = {
            {"a row of 300 children", wideRow},
            {"a chain of 60 levels", deepChain},
            {"side columns longer than a page", sideColumns},
            {"five roots", severalRoots},
            {"300 generated units", generated(300, 7u)},
            {"1000 generated units", generated(1000, 23u)},
            {"awkward feed 3", awkward(3u)},
            {"awkward feed 17", awkward(17u)},
            {"awkward feed 41", awkward(41u)},
        };
        for (const auto& [name, organisation] : organisations) {
            for (const char* paper : {"", "A3", "Letter"}) {
                QTest::addRow("%s, %s", name, *paper ? paper : "printer page")
                    << organisation << QString::fromLatin1(paper);
            }
        }
    }
    void noBoxIsCut() {
        QFETCH(Organisation, organisation);
        QFETCH(QString, paper);
        TDataControl feed;
        organisation(feed);
        TOrgChart chart;
        chart.SetPageMetrics(Paper(paper));
        chart.PageControl().SetBeginColPage(2);
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        const QStringList faults = FaultsAtEveryZoom(chart);
        QVERIFY2(faults.isEmpty(), Explain(faults));
    }

    // Rows of sheets offset like bricks: a row of wide boxes makes sheets
    // narrower than the page, numbered and labelled in print order, the
    // page grid as wide as the widest row; the page pictures follow them.
    void sheetsEndBetweenBoxes() {
        TDataControl feed;
        feed.SetRootCode(QStringLiteral("R"));
        AddWideUnit(feed, QStringLiteral("R"), 1, QString());
        for (int i = 0; i < 40; ++i) {
            AddWideUnit(feed, QStringLiteral("C%1").arg(i), 2, QStringLiteral("R"));
        }
        TOrgChart chart;
        chart.SetKeepBoxesWhole(true);
        chart.PageControl().SetPageOutLine(true);
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        QCOMPARE(chart.KeepWholeProblem(), QString());
        const std::vector<Sheet> sheets = ChartSheets(chart);
        QVERIFY(sheets.size() >= 2);
        const QSize page = chart.KeptSheetSize();
        int widest = 0;
        bool narrower = false;
        for (size_t i = 0; i < sheets.size(); ++i) {
            const Sheet& s = sheets[i];
            QCOMPARE(s.page, int(i) + 1);
            QCOMPARE(s.label, SheetRowLetters(s.row) + QString::number(s.column + 1));
            QVERIFY(s.area.width() <= page.width() && s.area.height() <= page.height());
            narrower = narrower || (s.column + 1 < chart.PageControl().ColPages() &&
                                    s.area.width() < page.width());
            widest = std::max(widest, s.column + 1);
            if (i > 0 && sheets[i - 1].row == s.row) {
                QCOMPARE(s.area.left(), sheets[i - 1].area.left() + sheets[i - 1].area.width());
            }
        }
        QVERIFY(narrower);
        QCOMPARE(chart.PageControl().ColPages(), widest);
        QCOMPARE(chart.OutlineGrid().OutlineSheets.size(), sheets.size());
        chart.RenderPages();
        QCOMPARE(chart.PagePictures().size(), sheets.size());
        for (size_t i = 0; i < sheets.size(); ++i) {
            QCOMPARE(chart.PagePictures()[i].second->Size(),
                     SheetPrinterRect(chart, sheets[i]).size());
        }
    }

    // A box taller than a sheet cannot be kept whole: the chart says which,
    // keeps the plain grid, and a fit finds a zoom at which it can.
    void aBoxLargerThanASheetIsNamed() {
        TDataControl feed;
        AddWideUnit(feed, QStringLiteral("R"), 1, QString());
        TOrgBaseDataInfo tall;
        FillDescription(tall, QStringLiteral("TALL"), false);
        for (int i = 0; i < 40; ++i) {
            tall.ContentInfo().Items.AddLine(QStringLiteral("line %1").arg(i));
        }
        feed.AddNode(QStringLiteral("TALL"), QStringLiteral("TALL"), 2, QStringLiteral("R"),
                     QStringLiteral("00"), &tall);
        TOrgChart chart;
        chart.SetKeepBoxesWhole(true);
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        chart.SetZoom(200);
        chart.ArrangePages();
        QVERIFY2(BoxOf(chart, QStringLiteral("TALL"))->Height() > chart.KeptSheetSize().height(),
                 "the fixture's box is to be taller than a sheet");
        QVERIFY(chart.KeepWholeProblem().contains(QStringLiteral("\"TALL\"")));
        QVERIFY(chart.KeptSheets().empty());
        const std::vector<Sheet> plain = ChartSheets(chart);
        QCOMPARE(int(plain.size()),
                 chart.PageControl().ColPages() * chart.PageControl().RowPages());

        const std::optional<int> zoom = FitToSheets(chart, 3, 3);
        QVERIFY(zoom);
        QVERIFY(*zoom < 200);
        QCOMPARE(chart.KeepWholeProblem(), QString());
        QVERIFY(BoxOf(chart, QStringLiteral("TALL"))->Height() <= chart.KeptSheetSize().height());
    }
    // A fit measures the wall of kept boxes: at the zoom it chooses the wall
    // has at most the sheets asked for, one step more zoom has more (or
    // cannot keep the boxes whole).
    void aFitMeasuresTheWall_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::newRow("4 x 2") << 4 << 2;
        QTest::newRow("10 x 3") << 10 << 3;
        QTest::newRow("5 x 1") << 5 << 1;
    }
    void aFitMeasuresTheWall() {
        QFETCH(int, columns);
        QFETCH(int, rows);
        TDataControl feed;
        OrgGenerator(7u).Fill(feed, 300);
        TOrgChart chart;
        chart.SetKeepBoxesWhole(true);
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        const std::optional<int> zoom = FitToSheets(chart, columns, rows);
        QVERIFY(zoom);
        QCOMPARE(chart.ZoomPercent, *zoom);
        QCOMPARE(chart.KeepWholeProblem(), QString());
        QVERIFY(!chart.KeptSheets().empty());
        QVERIFY(chart.PageControl().ColPages() <= columns);
        QVERIFY(chart.PageControl().RowPages() <= rows);
        if (*zoom < kFitZoomLargest) {
            chart.SetZoom(*zoom + 1);
            chart.ArrangePages();
            QVERIFY(!chart.KeepWholeProblem().isEmpty() ||
                    chart.PageControl().ColPages() > columns ||
                    chart.PageControl().RowPages() > rows);
        }
    }
    // On a wall of bricks a sheet's margin names every sheet along each of
    // its edges: those of the next row that share some of its width.
    void labelsNameTheBricksAlongEachEdge() {
        const auto sheet = [](int row, int column, int page, QRect area) {
            Sheet s;
            s.row = row;
            s.column = column;
            s.page = page;
            s.label = SheetRowLetters(row) + QString::number(column + 1);
            s.area = area;
            return s;
        };
        const std::vector<Sheet> wall = {
            sheet(0, 0, 1, QRect(0, 0, 100, 50)),   sheet(0, 1, 2, QRect(100, 0, 90, 50)),
            sheet(1, 0, 3, QRect(0, 50, 60, 50)),   sheet(1, 1, 4, QRect(60, 50, 80, 50)),
            sheet(1, 2, 5, QRect(140, 50, 50, 50)),
        };
        PageSetup setup;
        setup.SetSheetLabels(true);
        const PageMetrics metrics = setup.MetricsFor(PageMetrics::NoPrinter());
        const QSize own(metrics.printerPageWidth / 2, metrics.printerPageHeight);
        const auto textsOf = [](const DisplayList& marks) {
            QStringList found;
            for (const DisplayList::Command& c : marks.Commands()) {
                if (c.kind == DisplayList::Command::Kind::Text) {
                    found << c.text;
                }
            }
            return found;
        };
        const auto texts = [&](const Sheet& s) {
            return textsOf(SheetMarks(s, wall, own, metrics));
        };
        QCOMPARE(texts(wall[0]), (QStringList{"A1  (1)", "B1 B2", "A2"}));
        QCOMPARE(texts(wall[1]), (QStringList{"A2  (2)", "B2 B3", "A1"}));
        QCOMPARE(texts(wall[2]), (QStringList{"B1  (3)", "A1", "B2"}));
        QCOMPARE(texts(wall[3]), (QStringList{"B2  (4)", "A1 A2", "B1", "B3"}));
        QCOMPARE(texts(wall[4]), (QStringList{"B3  (5)", "A2", "B2"}));
        // The marks of a whole wall, made at once, are each sheet's own.
        const std::vector<DisplayList> all =
            WallSheetMarks(wall, std::vector<QSize>(wall.size(), own), metrics);
        QCOMPARE(all.size(), wall.size());
        for (std::size_t i = 0; i < wall.size(); ++i) {
            QCOMPARE(textsOf(all[i]), texts(wall[i]));
        }
    }
};

VELORIN_TEST_MAIN(TestKeptSheets)
#include "test_kept_sheets.moc"
