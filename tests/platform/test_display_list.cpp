#include "support/copying_cut.h"
#include "support/testenv.h"
#include <velorin/platform/display_list.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using namespace velorin;

namespace {

using Command = DisplayList::Command;

// Field by field; a polygon has no rectangle of its own.
bool Same(const Command& a, const Command& b) {
    const bool sameRect = a.kind == Command::Kind::Polygon || a.rect == b.rect;
    return a.kind == b.kind && a.bounds == b.bounds && sameRect && a.points == b.points &&
           a.color == b.color && a.color.spec() == b.color.spec() && a.brush == b.brush &&
           a.brush.spec() == b.brush.spec() && a.opaque == b.opaque && a.flags == b.flags &&
           a.text == b.text && a.font == b.font && a.font.resolveMask() == b.font.resolveMask();
}

QImage Replayed(QSize size, const std::function<void(QPainter&)>& draw) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// Random fills, polygons and texts over a grid of `grid` size and a margin
// around it, in a few colours and fonts.
DisplayList RandomDrawing(QSize grid, int commands, quint32 seed) {
    QRandomGenerator rng(seed);
    const QList<QColor> colors{QColor(200, 0, 0), QColor(0, 0, 200), QColor(10, 120, 10),
                               QColor::fromHsv(0, 255, 255), QColor()};
    QFont plain(QStringLiteral("DejaVu Sans"));
    plain.setPixelSize(11);
    QFont bold = plain;
    bold.setBold(true);
    QFont big = plain;
    big.setPixelSize(17);
    const QList<QFont> fonts{plain, bold, big};
    DisplayList list(grid);
    auto coord = [&rng](int extent) { return rng.bounded(-20, extent + 20); };
    for (int i = 0; i < commands; ++i) {
        const QColor color = colors[rng.bounded(4)];
        const QColor other = colors[rng.bounded(colors.size())];
        const QRect rect(coord(grid.width()), coord(grid.height()), rng.bounded(1, 70),
                         rng.bounded(1, 30));
        switch (rng.bounded(3)) {
        case 0:
            list.FillRect(rect, color);
            break;
        case 1: {
            QPolygon points;
            for (int k = rng.bounded(1, 5); k > 0; --k) {
                points << rect.topLeft() + QPoint(rng.bounded(40), rng.bounded(25));
            }
            list.Polygon(points, color, other);
            break;
        }
        default:
            list.Text(rect, Qt::AlignTop | (rng.bounded(2) ? Qt::AlignLeft : Qt::AlignHCenter),
                      QStringLiteral("Unit %1 부서").arg(i), fonts[rng.bounded(fonts.size())],
                      color, rng.bounded(2) == 1, other);
            break;
        }
    }
    return list;
}

} // namespace

class TestDisplayList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cutOfAPageGridEqualsCuttingEveryPage();
    void cutAreasEqualsCuttingEachArea();
    void commandsComeBackAsRecorded();
    void cutOfACutIsTheCutOfTheWhole();
    void recordingIntoACutOrACopyLeavesTheOthersAlone();
    void shrunkReplayKeepsThinLines();
};

// Every page of a grid cut by CutAreas holds the commands, in order, of a
// copying cut of the same area, and draws the same pixels.
void TestDisplayList::cutOfAPageGridEqualsCuttingEveryPage() {
    const QSize page(60, 45);
    const int columns = 4;
    const int rows = 3;
    const DisplayList grid =
        RandomDrawing(QSize(page.width() * columns, page.height() * rows), 400, 7);
    std::vector<QRect> areas;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            areas.emplace_back(QPoint(c * page.width(), r * page.height()), page);
        }
    }
    const std::vector<DisplayList> pages = grid.CutAreas(areas);
    QCOMPARE(int(pages.size()), columns * rows);
    int straddling = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QRect area(QPoint(c * page.width(), r * page.height()), page);
            const DisplayList& cut = pages[size_t(r * columns + c)];
            const copying_cut::Page copied = copying_cut::Cut(grid, area);
            const DisplayList single = grid.Cut(area);
            QCOMPARE(cut.Size(), page);
            QCOMPARE(cut.CommandCount(), int(copied.commands.size()));
            QCOMPARE(single.CommandCount(), int(copied.commands.size()));
            for (int i = 0; i < cut.CommandCount(); ++i) {
                QVERIFY2(
                    Same(cut.Commands()[i], copied.commands[size_t(i)]),
                    qPrintable(QStringLiteral("page %1, command %2").arg(r * columns + c).arg(i)));
                QVERIFY(Same(single.Commands()[i], copied.commands[size_t(i)]));
                const QRect b = cut.Commands()[i].bounds;
                straddling += b.left() < 0 || b.top() < 0 || b.right() >= page.width() ||
                                      b.bottom() >= page.height()
                                  ? 1
                                  : 0;
            }
            QCOMPARE(Replayed(page, [&cut](QPainter& p) { cut.Replay(p); }),
                     Replayed(page, [&copied](QPainter& p) { copying_cut::Replay(copied, p); }));
        }
    }
    QVERIFY(straddling > 0); // the drawing does cross page borders
}

