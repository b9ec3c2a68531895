/*
 * Drives the demo's main window with synthetic key, mouse and wheel events and checks that the
 * find field, chart selection, grids, zoom and scroll position stay in step. initTestCase writes
 * one small database and OpenWindow loads it into a fresh window for a test, so tests share the
 * file but no window state. Events go to the QWindow, from where Qt passes them to the focused
 * widget or the one under the pointer; a test therefore sets the focus or has its target in view
 * first. Changing the levels replaces the boxes, so box pointers must be looked up again
 * afterwards.
 */
#include "demo/org_fixture.h"
#include "support/testenv.h"

#include "demo/db_table.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/chart/box_navigation.h>
#include <velorin/chart/org_base.h>
#include <velorin/platform/display_list.h>
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace velorin;
using namespace orgfixture;

namespace {

// Splits composed Hangul syllables into their letters: the two syllables of "한지" become five code
// units, a different string to a plain comparison.
QString Nfd(const char* utf8) {
    return QString::fromUtf8(utf8).normalized(QString::NormalizationForm_D);
}

// A missing box gives an empty code, so a failed lookup or an empty selection shows up as a failed
// comparison and not as a crash.
QString Code(const TOrgBase* box) {
    return box ? box->DataInfo().GetCode() : QString();
}

// Searches the boxes of the present layout and returns the first with this code, or null when the
// unit has no box there. The chart owns the result, and a rebuild replaces it.
TOrgBase* BoxWithCode(const TOrgChart& chart, const QString& code) {
    for (TOrgBase* box : ChartBoxes(chart)) {
        if (box->DataInfo().GetCode() == code) {
            return box;
        }
    }
    return nullptr;
}

// The box's rectangle in the chart control's viewport.
QRect InViewport(const TOrgControl& control, const TOrgBase& box) {
    // The panel offset of 3000 and the scroll position both come off: a box whose left edge is at
    // 3100, with the chart scrolled by 40, appears at x = 60. The wheel test converts with the
    // same 3000 in both directions, so the two must change together.
    return box.BoundsRect().translated(-QPoint(3000, 3000) -
                                       QPoint(control.HorzPosition(), control.VertPosition()));
}

// A viewport point in the window's coordinates.
QPoint InWindow(const TVelorinDemoFm& fm, QPoint viewportPoint) {
    // mapTo needs the window to be an ancestor of the viewport. Mouse and wheel events are sent to
    // the window, so their points have to be in its coordinates.
    return fm.OrgControl1->viewport()->mapTo(&fm, viewportPoint);
}

QString GridCode(const TVelorinDemoFm& fm) {
    // The grid's row number is used directly as the model's row number, which holds as long as no
    // sorting or filtering model stands between them. Without a current row the number is -1 and
    // the code comes out empty.
    return fm.DataSource1()->record(fm.DBGrid1->currentIndex().row()).value("CODE").toString();
}

// The keys go to whichever widget has the focus, so the caller focuses the field first. The char
// overload of keyClick maps ASCII to key codes; text beyond ASCII needs TypeText.
void TypeAscii(QWindow* window, const char* text) {
    for (const char* c = text; *c; ++c) {
        QTest::keyClick(window, *c);
    }
}

// Any text, one character a key, as a keyboard layout sends it.
void TypeText(QWindow* window, const QString& text) {
    // Works by UTF-16 code unit: decomposed Hangul letters take one event each, while a character
    // outside the basic plane would arrive as two.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Ctrl and the wheel at a viewport point, as the window system delivers it.
void CtrlWheel(TVelorinDemoFm& fm, QPoint viewportPoint, int delta,
               Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    const QPoint local = InWindow(fm, viewportPoint);
    // The pixel delta stays empty and the angle delta carries the move, where 120 is one notch of
    // an ordinary wheel and a negative value turns towards the user.
    QWheelEvent wheel(QPointF(local), QPointF(fm.mapToGlobal(local)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(fm.windowHandle(), &wheel);
}

} // namespace

// The main window's find field, selection, keyboard and wheel, driven by
// key and mouse events sent to the window.
class TestFindWindow : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, and the folder with the shared database goes away with it.
    QTemporaryDir dir_;
    QString small_;

    // A shown, active window with the small organisation loaded.
    std::unique_ptr<TVelorinDemoFm> OpenWindow() {
        auto fm = std::make_unique<TVelorinDemoFm>(small_, true);
        fm->show();
        fm->activateWindow();
        // Key events depend on the window being active. The result is null on a timeout, and
        // callers must check it, because QVERIFY returns without a value and so cannot be used in
        // a function that returns the window.
        if (!QTest::qWaitForWindowActive(fm.get())) {
            return nullptr;
        }
        return fm;
    }

private Q_SLOTS:
    void initTestCase() {
        // QSignalSpy can record signal arguments only of types known to the meta-type system, so
        // this comes before the tests that create a spy.
        qRegisterMetaType<TOrgBase*>();
        QVERIFY(dir_.isValid());
        small_ = dir_.filePath(QStringLiteral("small.db"));
        // The name has to be replaced before the file is written. The sixth person, P06, belongs
        // to unit A1110, which the Korean search expects to find.
        std::vector<Person> persons = SmallStaff();
        persons[5].name = QString::fromUtf8("한지우"); // stored composed
        // WriteDatabase returns an error text, so an empty string means success.
        QCOMPARE(WriteDatabase(small_, SmallOrg(), persons), QString());
    }

    void afterALoadTheRootIsInView() {
        // Declared before the window opens, so that messages raised while loading are collected
        // too; the last check expects none.
        CapturedMessages messages;
        const auto fm = OpenWindow();
        QVERIFY(fm);
        TOrgControl& control = *fm->OrgControl1;
        const TOrgBase* root = FirstRoot(control.Chart());
        QVERIFY(root);
        QVERIFY2(control.viewport()->rect().contains(InViewport(control, *root)),
                 qPrintable(QStringLiteral("root at (%1, %2)")
                                .arg(InViewport(control, *root).left())
                                .arg(InViewport(control, *root).top())));
        // Near the top edge.
        QVERIFY(InViewport(control, *root).top() <= 20);
        fm->ChooseZoom(200);
        fm->ChooseLevels(3);
        // The change of levels has rebuilt the chart, so the earlier root pointer must not be used
        // any more.
        root = FirstRoot(control.Chart());
        QVERIFY(control.viewport()->rect().contains(InViewport(control, *root)));
        QCOMPARE(messages.texts, QStringList());
    }

    void ctrlFFindsAndEnterAndF3GoThroughTheMatches() {
        CapturedMessages messages;
        const auto fm = OpenWindow();
        QVERIFY(fm);
        QWindow* window = fm->windowHandle();
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), fm->FindEdit);
        TypeAscii(window, "OFFICE");
        // Head Office and Gangnam Office, in reading order.
        QCOMPARE(fm->FindList->count(), 2);
        QVERIFY(fm->FindList->isVisible());
        QCOMPARE(fm->FindStatus->text(), QStringLiteral("2 matches"));
        // Typing lists the matches but selects nothing; the selection waits for Enter.
        QCOMPARE(fm->OrgControl1->SelectedBox(), nullptr);

        // With no match chosen yet, Enter goes to the first one, and the unit grid moves to the
        // same unit.
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(fm->FindStatus->text(), QStringLiteral("1 of 2"));
        QCOMPARE(Code(fm->OrgControl1->SelectedBox()), QStringLiteral("A0000"));
        QCOMPARE(GridCode(*fm), QStringLiteral("A0000"));
        QTest::keyClick(window, Qt::Key_F3);
        QCOMPARE(fm->FindStatus->text(), QStringLiteral("2 of 2"));
        QCOMPARE(Code(fm->OrgControl1->SelectedBox()), QStringLiteral("A1110"));
        QCOMPARE(GridCode(*fm), QStringLiteral("A1110"));
        // The person grid follows as well: P06 is the person of A1110.
        QCOMPARE(fm->DataSource2()->record(0).value("PERSON_ID").toString(), QStringLiteral("P06"));
        // F3 wraps round at the last match, from 2 of 2 to 1 of 2, and Shift+F3 wraps back the
        // other way.
        QTest::keyClick(window, Qt::Key_F3);
        QCOMPARE(fm->FindStatus->text(), QStringLiteral("1 of 2"));
        QTest::keyClick(window, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(fm->FindStatus->text(), QStringLiteral("2 of 2"));
        QCOMPARE(Code(fm->OrgControl1->SelectedBox()), QStringLiteral("A1110"));

        // Narrowing the text lists the matches anew.
        QTest::keyClick(window, Qt::Key_Backspace);
        // The field now holds OFFICX, which matches nothing. This also shows that the focus stayed
        // in the field through Enter and F3, since Backspace and the letter still reached it.
        TypeAscii(window, "X");
        QCOMPARE(fm->FindStatus->text(), QStringLiteral("No match"));
        QCOMPARE(fm->FindList->count(), 0);
        QCOMPARE(messages.texts, QStringList());
    }

    void decomposedKoreanFindsTheComposedName() {
        const auto fm = OpenWindow();
        QVERIFY(fm);
        QTest::keyClick(fm->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        TypeText(fm->windowHandle(), Nfd("한지"));
        // The field keeps the decomposed text as typed, so the find itself has to treat both forms
        // as equal; the database holds the composed name.
        QCOMPARE(fm->FindEdit->text(), Nfd("한지"));
        QCOMPARE(fm->Matches().size(), size_t(1));
        QTest::keyClick(fm->windowHandle(), Qt::Key_Return);
        QCOMPARE(Code(fm->OrgControl1->SelectedBox()), QStringLiteral("A1110"));
        QCOMPARE(fm->FindStatus->text(), QStringLiteral("1 of 1"));
    }

    void aMatchOffScreenIsCentred() {
        const auto fm = OpenWindow();
        QVERIFY(fm);
        // At 200 percent the chart outgrows the viewport, which lets the target lie outside it
        // once the chart is scrolled to the origin.
        fm->ChooseZoom(200);
        TOrgControl& control = *fm->OrgControl1;
        control.SetHorzPosition(0);
        control.SetVertPosition(0);
        const TOrgBase* target = BoxWithCode(control.Chart(), QStringLiteral("A1110"));
        // Checks the starting point: not even a corner of the box may be visible, or the search
        // would have no reason to scroll.
        QVERIFY(!control.viewport()->rect().intersects(InViewport(control, *target)));
        QTest::keyClick(fm->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        TypeAscii(fm->windowHandle(), "gangnam");
        QTest::keyClick(fm->windowHandle(), Qt::Key_Return);
        const QRect shown = InViewport(control, *target);
        QVERIFY(control.viewport()->rect().contains(shown));
        const QPoint off = shown.center() - control.viewport()->rect().center();
        // Centred, unless the scroll range ends first.
        const bool clampedX = control.HorzPosition() == 0 ||
                              control.HorzPosition() == control.horizontalScrollBar()->maximum();
        // At either end of its range the scroll position cannot move further. A box left of the
        // middle with the position at 0 is as close to the centre as it can get.
        const bool clampedY = control.VertPosition() == 0 ||
                              control.VertPosition() == control.verticalScrollBar()->maximum();
        // Each axis passes on its own, either clamped or within one pixel, which allows for
        // halving odd sizes in whole pixels.
        QVERIFY2((clampedX || std::abs(off.x()) <= 1) && (clampedY || std::abs(off.y()) <= 1),
                 qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));

        // A box in view already stays where it is.
        const int h = control.HorzPosition();
        const int v = control.VertPosition();
        control.SelectBox(BoxWithCode(control.Chart(), QStringLiteral("A1110")), true);
        QCOMPARE(control.HorzPosition(), h);
        QCOMPARE(control.VertPosition(), v);
    }

    void clickingABoxSelectsItsRowAndARowSelectsItsBox() {
        CapturedMessages messages;
        const auto fm = OpenWindow();
        QVERIFY(fm);
        TOrgControl& control = *fm->OrgControl1;
        QSignalSpy changes(&control, &TOrgControl::SelectionChanged);
        const TOrgBase* sales = BoxWithCode(control.Chart(), QStringLiteral("A1000"));
        // The click below is aimed at the box's centre and would miss the chart if that point were
        // scrolled out of view.
        QVERIFY(control.viewport()->rect().contains(InViewport(control, *sales).center()));
        QTest::mouseClick(fm->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          InWindow(*fm, InViewport(control, *sales).center()));
        QCOMPARE(control.SelectedBox(), sales);
        // One click must announce one change. The grid row follows the box, and that move must not
        // come back as a second selection.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(QApplication::focusWidget(), &control);
        QCOMPARE(GridCode(*fm), QStringLiteral("A1000"));
        QCOMPARE(fm->DataSource2()->record(0).value("PERSON_ID").toString(), QStringLiteral("P03"));

        // A row chosen in the grid by a click selects its box and shows it.
        int row = -1;
        // rowCount covers the rows the model has fetched so far, which is enough for a table this
        // small. A row left at -1 means the unit is not in the grid.
        for (int r = 0; r < fm->DataSource1()->rowCount(); ++r) {
            if (fm->DataSource1()->record(r).value("CODE").toString() == QLatin1String("A2100")) {
                row = r;
            }
        }
        QVERIFY(row >= 0);
        // visualRect is in the coordinates of the grid's viewport, not of the grid with its
        // headers, so the click is mapped from the viewport.
        const QRect cell = fm->DBGrid1->visualRect(fm->DataSource1()->index(row, 0));
        QTest::mouseClick(fm->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          fm->DBGrid1->viewport()->mapTo(fm.get(), cell.center()));
        QCOMPARE(Code(control.SelectedBox()), QStringLiteral("A2100"));
        QVERIFY(control.viewport()->rect().contains(InViewport(control, *control.SelectedBox())));
        QCOMPARE(GridCode(*fm), QStringLiteral("A2100"));
        QCOMPARE(messages.texts, QStringList());
    }

    void selectionFollowsZoomAndLevelsWhileShown() {
        CapturedMessages messages;
        const auto fm = OpenWindow();
        QVERIFY(fm);
        TOrgControl& control = *fm->OrgControl1;
        control.SelectBox(BoxWithCode(control.Chart(), QStringLiteral("A1100")));
        fm->ChooseZoom(50);
        QCOMPARE(Code(control.SelectedBox()), QStringLiteral("A1100"));
        fm->ChooseLevels(3);
        // A new box of the same unit, and its row.
        QCOMPARE(Code(control.SelectedBox()), QStringLiteral("A1100"));
        // Compares pointers as well as codes: the selection must be the box in the rebuilt chart,
        // not one left over from the previous layout.
        QCOMPARE(control.SelectedBox(), BoxWithCode(control.Chart(), QStringLiteral("A1100")));
        QCOMPARE(GridCode(*fm), QStringLiteral("A1100"));
        // A1100 is shown with three levels but not with two, so the selection loses its box and is
        // cleared.
        fm->ChooseLevels(2);
        QCOMPARE(control.SelectedBox(), nullptr);
        // A further change of levels does not bring the lost selection back.
        fm->ChooseLevels(0);
        QCOMPARE(control.SelectedBox(), nullptr);
        QCOMPARE(messages.texts, QStringList());
    }

    // Each row gives the selected unit, the key and the unit expected afterwards. A move with
    // nowhere to go keeps the selection, as at the root, at a leaf or at the left edge. Left and
    // right follow the row across parents: A1100 under A1000 is followed by A2100 under A2000.
    void arrowsHomeAndEnterMoveAlongTheChart_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("down: first child") << "A0000" << int(Qt::Key_Down) << "A1000";
        QTest::newRow("up: parent") << "A1110" << int(Qt::Key_Up) << "A1100";
        QTest::newRow("up from the root") << "A0000" << int(Qt::Key_Up) << "A0000";
        QTest::newRow("down from a leaf") << "A2100" << int(Qt::Key_Down) << "A2100";
        QTest::newRow("right: next on the row") << "A1000" << int(Qt::Key_Right) << "A2000";
        QTest::newRow("left: back") << "A2000" << int(Qt::Key_Left) << "A1000";
        QTest::newRow("right across parents") << "A1100" << int(Qt::Key_Right) << "A2100";
        QTest::newRow("left at the edge") << "A1000" << int(Qt::Key_Left) << "A1000";
        QTest::newRow("home") << "A1110" << int(Qt::Key_Home) << "A0000";
    }
    void arrowsHomeAndEnterMoveAlongTheChart() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        const auto fm = OpenWindow();
        QVERIFY(fm);
        TOrgControl& control = *fm->OrgControl1;
        control.SelectBox(BoxWithCode(control.Chart(), from));
        // Without the focus on the chart the key would go to another widget and the selection
        // would not move.
        control.setFocus();
        QTest::keyClick(fm->windowHandle(), static_cast<Qt::Key>(key));
        QCOMPARE(Code(control.SelectedBox()), to);
    }

