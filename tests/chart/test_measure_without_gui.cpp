#include "support/testenv.h"
#include <velorin/chart/data_control.h>
#include <velorin/chart/text_measure_ahead.h>

#include <QCoreApplication>
#include <QTest>

using namespace velorin;

// A program without a graphical application (one that only loads feeds, a
// benchmark of the data sources for one) has no fonts to measure in.
class TestMeasureWithoutGui : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFeedReadWithoutFontsIsNotMeasured() {
        TDataControl feed;
        feed.MeasureTextsWhileAdding(60000);
        QVERIFY(!feed.TakeTextMeasuring());
        QVERIFY(!TextMeasureAhead::Pays(60000));
    }
};

VELORIN_TEST_MAIN_IN(TestMeasureWithoutGui, testenv::Application::Core)

#include "test_measure_without_gui.moc"
