#include "support/connector_joins.h"
#include "support/testenv.h"

#include "demo/sample_database.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/chart/layout_dump.h>
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

// The sample organisation in the demo window, chosen as a user chooses: every
// level limit of the level chooser, every zoom of the zoom chooser. Every
// connector group stays one joined drawing from the parent to its children
// and side boxes.
class TestSampleConnectors : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString sample_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sample_ = dir_.filePath(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(sample_, SampleDatabase::Sql()));
    }

    void everyLevelLimitAndZoom() {
        TVelorinDemoFm fm(sample_, true);
        fm.FormShow();
        QStringList faults;
        for (int level = 0; level < fm.ComboBox2->count(); ++level) {
            fm.ComboBox2->setCurrentIndex(level);
            fm.ComboBox2Change();
            for (int zoom = 0; zoom < fm.ZomComboBox->count(); ++zoom) {
                fm.ZomComboBox->setCurrentIndex(zoom);
                fm.ZomComboBoxChange();
                const QByteArray dump = LayoutDumpJson(fm.OrgControl1->Chart());
                for (const QString& f : connector_joins::Faults(dump)) {
                    faults << QStringLiteral("%1, %2: %3")
                                  .arg(fm.ComboBox2->currentText(), fm.ZomComboBox->currentText(),
                                       f);
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join(QLatin1Char('\n'))));
    }
};

VELORIN_TEST_MAIN(TestSampleConnectors)
#include "test_sample_connectors.moc"
