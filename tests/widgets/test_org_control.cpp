/*
 * Checks the scrolling control around a chart: page area and margins, outline grid and page tags,
 * drag scrolling, cursors, and the messages about missing printers. Page settings go through
 * PageControl, whose changes make the control lay out its panels and hand the outline grid to the
 * chart, and the page panel paints from that grid. Mouse events are sent straight to the page
 * panel, in its own coordinates, where the first page starts at 3015, 3015. The fixed sizes and
 * the message texts hold only without an installed printer, which initTestCase requires first.
 */
#include "support/testenv.h"
#include <velorin/chart/org_base.h>
#include <velorin/chart/org_label.h>
#include <velorin/chart/org_line.h>
#include <velorin/chart/org_line_group.h>
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/page_panel.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

using namespace velorin;

namespace {

// Counts about messages while alive.
class MessageRecorder {
public:
    MessageRecorder() {
        // SetHandler returns the handler it replaces, kept so the destructor can put it back.
        // Messages of other kinds than About are stored as well. The lambda holds `this`, so a
        // recorder must stay where it was created while it is installed.
        previous_ = messages::SetHandler([this](const messages::Message& m) { shown << m; });
    }
    ~MessageRecorder() { messages::SetHandler(previous_); }
    QList<messages::Message> shown;

private:
    messages::Handler previous_;
};

// Sends one event directly and returns after it was handled. `button` is the button that changed,
// none for a move, and `buttons` those held down after the event.
void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Reads the page tags and edges the page panel paints into an image.
QImage PaintOutlineImage(const PageOutlineGrid& grid, QSize size) {
    // The format has no alpha channel and the ground is filled white, so a pixel nobody painted
    // compares equal to Qt::white.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    CanvasState state;
    Canvas c(p, state);
    // PaintOutline is static and needs just a canvas and a grid, which lets the painting be
    // checked without a control or its page layout.
    TPagePanel::PaintOutline(c, grid);
    return img;
}

} // namespace

class TestOrgControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before the other tests, and its failure makes Qt Test skip them. With a printer the
    // page size and the printing messages could differ from what they expect.
    void initTestCase() { QVERIFY(!TPreviewPrinter::PrinterInstalled()); }

    void aboutMessageOnlyOutsideTheDesigner() {
        MessageRecorder rec;
        { TOrgControl designed(nullptr, true); }
        QCOMPARE(rec.shown.size(), 0);
        { TOrgControl a; }
        { TOrgControl b; }
        // One message for each of the two controls, so it is not limited to the first control of a
        // process. Each control is destroyed at the end of its braces.
        QCOMPARE(rec.shown.size(), 2);
        QCOMPARE(rec.shown[0].kind, messages::Kind::About);
        QVERIFY(rec.shown[0].text.contains(QStringLiteral("Velorin")));
    }

    void newControlSettings() {
        TOrgControl c(nullptr, true);
        const TPageControl& pc = c.PageControl();
        QCOMPARE(pc.RowPages(), 1);
        QCOMPARE(pc.ColPages(), 1);
        QCOMPARE(pc.BeginRowPage(), 1);
        QCOMPARE(pc.BeginColPage(), 1);
        QVERIFY(!pc.PageOutLine());
        QCOMPARE(pc.BackgroundColor(), clWhite);
        QVERIFY(!c.Chart().OutlineGrid().ShowOutline);
        QCOMPARE(c.Chart().ZoomPercent, 100);
        QVERIFY(!c.Chart().PaintingHeld());
    }

    // A page without a printer is 1090 x 763. The scroll range adds 28 to the pages, as in 4 *
    // 1090 + 28 = 4388, and the page panel adds 6000, as in 4 * 1090 + 6000 = 10360.
    void pageAreaWithoutPrinter_data() {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("hRange");
        QTest::addColumn<int>("vRange");
        QTest::addColumn<QSize>("panel");
        QTest::newRow("1 x 1") << 1 << 1 << 1118 << 791 << QSize(7090, 6763);
        QTest::newRow("4 x 2") << 4 << 2 << 4388 << 1554 << QSize(10360, 7526);
    }
    void pageAreaWithoutPrinter() {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(int, hRange);
        QFETCH(int, vRange);
        QFETCH(QSize, panel);
        TOrgControl c(nullptr, true);
        c.resize(600, 400);
        c.show();
        // For the 1 x 1 row this sets the value already in place; the setter lays out the page
        // area even then.
        c.PageControl().SetColPages(cols);
        c.PageControl().SetRowPages(rows);
        const PageAreaLayout& a = c.Chart().PageArea();
        QCOMPARE(a.hRange, hRange);
        QCOMPARE(a.vRange, vRange);
        // The panel starts 3000 pixels up and left of the view, so that elements beyond the pages
        // still have room on it.
        QCOMPARE(a.pagePanel, QRect(QPoint(-3000, -3000), panel));
        QCOMPARE(c.PagePanel()->geometry(), QRect(QPoint(-3000, -3000), panel));
        QCOMPARE(a.busyPanel, QRect(15, 15, 1090 * cols, 763 * rows));
        // The offset is the distance from the panel's corner to the first page: 15 - (-3000) =
        // 3015.
        QCOMPARE(c.PanelOffsetX(), 3015);
        QCOMPARE(c.PanelOffsetY(), 3015);
        QCOMPARE(c.ChartOriginX(), 3015);
        c.PageControl().SetBeginColPage(2);
        // The origin moves by one page width for each page skipped: 3015 + (2 - 1) * 1090 = 4105.
        QCOMPARE(c.ChartOriginX(), 4105);
        c.PageControl().SetBeginRowPage(3);
        QCOMPARE(c.ChartOriginY(), 3015 + 2 * 763);
        // The scroll bars cover exactly the page area plus the margins.
        const int viewW = c.viewport()->width();
        // The largest scroll position is the range less the visible width, and 0 when the whole
        // range fits into the view.
        QCOMPARE(c.horizontalScrollBar()->maximum(), std::max(0, hRange - viewW));
        // Margin panels leave the page area plus one pixel on every side uncovered.
        QCOMPARE(c.LeftMarginPanel()->geometry().right(), 3013);
        QCOMPARE(c.TopMarginPanel()->geometry().bottom(), 3013);
        QCOMPARE(c.RightMarginPanel()->geometry().left(), 1090 * cols + 3016);
        QCOMPARE(c.BottomMarginPanel()->geometry().top(), 763 * rows + 3016);
        // What is left of the panel below the pages: for one row, 6763 - (763 + 3016) = 2984.
        QCOMPARE(c.BottomMarginPanel()->height(), 2984);
        QCOMPARE(c.TopMarginPanel()->width(), panel.width());
    }

    void resizeAndGridChangesScrollBackToTheCorner() {
        TOrgControl c(nullptr, true);
        c.resize(300, 200);
        c.show();
        c.PageControl().SetColPages(3);
        c.PageControl().SetRowPages(2);
        c.SetHorzPosition(500);
        c.SetVertPosition(300);
        QCOMPARE(c.HorzPosition(), 500);
        // Scrolling moves the panel from its resting place at -3000, -3000 by the scroll position,
        // here 500 and 300.
        QCOMPARE(c.PagePanel()->pos(), QPoint(-3500, -3300));
        // A resize redoes the page area, and that resets both scroll positions.
        c.resize(320, 210);
        QCOMPARE(c.HorzPosition(), 0);
        QCOMPARE(c.VertPosition(), 0);
        QCOMPARE(c.PagePanel()->pos(), QPoint(-3000, -3000));

        c.SetHorzPosition(200);
        c.PageControl().SetColPages(3); // the same value still redoes the page area
        QCOMPARE(c.HorzPosition(), 0);
        c.SetHorzPosition(200);
        c.PageControl().SetPageOutLine(false); // likewise
        QCOMPARE(c.HorzPosition(), 0);
        c.SetHorzPosition(200);
        // The first page affects only the chart origin, so no new layout takes place and the
        // scroll position survives.
        c.PageControl().SetBeginColPage(2); // stored only
        QCOMPARE(c.HorzPosition(), 200);
    }

    void outlineSwitchHandsTheGridToThePanel() {
        TOrgControl c(nullptr, true);
        c.resize(300, 200);
        c.show();
        c.PageControl().SetColPages(4);
        c.PageControl().SetRowPages(2);
        QVERIFY(!c.Chart().OutlineGrid().ShowOutline);
        // Switching the outline on fills the grid with the current layout. The origin is in page
        // panel coordinates, hence 3015 and not 15.
        c.PageControl().SetPageOutLine(true);
        const PageOutlineGrid& g = c.Chart().OutlineGrid();
        QVERIFY(g.ShowOutline);
        QCOMPARE(g.OutlineOriginX, 3015);
        QCOMPARE(g.OutlineOriginY, 3015);
        QCOMPARE(g.OutlinePageWidth, 1090);
        QCOMPARE(g.OutlinePageHeight, 763);
        QCOMPARE(g.OutlineColumns, 4);
        QCOMPARE(g.OutlineRows, 2);
        c.PageControl().SetPageOutLine(false);
        QVERIFY(!c.Chart().OutlineGrid().ShowOutline);
        // Switching off clears only the flag, so the column count of the last fill can still be
        // read.
        QCOMPARE(c.Chart().OutlineGrid().OutlineColumns, 4); // kept, not painted
    }

    void pageTagsAndEdges() {
        PageOutlineGrid g;
        // With this origin the columns start at x = 5, 105, 205 and 305 and the rows at y = 5 and
        // 65. The pages end at x = 405 and y = 125, inside the image of 420 x 140.
        g.OutlineOriginX = 5;
        g.OutlineOriginY = 5;
        g.OutlinePageWidth = 100;
        g.OutlinePageHeight = 60;
        g.OutlineColumns = 4;
        g.OutlineRows = 2;
        g.ShowOutline = true;
        const QImage img = PaintOutlineImage(g, QSize(420, 140));
        const QColor edge(167, 167, 167);
        const QColor tag(189, 189, 189);
        const QColor shadow(138, 138, 138);
        // Top edges of every page, passing over the tag's top row.
        QCOMPARE(img.pixelColor(90, 5), edge);
        // This pixel lies above the tag at the page corner. The edge colour shows that the edge is
        // painted over the tag and not under it.
        QCOMPARE(img.pixelColor(7, 5), edge);
        QCOMPARE(img.pixelColor(395, 65), edge);
        QCOMPARE(img.pixelColor(404, 5), edge); // up to the last column's right edge, excluded
        QCOMPARE(img.pixelColor(405, 5), QColor(Qt::white));
        // Dividers between columns, none at the outer left and right edges.
        QCOMPARE(img.pixelColor(105, 40), edge);
        QCOMPARE(img.pixelColor(305, 100), edge);
        QCOMPARE(img.pixelColor(5, 40), QColor(Qt::white));
        QCOMPARE(img.pixelColor(405, 40), QColor(Qt::white));
        // Bottom edge of the last row is not drawn.
        QCOMPARE(img.pixelColor(50, 125), QColor(Qt::white));
        // A tag at each page's corner: background and shadow.
        QCOMPARE(img.pixelColor(6, 7), tag);
        QCOMPARE(img.pixelColor(306, 67), tag);
        // The tag's width depends on the measured text, so the shadow's column is searched from
        // the left and not fixed. A shadow that is not found leaves -1 and fails the check below.
        int shadowX = -1;
        for (int x = 6; x < 100 && shadowX < 0; ++x) {
            if (img.pixelColor(x, 8) == shadow) {
                shadowX = x;
            }
        }
        QVERIFY(shadowX > 20);
    }

    void pageTagNumbersRunRowByRow() {
        // The tags are numbered along each row, then down: record the texts.
        struct TagRecorder {
            static QStringList Texts(int cols, int rows) {
                // A display list keeps the paint calls as commands, so the tag texts can be read
                // back, which an image would not allow.
                DisplayList list(QSize(1000, 1000));
                CanvasState state;
                Canvas c(list, state);
                PageOutlineGrid g;
                g.OutlinePageWidth = 100;
                g.OutlinePageHeight = 100;
                g.OutlineColumns = cols;
                g.OutlineRows = rows;
                TPagePanel::PaintOutline(c, g);
                QStringList texts;
                for (const auto& cmd : list.Commands()) {
                    if (cmd.kind == DisplayList::Command::Kind::Text) {
                        texts << cmd.text;
                    }
                }
                return texts;
            }
        };
        // The number is row * columns + column + 1, both counted from 0. With 4 columns the second
        // row therefore starts at 1 * 4 + 0 + 1 = 5.
        QCOMPARE(TagRecorder::Texts(4, 2),
                 (QStringList{"PAGE : 1", "PAGE : 2", "PAGE : 3", "PAGE : 4", "PAGE : 5",
                              "PAGE : 6", "PAGE : 7", "PAGE : 8"}));
        // A count of zero or below in either direction gives no tags.
        QCOMPARE(TagRecorder::Texts(0, 3), QStringList{});
        QCOMPARE(TagRecorder::Texts(2, 0), QStringList{});
        QCOMPARE(TagRecorder::Texts(-1, 2), QStringList{});
    }

    void oneColumnHasNoDividers() {
        PageOutlineGrid g;
        g.OutlinePageWidth = 100;
        g.OutlinePageHeight = 60;
        g.OutlineColumns = 1;
        g.OutlineRows = 2;
        const QImage img = PaintOutlineImage(g, QSize(120, 130));
        // The rows checked start below the page tag and stop short of the second page's top edge
        // at y = 60, so that only a divider could colour them.
        for (int y = 20; y < 58; ++y) {
            QCOMPARE(img.pixelColor(100, y), QColor(Qt::white));
            QCOMPARE(img.pixelColor(0, y), QColor(Qt::white));
        }
        QCOMPARE(img.pixelColor(50, 60), QColor(167, 167, 167));
    }

    void backgroundColourReachesPanelAndBusyPanel() {
        TOrgControl c(nullptr, true);
        c.resize(300, 200);
        c.show();
        // Sets the value the control already has, to get the page area laid out before the colours
        // are looked at.
        c.PageControl().SetColPages(1);
        const TColor red = PackRgb(255, 0, 0);
        c.PageControl().SetBackgroundColor(red);
        QCOMPARE(c.PagePanel()->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(c.BusyPanel()->palette().color(QPalette::Window), QColor(255, 0, 0));
        const QImage shot = c.grab().toImage();
        // The page area begins 15 pixels into the view, so 40 lies on a page while 5 is still in
        // the margin, which keeps its grey whatever the background colour.
        QCOMPARE(shot.pixelColor(40, 40), QColor(255, 0, 0));    // the page area
        QCOMPARE(shot.pixelColor(5, 40), QColor(128, 128, 128)); // the left margin band
    }

    void assignCopiesTheGridButNotTheColour() {
        TOrgControl c(nullptr, true);
        c.resize(300, 200);
        c.show();
        TPageControl source;
        source.SetColPages(3);
        source.SetPageOutLine(true);
        source.SetBackgroundColor(PackRgb(255, 0, 0));
        c.SetPageControl(source);
        QCOMPARE(c.PageControl().ColPages(), 3);
        QVERIFY(c.PageControl().PageOutLine());
        QCOMPARE(c.PageControl().BackgroundColor(), clWhite);
        // 1118 is the range of a single page. The three columns just copied do not count until
        // something redoes the page area.
        QCOMPARE(c.Chart().PageArea().hRange, 1118); // not laid out anew until the next refresh
    }

    void dragScrollsOnlyOnTheEmptyPanel() {
        TOrgControl c(nullptr, true);
        c.resize(400, 300);
        c.show();
        c.PageControl().SetColPages(3);
        c.PageControl().SetRowPages(2);
        c.SetHorzPosition(120);
        QWidget* panel = c.PagePanel();
        SendMouse(panel, QEvent::MouseButtonPress, QPoint(3200, 3100), Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(c.Dragging());
        SendMouse(panel, QEvent::MouseMove, QPoint(3250, 3100), Qt::NoButton, Qt::LeftButton);
        // The view moves against the pointer: 50 pixels to the right take the position from 120 to
        // 70.
        QCOMPARE(c.HorzPosition(), 70);
        SendMouse(panel, QEvent::MouseMove, QPoint(3400, 3100), Qt::NoButton, Qt::LeftButton);
        // 200 pixels from the press point would give 70 - 200 = -130, which is held at 0.
        QCOMPARE(c.HorzPosition(), 0); // clamped
        // The drag was begun with the left button, yet the release of another one ends it too.
        SendMouse(panel, QEvent::MouseButtonRelease, QPoint(3400, 3100), Qt::RightButton,
                  Qt::NoButton);
        QVERIFY(!c.Dragging());

        // A press on a box goes to the box, not to the drag.
        auto* box = new TOrgBase(&c.Chart());
        box->SetBounds(3300, 3200, 80, 40);
        // The chart takes over the box here and frees it.
        c.Chart().Boxes().Add(box);
        SendMouse(panel, QEvent::MouseButtonPress, QPoint(3310, 3210), Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(!c.Dragging());
        SendMouse(panel, QEvent::MouseButtonRelease, QPoint(3310, 3210), Qt::LeftButton,
                  Qt::NoButton);
    }

    // A drag begun on the empty panel keeps the moves while the pointer
    // passes over a box, a connector or a label, and ends on release there.
    void dragKeepsMovingOverElements_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("box") << QStringLiteral("box");
        QTest::newRow("connector") << QStringLiteral("connector");
        QTest::newRow("label") << QStringLiteral("label");
    }
    void dragKeepsMovingOverElements() {
        QFETCH(QString, kind);
        TOrgControl c(nullptr, true);
        c.resize(400, 300);
        c.show();
        c.PageControl().SetColPages(3);
        c.PageControl().SetRowPages(2);
        c.SetHorzPosition(300);
        // Covers both points the drag moves to, 3250 and 3270, but not 3200, where it is begun.
        const QRect over(3240, 3090, 40, 20);
        Element* element = nullptr;
        if (kind == QLatin1String("box")) {
            auto* box = new TOrgBase(&c.Chart());
            box->SetBounds(over.x(), over.y(), over.width(), over.height());
            c.Chart().Boxes().Add(box);
            element = box;
        } else if (kind == QLatin1String("connector")) {
            auto* line = new TOrgLine(&c.Chart());
            line->SetDirection(drLeftRight);
            line->SetBounds(over.x(), over.y(), over.width(), over.height());
            TOrgLineGroup group;
            group.AppendLine(QStringLiteral("U"), line);
            // The chart gets a copy of the group, but the line in it is the same object, as the
            // ElementAt check below relies on. The local group may therefore go out of scope here.
            c.Chart().LineGroups().AddCopy(group);
            element = line;
        } else {
            TOrgLabel* label = c.Chart().TextsInfo().AddText(0, 0, QStringLiteral("Label"));
            label->SetParent(&c.Chart());
            label->SetBounds(over.x(), over.y(), over.width(), over.height());
            element = label;
        }
        QWidget* panel = c.PagePanel();
        // Makes sure the element is really found under the pointer. Otherwise the moves would pass
        // over empty panel and prove nothing.
        QCOMPARE(c.Chart().ElementAt(QPoint(3250, 3100)), element);

        SendMouse(panel, QEvent::MouseButtonPress, QPoint(3200, 3100), Qt::LeftButton,
                  Qt::LeftButton);
        QVERIFY(c.Dragging());
        SendMouse(panel, QEvent::MouseMove, QPoint(3250, 3100), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(c.HorzPosition(), 250);
        SendMouse(panel, QEvent::MouseMove, QPoint(3270, 3100), Qt::NoButton, Qt::LeftButton);
        // Distances are taken from the press point and applied to the current position: 250 -
        // (3270 - 3200) = 180. The panel moves along with the scrolling, so the press point stays
        // valid in panel coordinates; measuring from the previous move would give 230.
        QCOMPARE(c.HorzPosition(), 180);
        SendMouse(panel, QEvent::MouseButtonRelease, QPoint(3270, 3100), Qt::LeftButton,
                  Qt::NoButton);
        QVERIFY(!c.Dragging());
        // Without a drag, a move over the element is the element's again.
        SendMouse(panel, QEvent::MouseMove, QPoint(3250, 3100), Qt::NoButton, Qt::NoButton);
        // The move is 50 pixels off the old press point, so a drag that had not ended would have
        // scrolled again.
        QCOMPARE(c.HorzPosition(), 180);
    }

    // The control, not the chart or the printer model, tells why nothing
    // was printed or previewed.
    void noPrinterMessagesComeFromTheControl() {
        TOrgControl c(nullptr, true);
        // Created after the control, so it records only what the two calls below raise.
        MessageRecorder recorder;
        QVERIFY(!c.PrintChart());
        QVERIFY(!c.ShowPreview());
        QCOMPARE(recorder.shown.size(), 2);
        QCOMPARE(recorder.shown[0].text, QString::fromUtf8(kNoPrinterPrintMessage));
        QCOMPARE(recorder.shown[1].text, QString::fromUtf8(kNoPrinterPreviewMessage));
        // The failed attempts leave no pages behind in the printer model.
        QCOMPARE(c.PrinterModel().PageCount(), 0);
    }

    void elementCursorFollowsThePointer() {
        TOrgControl c(nullptr, true);
        c.resize(400, 300);
        c.show();
        c.PageControl().SetColPages(1);
        auto* box = new TOrgBase(&c.Chart());
        box->SetBounds(3100, 3100, 80, 40);
        // Set by hand because the chart has no click handlers, without which a new box has the
        // arrow.
        box->SetCursor(Qt::PointingHandCursor);
        c.Chart().Boxes().Add(box);
        QWidget* panel = c.PagePanel();
        SendMouse(panel, QEvent::MouseMove, QPoint(3110, 3110), Qt::NoButton, Qt::NoButton);
        QCOMPARE(panel->cursor().shape(), Qt::PointingHandCursor);
        // Elements have no widget of their own, so the panel shows their cursor and has to go back
        // to the arrow once the pointer is off the box.
        SendMouse(panel, QEvent::MouseMove, QPoint(3050, 3050), Qt::NoButton, Qt::NoButton);
        QCOMPARE(panel->cursor().shape(), Qt::ArrowCursor);
    }

    void parentAncestorsAboveTheBox() {
        TOrgChart chart;
        // Builds a box at a given top, since the search for ancestors compares these positions.
        auto make = [&](const char* code, int top) {
            auto* b = new TOrgBase(&chart);
            b->DataInfo().SetCode(QString::fromLatin1(code));
            b->SetTop(top);
            chart.Boxes().Add(b);
            return b;
        };
        TOrgBase* root = make("R", 100);
        // Parent and child share the top 200 on purpose: this is the case in which a parent is not
        // above its child.
        TOrgBase* level = make("L", 200);
        TOrgBase* child = make("C", 200);
        TOrgBase* grandchild = make("G", 300);
        root->AddChild(level);
        level->AddChild(child);
        child->AddChild(grandchild);
        TOrgList list;
        list.Add(root); // emptied first
        chart.ParentAncestors(root, list);
        QCOMPARE(list.MainCount(), 0);
        chart.ParentAncestors(child, list);
        // Walking up from "C" meets "L" at 200, not above 200, and then "R" at 100, which counts.
        // A level that is left out does not end the walk.
        QCOMPARE(list.MainCount(), 1); // the parent level with the child is left out
        QCOMPARE(list.MainItem(0), root);
        chart.ParentAncestors(grandchild, list);
        // From "G" at 300, the boxes "C", "L" and "R" all lie higher. The count is 3 and not 4
        // because the list is emptied again before it is filled.
        QCOMPARE(list.MainCount(), 3);
    }
};

VELORIN_TEST_MAIN(TestOrgControl)
#include "test_org_control.moc"
