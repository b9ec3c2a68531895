/*
 * Builds small charts from hand-written units, paints them into images and judges the connectors
 * by their pixels, not by the chart's line objects. Each test hides the boxes before the picture
 * it judges is made, so that lines alone leave ink, and Components splits that ink into connected
 * pieces. The boxes' positions are still read after hiding, to see which pieces touch which edges.
 * On screen a piece must come within one pixel of a box to reach it, on paper within three printer
 * pixels. Pictures are saved to the artifact directory before the connector checks, so a failed
 * run leaves something to look at.
 */
#include "build_fixtures.h"
#include "chart/chart_fixtures.h"

#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_data_info.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/rounding.h>
#include <velorin/platform/display_list.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <vector>

using namespace velorin;

// A small built chart painted offscreen: its connectors must join every
// parent to its children, with no stray or detached piece.

namespace {

// A unit described as the demo describes one: name, duty and person lines,
// 12 to 20 "W"s wide and exactly six lines high.
void AddDemoUnit(TDataControl& feed, const QString& code, double level, const QString& high,
                 const QString& type = QStringLiteral("00")) {
    // The side box flag is derived from the type, so the flag in the info and the type given to
    // AddNode cannot disagree. A root is added with an empty `high`, and the callers add a parent
    // before its children.
    TOrgBaseDataInfo info;
    info.SetCode(code);
    info.SetSideBox(type == QLatin1String("01"));
    TOrgContentInfo& content = info.ContentInfo();
    TItemStyle* name = content.Items.AddLine(code);
    name->Font.SetBold(true);
    name->Font.SetSize(10);
    name->Alignment = 2;
    content.Items.AddLine(QStringLiteral(" "));
    content.Items.AddLine(QStringLiteral("Duty"))->Alignment = 2;
    content.Items.AddLine(QStringLiteral(" "));
    content.Items.AddLine(QStringLiteral("Name"))->Alignment = 2;
    // Five lines were added above, but the equal minimum and maximum of six fix the height, so it
    // does not depend on the text.
    content.MinWidthChars = 12;
    content.MaxWidthChars = 20;
    content.MinLines = 6;
    content.MaxLines = 6;
    feed.AddNode(code, code, level, high, type, &info);
}

// The panel area that holds every element, with a margin.
QRect ChartArea(const TOrgChart& chart) {
    // The area starts as a null rectangle, which united() ignores. An empty rectangle that is not
    // null would still stretch the union to its corner, hence the check in the loop.
    QRect area;
    for (const Element* e : chart.Elements()) {
        if (!e->PaintRect().isEmpty()) {
            area = area.united(e->PaintRect());
        }
    }
    // The margin keeps the pixels just outside the outermost boxes inside the picture, where the
    // edge checks look for ink. With nothing to unite, the result is still a 40 by 40 area.
    return area.adjusted(-20, -20, 20, 20);
}

// Groups of 4-connected inked pixels, in panel coordinates; with `diagonals`,
// 8-connected (at printer resolution the arrow heads' slanted edges are
// pixels that meet only at their corners).
std::vector<std::vector<QPoint>> Components(const QImage& img, QPoint origin,
                                            bool diagonals = false) {
    // Scans row by row and flood fills from each inked pixel that has no label yet, so each fill
    // yields one whole piece. The order of the pieces follows their first pixel in the scan.
    const int w = img.width();
    const int h = img.height();
    // One entry per pixel, row after row: in an image 100 wide, pixel (3, 2) is entry 203. The
    // value -1 means not reached yet; otherwise it is the index of the pixel's piece in `out`.
    std::vector<int> label(static_cast<size_t>(w * h), -1);
    // The bounds are tested first because the fill asks about neighbours beyond the image's
    // border. Whatever is not pure white counts as ink, so a faint blended pixel joins pieces too.
    const auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && img.pixelColor(x, y) != QColor(Qt::white);
    };
    std::vector<std::vector<QPoint>> out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!inked(x, y) || label[static_cast<size_t>(y * w + x)] >= 0) {
                continue;
            }
            const int id = static_cast<int>(out.size());
            out.emplace_back();
            // An explicit stack keeps a large piece from exhausting the call stack, as a recursive
            // fill could.
            std::vector<QPoint> stack{QPoint(x, y)};
            label[static_cast<size_t>(y * w + x)] = id;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                out.back().push_back(p + origin);
                for (const QPoint d :
                     {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1), QPoint(1, 1),
                      QPoint(-1, 1), QPoint(1, -1), QPoint(-1, -1)}) {
                    // Two pixels at (4, 4) and (5, 5) with nothing beside them are two pieces
                    // here, but one piece with `diagonals`.
                    if (!diagonals && d.x() != 0 && d.y() != 0) {
                        continue;
                    }
                    const QPoint n = p + d;
                    if (inked(n.x(), n.y()) && label[static_cast<size_t>(n.y() * w + n.x())] < 0) {
                        // Labelled when pushed, not when popped; otherwise a pixel with several
                        // inked neighbours could be pushed, and listed in the piece, more than
                        // once.
                        label[static_cast<size_t>(n.y() * w + n.x())] = id;
                        stack.push_back(n);
                    }
                }
            }
        }
    }
    return out;
}