    void keyboardReachesTheChartAndOpensTheSelection() {
        const auto fm = OpenWindow();
        QVERIFY(fm);
        TOrgControl& control = *fm->OrgControl1;
        QStringList opened;
        // Takes the place of the chart's double-click handler, so the test can see that Enter
        // opens the selected box by the same route.
        control.Chart().OnOrgDblClick = [&](TOrgBase* sender, TOrgBaseDataInfo&) {
            opened << Code(sender);
        };
        // Tab goes from the search field on to the chart (the grids use
        // Tab between their cells).
        QTest::keyClick(fm->windowHandle(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(fm->windowHandle(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &control);
        // With nothing selected, an arrow starts at the root.
        QTest::keyClick(fm->windowHandle(), Qt::Key_Down);
        QCOMPARE(Code(control.SelectedBox()), QStringLiteral("A0000"));
        // The second Down moves from the root to its first child, A1000, and Enter then opens that
        // unit once.
        QTest::keyClick(fm->windowHandle(), Qt::Key_Down);
        QTest::keyClick(fm->windowHandle(), Qt::Key_Return);
        QCOMPARE(opened, QStringList{"A1000"});
    }

    void pageKeysScrollByAScreen() {
        const auto fm = OpenWindow();
        QVERIFY(fm);
        fm->ChooseZoom(200);
        TOrgControl& control = *fm->OrgControl1;
        control.setFocus();
        control.SetVertPosition(0);
        const int step = control.viewport()->height();
        // The range must be longer than one screen, or Page Down would stop at the end and the
        // exact comparison with the step would fail.
        QVERIFY(control.verticalScrollBar()->maximum() > step);
        QTest::keyClick(fm->windowHandle(), Qt::Key_PageDown);
        QCOMPARE(control.VertPosition(), step);
        QTest::keyClick(fm->windowHandle(), Qt::Key_PageUp);
        QCOMPARE(control.VertPosition(), 0);
    }

    void ctrlKeysStepThroughTheZoomChooser() {
        const auto fm = OpenWindow();
        QVERIFY(fm);
        TOrgControl& control = *fm->OrgControl1;
        control.setFocus();
        // Reads the zoom straight after the key without waiting, so a zoom by key has to be
        // complete when the key event returns. The wheel test waits instead.
        const auto press = [&](Qt::Key key) {
            QTest::keyClick(fm->windowHandle(), key, Qt::ControlModifier);
            return control.Chart().ZoomPercent;
        };
        QCOMPARE(press(Qt::Key_Plus), 150);
        QCOMPARE(fm->ZomComboBox->currentText(), QStringLiteral("150%"));
        QCOMPARE(press(Qt::Key_Plus), 200);
        // 200 is the last step of the chooser, so another Ctrl+Plus stays there. Ctrl+0 then
        // returns to 100, and one step down is 90.
        QCOMPARE(press(Qt::Key_Plus), 200);
        QCOMPARE(press(Qt::Key_0), 100);
        QCOMPARE(press(Qt::Key_Minus), 90);
        QCOMPARE(fm->ZomComboBox->currentText(), QStringLiteral("90%"));
        // The chooser's own zoom and the keys agree on the pages.
        QCOMPARE(control.PageControl().ColPages(),
                 (fm->ChooseZoom(90), control.PageControl().ColPages()));
    }

    void ctrlWheelZoomsByWholeStepsAroundThePointer() {
        const auto fm = OpenWindow();
        QVERIFY(fm);
        TOrgControl& control = *fm->OrgControl1;
        QSignalSpy zooms(&control, &TOrgControl::ZoomChanged);
        const TOrgBase* sales = BoxWithCode(control.Chart(), QStringLiteral("A1000"));
        // Thirty pixels right and twenty down from the corner puts the pointer inside the box.
        const QPoint pointer = InViewport(control, *sales).topLeft() + QPoint(30, 20);
        // The chart point under the pointer, in the unzoomed chart.
        const QPointF before = *BasePointAt(
            control.Chart(),
            pointer + QPoint(control.HorzPosition(), control.VertPosition()) + QPoint(3000, 3000));

        // A touchpad's small moves add up to one step.
        CtrlWheel(*fm, pointer, 40);
        CtrlWheel(*fm, pointer, 40);
        // Two moves of 40 make 80, short of the 120 for a step. Running the pending events first
        // shows that no zoom is waiting, not merely that none has run yet.
        QCoreApplication::processEvents();
        QCOMPARE(control.Chart().ZoomPercent, 100);
        CtrlWheel(*fm, pointer, 40);
        // The third move brings the sum to 120, one step from 100 to 150. The zoom runs later from
        // the event loop, so the check has to wait for it.
        QTRY_COMPARE(control.Chart().ZoomPercent, 150);
        QCOMPARE(fm->ZomComboBox->currentText(), QStringLiteral("150%"));
        // Finds where the remembered chart point lies after the zoom; it has to be back under the
        // pointer once the offset and scroll position are taken off.
        const QPoint panel = *PanelPointOf(control.Chart(), before);
        const QPoint nowAt =
            panel - QPoint(3000, 3000) - QPoint(control.HorzPosition(), control.VertPosition());
        QVERIFY2((nowAt - pointer).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1, %2").arg(nowAt.x()).arg(nowAt.y())));

        // Steps that arrive before the zoom runs are made in one zoom.
        zooms.clear();
        CtrlWheel(*fm, pointer, -120);
        CtrlWheel(*fm, pointer, -120);
        CtrlWheel(*fm, pointer, -120);
        // Three steps down from 150 pass 100 and 90 and end at 80, and the single signal shows
        // that the steps between were not drawn one by one.
        QTRY_COMPARE(control.Chart().ZoomPercent, 80);
        QCOMPARE(zooms.count(), 1);

        // Without Ctrl the wheel scrolls.
        control.SetVertPosition(0);
        CtrlWheel(*fm, pointer, -120, Qt::NoModifier);
        QVERIFY(control.VertPosition() > 0);
        QCOMPARE(control.Chart().ZoomPercent, 80);
    }

    void theSelectionIsOnScreenOnly() {
        const auto fm = OpenWindow();
        QVERIFY(fm);
        TOrgControl& control = *fm->OrgControl1;
        const auto pageGrid = [&] {
            // Printer pixels, an eighth across and down.
            const DisplayList grid = control.Chart().RenderPageGrid();
            QImage image(grid.Size() / 8, QImage::Format_RGB32);
            // A new QImage has undefined pixels, so without the fill two renderings of the same
            // page could differ.
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.scale(1.0 / 8, 1.0 / 8);
            grid.Replay(painter);
            return image;
        };
        const QImage unselected = pageGrid();
        TOrgBase* sales = BoxWithCode(control.Chart(), QStringLiteral("A1000"));
        control.SelectBox(sales);
        // Compares every pixel of the page output, so a trace of the selection band on paper would
        // fail here.
        QCOMPARE(pageGrid(), unselected);
        // On screen, the band around the box.
        const QImage shown = control.viewport()->grab().toImage();
        const QRect box = InViewport(control, *sales);
        // Samples three pixels above the box and, next, three below its last row, where the band
        // is drawn. Viewport coordinates serve as image pixels, which holds at a device pixel
        // ratio of 1.
        QCOMPARE(QColor(shown.pixel(box.center().x(), box.top() - 3)), QColor(255, 140, 0));
        QCOMPARE(QColor(shown.pixel(box.center().x(), box.bottom() + 3)), QColor(255, 140, 0));
        control.SelectBox(nullptr);
        QVERIFY(QColor(control.viewport()->grab().toImage().pixel(
                    box.center().x(), box.top() - 3)) != QColor(255, 140, 0));
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included here as
// well.
VELORIN_TEST_MAIN(TestFindWindow)
#include "test_find_window.moc"