// CutAreas gives each area what Cut gives it, for areas as a wall has them:
// pages with strips of their neighbours that overlap each other, rows of
// sheets offset like bricks, one far wider than the rest, areas reaching
// past the drawing or far from the others, an empty one; also when cutting
// a list that is itself a cut.
void TestDisplayList::cutAreasEqualsCuttingEachArea() {
    const DisplayList grid = RandomDrawing(QSize(240, 135), 400, 11);
    std::vector<QRect> areas;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            areas.emplace_back(c * 60 - 6, r * 45 - 6, 72, 57);
        }
    }
    for (int left = -10; left < 250; left += 37) {
        areas.emplace_back(left, 140, 37, 45);
    }
    areas.emplace_back(-30, 60, 320, 20);
    areas.emplace_back(100, 100, 0, 10);
    areas.emplace_back(500, 500, 40, 40);
    areas.emplace_back(100000, -90000, 30, 30); // far from the rest

    const DisplayList part = grid.Cut(QRect(30, 20, 150, 100));
    for (const DisplayList* list : {&grid, &part}) {
        const std::vector<DisplayList> cuts = list->CutAreas(areas);
        QCOMPARE(cuts.size(), areas.size());
        int picked = 0;
        for (std::size_t a = 0; a < areas.size(); ++a) {
            const DisplayList single = list->Cut(areas[a]);
            const DisplayList& cut = cuts[a];
            QCOMPARE(cut.Size(), areas[a].size());
            QCOMPARE(cut.CommandCount(), single.CommandCount());
            for (int i = 0; i < cut.CommandCount(); ++i) {
                QVERIFY2(Same(cut.Commands()[i], single.Commands()[i]),
                         qPrintable(QStringLiteral("area %1, command %2").arg(a).arg(i)));
            }
            picked += cut.CommandCount();
        }
        QVERIFY(picked > 0);
    }
}

// Colours and fonts are kept once each in a list's store; what comes back
// must still be what was recorded, also where values compare equal but are
// not alike.
void TestDisplayList::commandsComeBackAsRecorded() {
    QFont explicitNormal(QStringLiteral("DejaVu Sans"));
    explicitNormal.setPixelSize(12);
    explicitNormal.setBold(false);
    QFont implicitNormal(QStringLiteral("DejaVu Sans"));
    implicitNormal.setPixelSize(12);
    QCOMPARE(explicitNormal, implicitNormal);
    QVERIFY(explicitNormal.resolveMask() != implicitNormal.resolveMask());
    const QColor rgbRed(255, 0, 0);
    const QColor hsvRed = QColor::fromHsv(0, 255, 255);

    DisplayList list(QSize(100, 100));
    list.Text(QRect(0, 0, 50, 20), Qt::AlignTop, QStringLiteral("a"), explicitNormal, rgbRed, true,
              QColor());
    list.Text(QRect(0, 20, 50, 20), Qt::AlignTop | Qt::AlignRight, QStringLiteral("b"),
              implicitNormal, hsvRed, false, rgbRed);
    list.Polygon(QPolygon({QPoint(5, 5), QPoint(9, 5), QPoint(7, 9)}), hsvRed, rgbRed);
    list.FillRect(QRect(1, 2, 3, 4), rgbRed);

    QCOMPARE(list.CommandCount(), 4);
    const Command a = list.Commands()[0];
    const Command b = list.Commands()[1];
    QCOMPARE(a.font.resolveMask(), explicitNormal.resolveMask());
    QCOMPARE(b.font.resolveMask(), implicitNormal.resolveMask());
    QCOMPARE(a.color.spec(), QColor::Rgb);
    QCOMPARE(b.color.spec(), QColor::Hsv);
    QVERIFY(!a.brush.isValid());
    QCOMPARE(b.flags, int(Qt::AlignTop | Qt::AlignRight));
    QVERIFY(a.opaque && !b.opaque);
    const Command poly = list.Commands()[2];
    QCOMPARE(poly.points, QPolygon({QPoint(5, 5), QPoint(9, 5), QPoint(7, 9)}));
    QCOMPARE(poly.bounds, QRect(4, 4, 7, 7));
    QVERIFY(poly.rect.isNull());
    QCOMPARE(poly.color.spec(), QColor::Hsv);
    QCOMPARE(list.Commands()[3].rect, QRect(1, 2, 3, 4));
    QVERIFY(!list.Commands()[3].brush.isValid());
}