// Board -> Sales; Sales has two staff units and one ordinary child, so its
// side column stands between it and its child.
void AddStaffColumnCase(TDataControl& feed) {
    // The two units of type "01" become side boxes, which leaves FieldSales as the one ordinary
    // child of Sales.
    AddDemoUnit(feed, "Board", 1, QString());
    AddDemoUnit(feed, "Sales", 2, "Board");
    AddDemoUnit(feed, "AuditStaff", 3, "Sales", "01");
    AddDemoUnit(feed, "LegalStaff", 3, "Sales", "01");
    AddDemoUnit(feed, "FieldSales", 3, "Sales");
}

} // namespace

// Each test builds its own chart and feed, because hiding boxes and changing the zoom alter the
// chart for good.
class TestConnectorPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:

    // Every piece must stay within one family and reach at least two of its boxes, and one piece
    // must reach the whole family. Both checks are needed: a root connector that lost its drop to
    // A0003 still touches R0000, A0001 and A0002 and passes the first, but leaves `rootJoined`
    // false.
    void everyConnectorJoinsParentAndChildren() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddDemoUnit(feed, "R0000", 1, QString());
        AddDemoUnit(feed, "A0001", 2, "R0000");
        AddDemoUnit(feed, "A0002", 2, "R0000");
        AddDemoUnit(feed, "A0003", 2, "R0000");
        AddDemoUnit(feed, "S0002", 3, "A0002", "01");
        AddDemoUnit(feed, "S0001", 3, "A0002", "01");
        chart.BuildChart(&feed, true);

        const QStringList codes{"R0000", "A0001", "A0002", "A0003", "S0001", "S0002"};
        std::vector<TOrgBase*> boxes;
        for (const QString& code : codes) {
            boxes.push_back(fixtures::BoxOf(chart, code));
            QVERIFY2(boxes.back(), qPrintable(code));
        }
        // One group joins R0000 to its three children, the other joins A0002 to its two side
        // boxes.
        QCOMPARE(chart.LineGroups().GroupCount(), 2);

        // Measured once, before the boxes are hidden, and used for both pictures, so they show the
        // same part of the panel.
        const QRect area = ChartArea(chart);
        const QImage picture = fixtures::PaintArea(chart, area);
        const QString file = testenv::artifactDir() + "/connector_picture.png";
        QVERIFY(picture.save(file));

        // The connectors alone.
        for (TOrgBase* box : boxes) {
            // A visible box would be ink as well and would merge the connectors that meet at it,
            // here the two at A0002.
            box->SetVisible(false);
        }
        const auto components = Components(fixtures::PaintArea(chart, area), area.topLeft());
        QVERIFY(!components.empty());

        // Which boxes each piece reaches: a pixel on or next to a box's edge.
        QList<QSet<QString>> reached;
        for (const auto& component : components) {
            QSet<QString> touched;
            for (size_t i = 0; i < boxes.size(); ++i) {
                // Grown by one pixel on each side, since a line may stop just outside the box: a
                // box covering columns 10 to 14 is matched from 9 to 15.
                const QRect near = boxes[i]->BoundsRect().adjusted(-1, -1, 1, 1);
                for (const QPoint& p : component) {
                    if (near.contains(p)) {
                        // `codes` and `boxes` share their order, so the index of a box gives its
                        // code.
                        touched.insert(codes[static_cast<int>(i)]);
                        break;
                    }
                }
            }
            reached << touched;
        }
        // Every piece joins a parent to at least one of its children.
        const QSet<QString> rootFamily{"R0000", "A0001", "A0002", "A0003"};
        const QSet<QString> sideFamily{"A0002", "S0001", "S0002"};
        bool rootJoined = false;
        bool sideJoined = false;
        for (const QSet<QString>& touched : reached) {
            const QString what = QStringList(touched.values()).join(',');
            QVERIFY2(touched.size() >= 2, qPrintable("a piece reaching only " + what));
            // contains() with a set asks for a subset. A0002 belongs to both families, as a child
            // and as a parent, but a piece touching R0000 and S0001 fits neither and fails.
            QVERIFY2(rootFamily.contains(touched) || sideFamily.contains(touched),
                     qPrintable("a piece across families: " + what));
            rootJoined = rootJoined || touched == rootFamily;
            sideJoined = sideJoined || touched == sideFamily;
        }
        QVERIFY2(rootJoined, "the root's connector does not reach all three children");
        QVERIFY2(sideJoined, "the side connector does not join the box to both side boxes");
    }

    // A parent with staff units and one ordinary child: the staff column
    // stands between the parent and its child, and the trunk runs from the
    // parent past the column's branch down to the child, at every zoom.
    void staffColumnBetweenParentAndChild_data() {
        QTest::addColumn<int>("zoom");
        // One row per zoom, so a failure names its zoom and the remaining zooms still run.
        for (const int zoom : {20, 30, 40, 50, 60, 70, 80, 90, 100, 150, 200}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(zoom))) << zoom;
        }
    }
    void staffColumnBetweenParentAndChild() {
        QFETCH(int, zoom);
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddStaffColumnCase(feed);
        chart.BuildChart(&feed, true);
        // The zoom and the new arrangement come before any position is read, as the checks below
        // compare those positions with the painted pixels.
        chart.SetZoom(zoom);
        chart.ArrangePages();

        const QStringList codes{"Board", "Sales", "AuditStaff", "LegalStaff", "FieldSales"};
        std::vector<TOrgBase*> boxes;
        for (const QString& code : codes) {
            boxes.push_back(fixtures::BoxOf(chart, code));
            QVERIFY2(boxes.back(), qPrintable(code));
        }
        const TOrgBase* sales = boxes[1];
        const TOrgBase* field = boxes[4];
        // Were the child not below its parent, the row scan further down would run zero times and
        // prove nothing.
        QVERIFY(fixtures::Bottom(sales) < field->Top());

        const QRect area = ChartArea(chart);
        QVERIFY(fixtures::PaintArea(chart, area)
                    .save(testenv::artifactDir() +
                          QStringLiteral("/connector_staff_column_%1.png").arg(zoom)));
        for (TOrgBase* box : boxes) {
            box->SetVisible(false);
        }
        const QImage lines = fixtures::PaintArea(chart, area);
        // Takes panel coordinates and shifts them by the area's corner to find the image pixel. A
        // point outside the image counts as blank.
        const auto inked = [&](int x, int y) {
            const QPoint p = QPoint(x, y) - area.topLeft();
            return lines.valid(p) && lines.pixelColor(p) != QColor(Qt::white);
        };

        // Every pixel row from the parent's bottom edge down to the child's
        // top has a line under the parent.
        for (int y = fixtures::Bottom(sales); y < field->Top(); ++y) {
            bool found = false;
            // Any ink within the parent's width will do for a row, so two separate lines with
            // overlapping heights would pass this scan. The search for a single piece below rules
            // that out.
            for (int x = sales->Left(); x < fixtures::Right(sales) && !found; ++x) {
                found = inked(x, y);
            }
            QVERIFY2(found, qPrintable(QStringLiteral("nothing under the parent at y %1 (parent's "
                                                      "bottom %2, child's top %3)")
                                           .arg(y)
                                           .arg(fixtures::Bottom(sales))
                                           .arg(field->Top())));
        }

        // And it is one piece: what leaves the parent reaches the child's top
        // and the edge of each staff box.
        const auto components = Components(lines, area.topLeft());
        const auto touches = [](const std::vector<QPoint>& piece, const QRect& edge) {
            return std::any_of(piece.begin(), piece.end(),
                               [&](const QPoint& p) { return edge.contains(p); });
        };
        // The strip one pixel high directly under the parent, where its connector must begin.
        const QRect parentEdge(sales->Left(), fixtures::Bottom(sales), sales->Width(), 1);
        const auto trunk = std::find_if(
            components.begin(), components.end(),
            [&](const std::vector<QPoint>& piece) { return touches(piece, parentEdge); });
        // A failed check returns from the test, so `trunk` is not dereferenced below when no piece
        // was found.
        QVERIFY2(trunk != components.end(), "nothing leaves the parent's bottom edge");
        QVERIFY2(touches(*trunk, QRect(field->Left(), field->Top() - 1, field->Width(), 1)),
                 "the line from the parent does not reach its child");
        // The strip is the pixel column just left of the staff box, so a line arriving at another
        // side would not count.
        for (const TOrgBase* staff : {boxes[2], boxes[3]}) {
            QVERIFY2(touches(*trunk, QRect(staff->Left() - 1, staff->Top(), 1, staff->Height())),
                     qPrintable("the line from the parent does not reach " +
                                staff->DataInfo().GetCode()));
        }
    }

    // The same chart on paper: the page grid the pages are cut from, drawn
    // at printer resolution without the boxes, around the parent, its staff
    // column and its child.
    void staffColumnOnPaper() {
        TOrgChart chart;
        chart.SetupPageArea();
        TDataControl feed;
        AddStaffColumnCase(feed);
        chart.BuildChart(&feed, true);
        // Set before the grid is rendered: any line drawn besides the connectors would be ink to
        // Components and could bridge two separate pieces.
        chart.PageControl().SetPageOutLine(false);
        const TOrgBase* sales = fixtures::BoxOf(chart, "Sales");
        const TOrgBase* field = fixtures::BoxOf(chart, "FieldSales");
        const TOrgBase* audit = fixtures::BoxOf(chart, "AuditStaff");
        const TOrgBase* legal = fixtures::BoxOf(chart, "LegalStaff");
        QVERIFY(sales && field && audit && legal);
        for (TOrgBase* box : fixtures::AllBoxes(chart)) {
            box->SetVisible(false);
        }
        const DisplayList grid = chart.RenderPageGrid();

        // Panel pixels to the page grid's printer pixels.
        const double scale = chart.Metrics().printerScaleX;
        // The panel offset is taken off before scaling, since it is in panel pixels. With a scale
        // of 6 and an offset of 10, panel x 110 becomes 600.
        const auto onPaper = [&](int x, int y) {
            return QPoint(RoundUpAbove04(scale * (x - chart.PanelOffsetX())),
                          RoundUpAbove04(scale * (y - chart.PanelOffsetY())));
        };
        const QRect area = QRect(onPaper(sales->Left(), sales->Top()),
                                 onPaper(fixtures::Right(legal), fixtures::Bottom(field)))
                               .adjusted(-20, -20, 20, 20);
        // A new QImage holds undefined pixels, and Components takes anything but white for ink, so
        // the fill must come first.
        QImage paper(area.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        {
            // The scope ends the painter before the image is saved and read. The translation puts
            // the area's corner at pixel (0, 0), and Components adds that corner back, so the
            // pieces are in the grid's printer pixels.
            QPainter painter(&paper);
            painter.translate(-area.topLeft());
            grid.Replay(painter, {}, area);
        }
        QVERIFY(paper.save(testenv::artifactDir() + "/connector_staff_column_paper.png"));

        const auto components = Components(paper, area.topLeft(), true);
        const auto touches = [](const std::vector<QPoint>& piece, const QRect& edge) {
            return std::any_of(piece.begin(), piece.end(),
                               [&](const QPoint& p) { return edge.contains(p); });
        };
        const QPoint bottomLeft = onPaper(sales->Left(), fixtures::Bottom(sales));
        const QPoint bottomRight = onPaper(fixtures::Right(sales), fixtures::Bottom(sales));
        // Three pixels high where the screen test uses one, which leaves room for positions
        // rounded to printer pixels.
        const QRect parentEdge(bottomLeft, QSize(bottomRight.x() - bottomLeft.x(), 3));
        const auto trunk = std::find_if(
            components.begin(), components.end(),
            [&](const std::vector<QPoint>& piece) { return touches(piece, parentEdge); });
        QVERIFY2(trunk != components.end(), "nothing leaves the parent's bottom edge on paper");
        const QPoint childTop = onPaper(field->Left(), field->Top());
        // The three rows directly above the child: with its top at 900, rows 897 to 899.
        QVERIFY2(touches(*trunk, QRect(childTop - QPoint(0, 3),
                                       QSize(RoundUpAbove04(scale * field->Width()), 3))),
                 "the line from the parent does not reach its child on paper");
        for (const TOrgBase* staff : {audit, legal}) {
            // The same allowance sideways: the three columns left of the staff box, over its
            // scaled height.
            const QPoint edge = onPaper(staff->Left(), staff->Top());
            QVERIFY2(touches(*trunk, QRect(edge - QPoint(3, 0),
                                           QSize(3, RoundUpAbove04(scale * staff->Height())))),
                     qPrintable("the line from the parent does not reach " +
                                staff->DataInfo().GetCode() + " on paper"));
        }
    }
};

VELORIN_TEST_MAIN(TestConnectorPicture)
#include "test_connector_picture.moc"
