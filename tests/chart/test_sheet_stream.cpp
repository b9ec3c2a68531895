/*
 * Compares the pictures a SheetStream yields with those RenderPages keeps in the chart.
 * Organisation builds one chart with boxes, lines and labels, lays it out at double zoom and
 * renders it; each test then opens a stream on it and checks sheet after sheet, command by
 * command, together with the marks of the sheet. The stream is asked for whole charts and for
 * selections, in order and backwards, since neither the batch size nor the order of asking may
 * change a picture.
 */
#include "org_generator.h"
#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/org_chart.h>
#include <velorin/chart/org_label.h>
#include <velorin/chart/page_setup.h>
#include <velorin/chart/sheet_stream.h>
#include <velorin/chart/sheets.h>

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <random>

using namespace velorin;

namespace {

// Where two pictures first differ; empty when they hold the same commands.
QString Difference(const DisplayList& a, const DisplayList& b) {
    // Settling the counts first also keeps the index below within both lists.
    if (a.Size() != b.Size() || a.CommandCount() != b.CommandCount()) {
        return QStringLiteral("%1x%2 with %3 commands against %4x%5 with %6")
            .arg(a.Width())
            .arg(a.Height())
            .arg(a.CommandCount())
            .arg(b.Width())
            .arg(b.Height())
            .arg(b.CommandCount());
    }
    for (int i = 0; i < a.CommandCount(); ++i) {
        const DisplayList::Command x = a.Commands()[i];
        const DisplayList::Command y = b.Commands()[i];
        if (x.kind != y.kind || x.bounds != y.bounds || x.rect != y.rect || x.points != y.points ||
            x.color != y.color || x.brush != y.brush || x.opaque != y.opaque ||
            x.flags != y.flags || x.text != y.text || x.font != y.font) {
            return QStringLiteral("command %1 (\"%2\" against \"%3\")").arg(i).arg(x.text, y.text);
        }
    }
    return {};
}

// A generated organisation on A4 paper, with labels near the boxes and
// far from them (alone on their sheets, where no box leaves the canvas its
// brush), opaque and transparent.
struct Organisation {
    // The order matters: metrics and options are in place before the page area is set up and the
    // chart is built, and RenderPages comes last, because its pictures have to show the final zoom
    // and page grid.
    Organisation(bool keepWhole, bool marks) {
        OrgGenerator(11).Fill(feed, 160);
        for (int i = 0; i < 12; ++i) {
            // Labels run from 0 to 9900 across and cycle through the heights 0, 700 and 1400, with
            // every other one transparent.
            TOrgLabel* label = feed.TextsInfo.AddText(i * 900, (i % 3) * 700,
                                                      QStringLiteral("표제 %1 & Co").arg(i));
            label->SetTransparentText(i % 2 == 0);
        }
        PageSetup setup;
        setup.SetPaper(*PageSetup::PaperByName(QStringLiteral("A4")));
        setup.SetOrientation(QPageLayout::Portrait);
        PageMetrics metrics = setup.MetricsFor(PageMetrics::NoPrinter());
        // The overlap strips, cut marks and sheet labels are switched on together, so both ways of
        // drawing must also agree on what lies around the page content.
        if (marks) {
            metrics.overlapX = 40;
            metrics.overlapY = 30;
            metrics.cutMarks = true;
            metrics.sheetLabels = true;
        }
        chart.SetPageMetrics(metrics);
        chart.SetKeepBoxesWhole(keepWhole);
        chart.PageControl().SetPageOutLine(true);
        chart.SetupPageArea();
        chart.BuildChart(&feed, true);
        // Pages smaller than the chart's rows leave sheets with segments or
        // labels and no box.
        chart.SetZoom(200);
        chart.ArrangePages();
        chart.RenderPages();
    }
    // Declared before the chart and so destroyed after it: the address given to BuildChart stays
    // valid for as long as the chart lives.
    TDataControl feed;
    TOrgChart chart;
};

} // namespace