void TestDisplayList::cutOfACutIsTheCutOfTheWhole() {
    const DisplayList grid = RandomDrawing(QSize(300, 200), 300, 11);
    const QRect outer(40, 30, 200, 150);
    const QRect inner(25, 10, 120, 100); // in the outer cut's coordinates
    const DisplayList twice = grid.Cut(outer).Cut(inner);
    // inner lies wholly inside outer: cutting twice is cutting it once.
    const copying_cut::Page once = copying_cut::Cut(grid, inner.translated(outer.topLeft()));
    QCOMPARE(twice.Size(), inner.size());
    QCOMPARE(twice.CommandCount(), int(once.commands.size()));
    for (int i = 0; i < twice.CommandCount(); ++i) {
        QVERIFY(Same(twice.Commands()[i], once.commands[size_t(i)]));
    }
    QVERIFY(twice.CommandCount() > 0);
}

void TestDisplayList::recordingIntoACutOrACopyLeavesTheOthersAlone() {
    DisplayList grid(QSize(200, 100));
    grid.FillRect(QRect(10, 10, 20, 20), QColor(200, 0, 0));
    grid.FillRect(QRect(120, 40, 20, 20), QColor(0, 0, 200));
    DisplayList right = grid.Cut(QRect(100, 0, 100, 100));
    DisplayList copy = grid;

    right.FillRect(QRect(0, 0, 5, 5), QColor(10, 120, 10));
    copy.FillRect(QRect(50, 50, 5, 5), QColor(10, 120, 10));

    QCOMPARE(grid.CommandCount(), 2);
    QCOMPARE(copy.CommandCount(), 3);
    QCOMPARE(right.CommandCount(), 2);
    QCOMPARE(right.Commands()[0].rect, QRect(20, 40, 20, 20)); // still in the page's coordinates
    QCOMPARE(right.Commands()[1].rect, QRect(0, 0, 5, 5));
    // A cut made before a recording into its source does not see it.
    const DisplayList left = grid.Cut(QRect(0, 0, 100, 100));
    grid.FillRect(QRect(60, 60, 5, 5), QColor(10, 120, 10));
    QCOMPARE(left.CommandCount(), 1);
    QCOMPARE(grid.CommandCount(), 3);

    right.Clear();
    QVERIFY(right.IsEmpty());
    QCOMPARE(grid.CommandCount(), 3);
}

// A page shown at a seventh of its size: lines one page pixel thick keep a
// pixel on every row or column they cross, and the areas that cover pixels
// anyway come out as a plain replay draws them.
void TestDisplayList::shrunkReplayKeepsThinLines() {
    const QColor ink(20, 40, 200);
    DisplayList thin(QSize(700, 700));
    thin.FillRect(QRect(351, 70, 1, 560), ink); // a vertical line
    thin.FillRect(QRect(70, 423, 560, 1), ink); // a horizontal line
    auto shrunk = [](const DisplayList& list, bool keepThin) {
        QImage img(100, 100, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(1.0 / 7, 1.0 / 7);
        if (keepThin) {
            list.ReplayShrunk(p);
        } else {
            list.Replay(p);
        }
        return img;
    };
    const QImage kept = shrunk(thin, true);
    for (int y = 10; y < 90; ++y) {
        QCOMPARE(kept.pixelColor(50, y), ink);
    }
    for (int x = 10; x < 90; ++x) {
        QCOMPARE(kept.pixelColor(x, 60), ink);
    }

    DisplayList large(QSize(700, 700));
    large.FillRect(QRect(0, 0, 700, 700), Qt::white);
    large.FillRect(QRect(14, 21, 350, 140), ink);
    large.FillRect(QRect(400, 300, 70, 350), QColor(200, 0, 0));
    QCOMPARE(shrunk(large, true), shrunk(large, false));
}

VELORIN_TEST_MAIN(TestDisplayList)
#include "test_display_list.moc"
