#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/text_measure_ahead.h>
#include <velorin/chart/text_measure_cache.h>
#include <velorin/platform/canvas.h>

#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

using namespace velorin;

namespace {

// Lines in fonts that measure differently from the font they are written
// in: a whole-cell height changes when the size is set again, and a colour
// alone does not make another measuring font. Texts repeat across units.
void AddUnits(TDataControl& feed, int count) {
    feed.ReserveNodes(count);
    for (int i = 0; i < count; ++i) {
        TOrgBaseDataInfo info;
        const QString code = QStringLiteral("U%1").arg(i, 5, 10, QLatin1Char('0'));
        info.SetCode(code);
        TOrgItemList& items = info.ContentInfo().Items;
        TItemStyle* name = items.AddLine(QStringLiteral("부서 %1 Division").arg(i));
        name->Font.SetBold(true);
        name->Font.SetSize(10);
        TItemStyle* cell = items.AddLine(QStringLiteral("Duty %1").arg(i % 97));
        cell->Font.SetHeight(18);
        TItemStyle* red = items.AddLine(QStringLiteral("&Name %1").arg(i % 13));
        red->Font.SetColor(0x0000FF);
        TItemStyle* face = items.AddLine(QStringLiteral("굴림 %1").arg(i % 7));
        face->Font.SetName(QStringLiteral("굴림"));
        face->Font.SetItalic(true);
        items.AddLine(QStringLiteral(" "));
        feed.AddNode(code, code, 1, QString(), QStringLiteral("00"), &info);
    }
}

void ForEachLine(const TDataControl& feed, const std::function<void(const TItemStyle&)>& visit) {
    for (int i = 0; i < feed.NodeCount(); ++i) {
        const TOrgItemList& items = feed.NodeRef(i).DataInfo->ContentInfo().Items;
        for (int l = 0; l < items.LineCount(); ++l) {
            visit(*items.Line(l));
        }
    }
}

FontValue MeasureFont(const TItemStyle& line) {
    return ScaledMeasureFont(line.Font, line.Font.Size());
}

} // namespace

class TestTextMeasureAhead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { TextMeasureCache::Clear(); }
    void cleanup() { TextMeasureCache::Clear(); }

    // Widths measured ahead are the font's own, whichever thread measured
    // them, whether the feed came whole or unit by unit as it was read, and
    // stay known for the next build of the same texts.
    void widthsAreTheFontsOwn_data() {
        QTest::addColumn<bool>("whileAdding");
        QTest::newRow("whole feed") << false;
        QTest::newRow("while adding") << true;
    }
    void widthsAreTheFontsOwn() {
        QFETCH(bool, whileAdding);
        TDataControl feed;
        std::unique_ptr<TextMeasureAhead> ahead;
        if (whileAdding) {
            feed.MeasureTextsWhileAdding(6000);
            AddUnits(feed, 6000);
            ahead = feed.TakeTextMeasuring();
            QVERIFY(ahead);
        } else {
            AddUnits(feed, 3000);
            ahead = std::make_unique<TextMeasureAhead>(feed);
        }
        {
            ahead->Finish();
            int wrong = 0;
            ForEachLine(feed, [&](const TItemStyle& line) {
                const FontValue font = MeasureFont(line);
                if (TextMeasureCache::Width(font, line.Text) != FontTextWidth(font, line.Text)) {
                    ++wrong;
                }
            });
            QCOMPARE(wrong, 0);
            ahead.reset();
        }
        int unknown = 0;
        ForEachLine(feed, [&](const TItemStyle& line) {
            unknown += TextMeasureCache::Knows(MeasureFont(line), line.Text) ? 0 : 1;
        });
        QCOMPARE(unknown, 0);
    }

    // Only a large feed of texts the cache does not know is measured ahead.
    void paysForLargeUnknownFeedsOnly() {
        TDataControl small;
        small.MeasureTextsWhileAdding(100);
        QVERIFY(!small.TakeTextMeasuring());
        AddUnits(small, 100);
        QVERIFY(!TextMeasureAhead::Pays(small));
        TDataControl large;
        AddUnits(large, 60000);
        QVERIFY(TextMeasureAhead::Pays(large));
        TextMeasureAhead(large).Finish();
        QVERIFY(!TextMeasureAhead::Pays(large));
    }

    // A program that builds once keeps only what the build asked for.
    void nothingIsKeptWhenTheChartIsBuiltOnce() {
        TextMeasureCache::KeepWidthsForNextBuild(false);
        TDataControl feed;
        AddUnits(feed, 3000);
        {
            TextMeasureAhead ahead(feed);
            ahead.Finish();
        }
        TextMeasureCache::KeepWidthsForNextBuild(true);
        int known = 0;
        int lines = 0;
        ForEachLine(feed, [&](const TItemStyle& line) {
            ++lines;
            known += TextMeasureCache::Knows(MeasureFont(line), line.Text) ? 1 : 0;
        });
        QVERIFY(known < lines);
    }

    // A build that fails before the widths are taken, or a read that fails
    // while the feed is being measured, leaves the cache as it was and does
    // not wait for more than the chunk being measured.
    void unwindingBeforeFinishLendsNothing() {
        TDataControl feed;
        AddUnits(feed, 3000);
        { TextMeasureAhead ahead(feed); }
        {
            TDataControl failedRead;
            failedRead.MeasureTextsWhileAdding(60000);
            AddUnits(failedRead, 3000);
        }
        int known = 0;
        ForEachLine(feed, [&](const TItemStyle& line) {
            known += TextMeasureCache::Knows(MeasureFont(line), line.Text) ? 1 : 0;
        });
        QCOMPARE(known, 0);
    }
};

VELORIN_TEST_MAIN(TestTextMeasureAhead)
#include "test_text_measure_ahead.moc"