// Sheets drawn a batch at a time, each batch drawing only the elements
// that reach its sheets, are the sheets RenderPages draws from the whole
// page grid.
class TestSheetStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void batchesDrawWhatTheWholeGridDraws_data() {
        QTest::addColumn<bool>("keepWhole");
        QTest::addColumn<bool>("marks");
        QTest::addColumn<int>("perBatch");
        QTest::newRow("grid, one sheet a batch") << false << false << 1;
        QTest::newRow("grid, three sheets a batch") << false << false << 3;
        QTest::newRow("grid with strips and marks") << false << true << 2;
        QTest::newRow("kept boxes") << true << false << 2;
        QTest::newRow("kept boxes with strips and marks") << true << true << 5;
        // A batch size of 0 names no size, so the stream has to settle on one; the pictures must
        // be the same regardless.
        QTest::newRow("batch size by count") << false << true << 0;
    }
    void batchesDrawWhatTheWholeGridDraws() {
        QFETCH(bool, keepWhole);
        QFETCH(bool, marks);
        QFETCH(int, perBatch);
        Organisation o(keepWhole, marks);
        const auto& pictures = o.chart.PagePictures();
        // With six sheets even the largest batch size here, 5, needs a second batch.
        QVERIFY(pictures.size() >= 6);
        const DisplayList* first = pictures.front().second.get();
        // A null selection stands for the whole chart, so picture k of the stream is sheet k of
        // the chart.
        SheetStream stream(o.chart, nullptr, perBatch);
        QCOMPARE(stream.Count(), static_cast<int>(pictures.size()));
        for (int k = 0; k < stream.Count(); ++k) {
            QCOMPARE(stream.PageSize(k), pictures[static_cast<size_t>(k)].second->Size());
            const QString difference =
                Difference(stream.Page(k), *pictures[static_cast<size_t>(k)].second);
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QStringLiteral("sheet %1: %2").arg(k + 1).arg(difference)));
            const DisplayList* own = o.chart.SheetMarksAt(k);
            // Marks can be absent, so both sides must agree on that before the contents are
            // compared.
            QCOMPARE(stream.Marks(k) != nullptr, own != nullptr);
            if (own) {
                QVERIFY(Difference(*stream.Marks(k), *own).isEmpty());
            }
        }
        // The chart's own pictures are left as they were.
        QCOMPARE(o.chart.PagePictures().front().second.get(), first);
    }

    // A selection in any order, with a sheet twice and one that does not
    // exist, asked for out of order too.
    void aSelectionTakesItsSheetsInItsOrder() {
        Organisation o(false, true);
        const auto& pictures = o.chart.PagePictures();
        const int count = static_cast<int>(pictures.size());
        std::vector<int> only(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Sheet numbers start at 0, so count + 3 below lies past the last sheet.
            only[static_cast<size_t>(i)] = i;
        }
        std::shuffle(only.begin(), only.end(), std::mt19937(5));
        only.push_back(only.front());
        only.insert(only.begin() + 2, count + 3);
        SheetStream stream(o.chart, &only, 2);
        // The selection has count + 2 entries: each sheet once, one of them again at the end, and
        // the missing one, which the stream drops without leaving a gap.
        QCOMPARE(stream.Count(), count + 1);
        std::vector<int> order(static_cast<size_t>(stream.Count()));
        for (int k = 0; k < stream.Count(); ++k) {
            order[static_cast<size_t>(k)] = k;
        }
        // Asking from the last picture to the first makes the stream go back over its batches of
        // two instead of moving forward through them.
        std::reverse(order.begin(), order.end());
        for (const int k : order) {
            // Steps over the missing sheet at index 2. With six sheets the selection has eight
            // entries and the stream seven pictures: picture 1 is entry 1, picture 2 is entry 3,
            // and picture 6 is entry 7, the repeated sheet.
            const int sheet =
                k < 2 ? only[static_cast<size_t>(k)] : only[static_cast<size_t>(k + 1)];
            const QString difference =
                Difference(stream.Page(k), *pictures[static_cast<size_t>(sheet)].second);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("picture %1 (sheet %2): %3")
                                                          .arg(k)
                                                          .arg(sheet + 1)
                                                          .arg(difference)));
            // Both pointers can be followed without a check because this chart was made with marks
            // on.
            QVERIFY(Difference(*stream.Marks(k), *o.chart.SheetMarksAt(sheet)).isEmpty());
        }
    }
};

VELORIN_TEST_MAIN(TestSheetStream)
#include "test_sheet_stream.moc"
