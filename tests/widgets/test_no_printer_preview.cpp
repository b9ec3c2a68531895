/*
 * Drives the preview window on a machine without printers, over page pictures the tests draw
 * themselves. Store fills a TPreviewPrinter, Preview shows a TPreviewForm over it, and Press, Move
 * and Release send mouse events straight to the paint area of a sheet. The expected sheet sizes
 * come from one formula, 96 * scale * printer pixels / 600, cut to whole pixels. A Store has to be
 * declared before its Preview, so that the pages outlive the form that shows them.
 */
#include "support/printed_pdf.h"
#include "support/testenv.h"
#include <velorin/chart/org_chart.h>
#include <velorin/platform/display_list.h>
#include <velorin/print/preview_printer.h>
#include <velorin/widgets/message_seam.h>
#include <velorin/widgets/org_control.h>
#include <velorin/widgets/preview_form.h>
#include <velorin/widgets/preview_layout.h>
#include <velorin/widgets/preview_page.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QtTest>

#include <vector>

using namespace velorin;

// The preview window on a machine without printers: the printer model's
// fixed page of 6758 x 4732 printer pixels at 600 dots per inch.
namespace {

// A page store over `count` page pictures, each with a black square in its
// top-left quarter; the pictures live as long as the store.
struct Store {
    explicit Store(int count) {
        // The model is given the addresses of the elements, so the vector must not grow beyond its
        // reserved space: moving the elements would leave those addresses dangling.
        pictures.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            pictures.emplace_back(QSize(model.PrinterPageWidth(), model.PrinterPageHeight()));
            // White covers the whole page first and black goes on top: 3379 x 2366 of the 6758 x
            // 4732 pixels.
            pictures.back().FillRect(
                QRect(0, 0, model.PrinterPageWidth(), model.PrinterPageHeight()), Qt::white);
            pictures.back().FillRect(
                QRect(0, 0, model.PrinterPageWidth() / 2, model.PrinterPageHeight() / 2),
                Qt::black);
            model.AddPage(&pictures.back());
        }
    }
    TPreviewPrinter model;
    std::vector<DisplayList> pictures;
};

// A preview window over `store` shown without blocking, in a window of a known size.
struct Preview {
    Preview(Store& store, int rows, int columns) {
        // Pages and grid are set before the window is shown. The window state is cleared before
        // resize(), because a maximised window would not keep the fixed size that the fitted scale
        // is worked out from.
        form.SetPages(&store.model);
        form.SetGrid(rows, columns);
        form.setWindowState(Qt::WindowNoState);
        form.resize(1000, 749);
        form.show();
    }
    TPaintBox* Area(int sheet) const { return form.Sheets[size_t(sheet)].second->PaintArea(); }
    TPreviewForm form;
};

// sendEvent() delivers the event before it returns, so a test can check the effect on its next
// line.
void Press(QWidget* w, Qt::MouseButton button, QPoint pos) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), button,
                  button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A move is caused by no button but reports the left one as held, as during a drag.
void Move(QWidget* w, QPoint pos) {
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The left button is named as the one released and is no longer among those held.
void Release(QWidget* w, QPoint pos) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestNoPrinterPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With a printer installed the fixed page size would not apply. A failure here makes Qt Test
    // skip all the tests of this class.
    void initTestCase() { QVERIFY(!TPreviewPrinter::PrinterInstalled()); }
    void showPreviewRefusesWithoutPrinter();
    void opensFittedToThePageHeight();
    void sheetShowsItsPageScaled();
    void sheetsShowTheArrowUntilAToolIsChosen();
    void zoomToolScalesByHalf();
    void handToolDragsTheView();
    void fixedZoomFromTheZoomBox();
    void emptyStoreOpensEmpty();
    void savesThePagesAsPdf();
    void closingFreesTheSheets();
    void hintOfTheControlUnderTheMouse();
};

