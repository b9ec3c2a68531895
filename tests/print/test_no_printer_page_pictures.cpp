#include "org_generator.h"
#include "support/copying_cut.h"
#include "support/page_ink.h"
#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_chart.h>
#include <velorin/platform/display_list.h>
#include <velorin/print/preview_printer.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>

using namespace velorin;

// The page pictures of a generated organisation share the recorded grid;
// replayed, every page must give the pixels of a page holding its own copy
// of every command that reaches it. Without a printer the page is the fixed
// 6758 x 4732 printer pixels, at which the comparison is made.

namespace {

constexpr int kBand = 600; // printer pixels of one compared strip

// Rows top .. top + kBand of a page replayed at printer resolution.
template <typename Draw> QImage Strip(QSize page, int top, Draw draw) {
    QImage image(page.width(), std::min(kBand, page.height() - top), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(0, -top);
    draw(painter);
    return image;
}

} // namespace

class TestNoPrinterPagePictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(!TPreviewPrinter::PrinterInstalled()); }
    void pagesReplayLikeCopiesOfTheirCommands();
};

void TestNoPrinterPagePictures::pagesReplayLikeCopiesOfTheirCommands() {
    TOrgChart chart;
    chart.SetupPageArea();
    {
        TDataControl feed;
        OrgGenerator(20240611u).Fill(feed, 400);
        chart.BuildChart(&feed, true);
    }
    chart.SetZoom(50);
    chart.ArrangePages();
    chart.PageControl().SetPageOutLine(true);
    chart.RenderPages();
    const DisplayList grid = chart.RenderPageGrid();

    const auto& pages = chart.PagePictures();
    const int columns = chart.PageControl().ColPages();
    const int rows = chart.PageControl().RowPages();
    QCOMPARE(int(pages.size()), columns * rows);
    QVERIFY(pages.size() >= 4);
    const QSize paper = pages.front().second->Size();
    QCOMPARE(grid.Size(), QSize(paper.width() * columns, paper.height() * rows));

    // The pages with the most drawing, and the first one.
    std::vector<int> order(pages.size());
    for (size_t k = 0; k < order.size(); ++k) {
        order[k] = int(k);
    }
    std::sort(order.begin(), order.end(), [&pages](int a, int b) {
        return page_ink::Commands(*pages[size_t(a)].second) >
               page_ink::Commands(*pages[size_t(b)].second);
    });
    order.resize(3);
    if (std::find(order.begin(), order.end(), 0) == order.end()) {
        order.push_back(0);
    }

    for (int k : order) {
        const DisplayList& page = *pages[size_t(k)].second;
        const QRect area(QPoint((k % columns) * paper.width(), (k / columns) * paper.height()),
                         paper);
        const copying_cut::Page copy = copying_cut::Cut(grid, area);
        QCOMPARE(page.CommandCount(), int(copy.commands.size()));
        QVERIFY(page_ink::Commands(page) > 0);
        for (int top = 0; top < paper.height(); top += kBand) {
            const QImage expected =
                Strip(paper, top, [&copy](QPainter& p) { copying_cut::Replay(copy, p); });
            const QImage got = Strip(paper, top, [&page](QPainter& p) { page.Replay(p); });
            if (got != expected) {
                expected.save(testenv::artifactDir() +
                              QStringLiteral("/page%1-expected.png").arg(k));
                got.save(testenv::artifactDir() + QStringLiteral("/page%1-got.png").arg(k));
            }
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("page %1, rows from %2").arg(k + 1).arg(top)));
        }
    }
}

VELORIN_TEST_MAIN(TestNoPrinterPagePictures)
#include "test_no_printer_page_pictures.moc"