void TestNoPrinterPreview::showPreviewRefusesWithoutPrinter() {
    TOrgControl control(nullptr, true);
    QList<messages::Message> shown;
    bool previewOpen = false;
    // The handler looks for a preview window while the message is being given, since one that had
    // opened could be gone again by the time ShowPreview() returns.
    const messages::Handler previous = messages::SetHandler([&](const messages::Message& m) {
        shown << m;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            previewOpen = previewOpen || dynamic_cast<TPreviewForm*>(w) != nullptr;
        }
    });
    const bool opened = control.ShowPreview();
    // Put back before the checks, because a failed check leaves the function and the handler
    // refers to its local variables.
    messages::SetHandler(previous);

    QVERIFY(!opened);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].kind, messages::Kind::Information);
    QCOMPARE(shown[0].text, QStringLiteral("설정된 프린터가 없으면 미리보기를 하실수 없습니다!"));
    QVERIFY(!previewOpen);
    // The refusal comes before any page is drawn.
    QVERIFY(control.Chart().PagePictures().empty());
}

void TestNoPrinterPreview::opensFittedToThePageHeight() {
    Store store(6);
    Preview p(store, 2, 3);
    TPreviewForm& f = p.form;
    f.grab().save(testenv::artifactDir() + QStringLiteral("/preview-window.png"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Velorin Preview"));
    QCOMPARE(f.CurPageLabel()->text(), QStringLiteral("Page 1 of 6"));
    QCOMPARE(f.ZoomBox()->currentText(), QStringLiteral("Fit To Page"));
    QVERIFY(f.FitPageBut()->isChecked());
    QCOMPARE(int(f.Sheets.size()), 6);
    QCOMPARE(f.Sheets[5].second->PaintArea()->objectName(), QStringLiteral("PB_5"));

    const QSize client = f.ScrollBox1()->viewport()->size();
    const int h = f.Sheets[0].second->height();
    const int w = f.Sheets[0].second->width();
    // The fitted sheet fills the view height less 10 pixels; one pixel of tolerance allows for the
    // cut to whole numbers.
    QVERIFY2(qAbs(h - (client.height() - 10)) <= 1, qPrintable(QString::number(h)));
    // The width follows from the same scale as the height: at 0.5 it would be 540.64, cut to 540.
    QCOMPARE(w, int(96 * f.Scale * 6758 / 600));
    QCOMPARE(f.ZoomLabel()->text(), PreviewZoomText(f.Scale));
    // Rows and columns of touching sheets.
    const QPoint first = f.Sheets[0].second->pos();
    QCOMPARE(first.y(), 10);
    for (int i = 0; i < 6; ++i) {
        // Filled row by row: in three columns, sheet 4 is in column 1 of row 1, at first + (w, h).
        QCOMPARE(f.Sheets[size_t(i)].second->pos(), first + QPoint((i % 3) * w, (i / 3) * h));
        QVERIFY(f.Sheets[size_t(i)].second->isVisible());
    }
}

void TestNoPrinterPreview::sheetShowsItsPageScaled() {
    Store store(1);
    Preview p(store, 1, 1);
    const QImage image = p.Area(0)->grab().toImage();
    image.save(testenv::artifactDir() + QStringLiteral("/preview-sheet.png"));
    const int w = image.width();
    const int h = image.height();
    // The black top-left quarter of the page fills the top-left quarter of the sheet.
    QCOMPARE(QColor(image.pixel(2, 2)), QColor(Qt::black));
    // The samples keep 3 pixels away from the middle lines, where scaling may blend black and
    // white.
    QCOMPARE(QColor(image.pixel(w / 2 - 3, h / 2 - 3)), QColor(Qt::black));
    QCOMPARE(QColor(image.pixel(w / 2 + 3, h / 2 + 3)), QColor(Qt::white));
    QCOMPARE(QColor(image.pixel(w - 2, h - 2)), QColor(Qt::white));
    // The top right has to be white as well, which rules out a black area stretched over the full
    // width.
    QCOMPARE(QColor(image.pixel(w / 2 + 3, 2)), QColor(Qt::white));
}

void TestNoPrinterPreview::sheetsShowTheArrowUntilAToolIsChosen() {
    Store store(2);
    Preview p(store, 1, 2);
    TPreviewForm& f = p.form;
    QVERIFY(!f.ZoomCursorBut()->isChecked());
    QVERIFY(!f.HandCursorBut()->isChecked());
    const double fitted = f.Scale;
    for (int sheet = 0; sheet < 2; ++sheet) {
        QCOMPARE(p.Area(sheet)->cursor().shape(), Qt::ArrowCursor);
    }
    // Without a tool a click does nothing, as the arrow says.
    Press(p.Area(0), Qt::LeftButton, QPoint(20, 20));
    QCOMPARE(f.Scale, fitted);

    f.ZoomCursorBut()->click();
    // The tool applies to each sheet, so the cursor is read on sheet 1, which has had no mouse
    // event.
    QCOMPARE(p.Area(1)->cursor().shape(), Qt::BitmapCursor);
    f.HandCursorBut()->click();
    QCOMPARE(p.Area(1)->cursor().shape(), Qt::PointingHandCursor);
}

void TestNoPrinterPreview::zoomToolScalesByHalf() {
    Store store(2);
    Preview p(store, 1, 2);
    TPreviewForm& f = p.form;
    f.ZoomCursorBut()->click();
    QVERIFY(f.ZoomCursorBut()->isChecked());
    const double fitted = f.Scale;

    // A left click multiplies the scale by 1.5 and a right click undoes it: 0.5 becomes 0.75 and
    // then 0.5 again. The way back is compared with a small tolerance because of rounding.
    Press(p.Area(0), Qt::LeftButton, QPoint(20, 20));
    QCOMPARE(f.Scale, fitted * 1.5);
    QCOMPARE(f.ZoomBox()->currentText(), QStringLiteral("Custom"));
    QCOMPARE(f.ZoomLabel()->text(), PreviewZoomText(fitted * 1.5));
    QCOMPARE(f.Sheets[0].second->height(), int(96 * fitted * 1.5 * 4732 / 600));

    Press(p.Area(0), Qt::RightButton, QPoint(20, 20));
    QVERIFY(qAbs(f.Scale - fitted) < 1e-12);
    // The scale is the fitted one again, but the box goes on showing "Custom".
    QCOMPARE(f.ZoomBox()->currentText(), QStringLiteral("Custom"));
}

void TestNoPrinterPreview::handToolDragsTheView() {
    Store store(2);
    Preview p(store, 1, 2);
    TPreviewForm& f = p.form;
    f.ZoomBox()->setCurrentIndex(9); // "200%": sheets far larger than the view
    // Called by the test itself to apply the index that was just set.
    f.ZoomBoxChange();
    f.HandCursorBut()->click();
    QScrollBar* h = f.ScrollBox1()->horizontalScrollBar();
    QScrollBar* v = f.ScrollBox1()->verticalScrollBar();
    // Both bars start away from their ends, so the drag has room to move them.
    h->setValue(100);
    v->setValue(100);

    Press(p.Area(0), Qt::LeftButton, QPoint(300, 300));
    QVERIFY(f.Dragging);
    // The mouse goes 40 left and 30 up, so the bars go up by the same amounts, to 140 and 130, and
    // the page follows the hand.
    Move(p.Area(0), QPoint(260, 270));
    QCOMPARE(h->value(), 140);
    QCOMPARE(v->value(), 130);
    Release(p.Area(0), QPoint(260, 270));
    QVERIFY(!f.Dragging);
    // This move still reports the left button as held, so it is the release that has to have ended
    // the drag.
    Move(p.Area(0), QPoint(200, 200));
    QCOMPARE(h->value(), 140);
}

void TestNoPrinterPreview::fixedZoomFromTheZoomBox() {
    Store store(1);
    Preview p(store, 1, 1);
    TPreviewForm& f = p.form;
    // Makes sure the fit button is pressed before a fixed zoom is chosen.
    f.FitPageBut()->click();
    f.ZoomBox()->setCurrentIndex(3); // "25%"
    f.ZoomBoxChange();
    QCOMPARE(f.Scale, 0.25);
    QCOMPARE(f.ZoomLabel()->text(), QStringLiteral("25%"));
    // At 25% the sheet is 270.32 x 189.28, cut to 270 x 189.
    QCOMPARE(f.Sheets[0].second->size(),
             QSize(int(96 * 0.25 * 6758 / 600), int(96 * 0.25 * 4732 / 600)));
    // A fixed zoom leaves the pressed fit button pressed.
    QVERIFY(f.FitPageBut()->isChecked());

    // Fitting to the width releases the other fit button and leaves the same 10 pixels free, now
    // across the view.
    f.ZoomToWidthClick();
    QVERIFY(f.FitWidthBut()->isChecked());
    QVERIFY(!f.FitPageBut()->isChecked());
    QVERIFY(qAbs(f.Sheets[0].second->width() - (f.ScrollBox1()->viewport()->width() - 10)) <= 1);
}

void TestNoPrinterPreview::emptyStoreOpensEmpty() {
    TPreviewPrinter empty;
    TPreviewForm form;
    form.SetPages(&empty);
    form.SetGrid(1, 1);
    form.show();
    QVERIFY(form.Sheets.empty());
    QVERIFY(form.CurrentSheet() == nullptr);
    // The page number starts at 1 even when there are no pages.
    QCOMPARE(form.CurPageLabel()->text(), QStringLiteral("Page 1 of 0"));
    // Applying a zoom has to work with no sheets to resize.
    form.ZoomBoxChange();
    QString error;
    // Saving no pages counts as a failure and has to give a reason.
    QVERIFY(!form.SaveAsPdf(testenv::artifactDir() + QStringLiteral("/empty.pdf"), &error));
    QVERIFY(!error.isEmpty());
}

void TestNoPrinterPreview::savesThePagesAsPdf() {
    Store store(3);
    Preview p(store, 1, 3);
    const QString path = testenv::artifactDir() + QStringLiteral("/preview-pages.pdf");
    QString error;
    QVERIFY2(p.form.SaveAsPdf(path, &error), qPrintable(error));
    QCOMPARE(printed::pageCount(path), 3);
    // The black quarter is the only dark part of a page, so its bounds give the printed scale:
    // 337.9 x 236.6 pixels, rounded to 338 x 237.
    const QRect black = printed::darkBounds(printed::rasterise(path, 2, 60));
    // Half of 6758 x 4732 printer pixels at 600 dpi, rasterised at 60 dpi.
    QVERIFY2(qAbs(black.width() - 338) <= 1 && qAbs(black.height() - 237) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(black.width()).arg(black.height())));
}

void TestNoPrinterPreview::closingFreesTheSheets() {
    Store store(2);
    Preview p(store, 1, 2);
    // A QPointer turns null when its object is destroyed, so the sheet can be checked after
    // closing without touching freed memory. The form itself still exists then, which shows that
    // closing it is enough to free the sheets.
    QPointer<TPage> sheet = p.form.Sheets[0].second;
    p.form.close();
    QVERIFY(p.form.Sheets.empty());
    QVERIFY(sheet.isNull());
}

void TestNoPrinterPreview::hintOfTheControlUnderTheMouse() {
    Store store(1);
    Preview p(store, 1, 1);
    // What the platform sends to a control when the mouse enters it.
    QStatusTipEvent tip(p.form.ZoomLabel()->statusTip());
    QApplication::sendEvent(p.form.ZoomLabel(), &tip);
    QCOMPARE(p.form.HintLabel()->text(),
             QStringLiteral("Displays the Current Zoom Level (100% = normal)"));
}

VELORIN_TEST_MAIN(TestNoPrinterPreview)
#include "test_no_printer_preview.moc"
