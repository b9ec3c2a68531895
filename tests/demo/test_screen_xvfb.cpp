/*
 * Runs the demo as a separate process under a virtual X server, then compares the picture it saves
 * of its window with the layout dump it exports. The same window is also shown in this process,
 * only to learn where the chart's viewport lies, which gives the shift from layout coordinates to
 * picture pixels. The comparison goes both ways: boxes wholly in view must show the header colour
 * at a sampled point, and pixels of that colour must lie inside some box.
 */
#include "support/testenv.h"

#include "demo/sample_database.h"
#include "demo/velorin_demo_fm.h"
#include <velorin/widgets/org_control.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velorin;

// The demo on a real X server (Xvfb): its picture of the main window shows
// every box of its layout dump where the dump puts it, and no box pixels
// anywhere else.
class TestScreenXvfb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boxesOfTheLayoutAreWhereThePixelsAre() {
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        QVERIFY2(!xvfbRun.isEmpty(), "xvfb-run is missing; scripts/ensure-deps.sh installs it");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString database = dir.filePath(QStringLiteral("sample.db"));
        QVERIFY(SampleDatabase::Create(database, SampleDatabase::Sql()));
        const QString layout = dir.filePath(QStringLiteral("layout.json"));
        const QString picture = dir.filePath(QStringLiteral("window.png"));

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child must draw through the X server, whatever platform this test process itself was
        // told to use.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The option is appended, so those already in the variable stay in force.
        if (environment.contains(QStringLiteral("ASAN_OPTIONS"))) {
            // The X keyboard library that the xcb platform loads hands strndup
            // strings without a terminating zero, which the strict string
            // check reports; that check stays on for every other run.
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":strict_string_checks=0"));
        }
        process.setProcessEnvironment(environment);
        // With -a, xvfb-run picks a free display number, so runs side by side do not collide. The
        // 24-bit screen keeps colours exact, which the comparison by equality below needs.
        process.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"),
                                QStringLiteral("-screen 0 1280x1024x24"), testenv::demoExecutable(),
                                QStringLiteral("--no-window"), QStringLiteral("--database"),
                                database, QStringLiteral("--zoom"), QStringLiteral("40"),
                                QStringLiteral("--export-layout"), layout,
                                QStringLiteral("--screenshot"), picture});
        QVERIFY(process.waitForFinished(120000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(errors));
        // Exit status 0 does not tell which platform drew the window, so the error output is
        // searched as well.
        QVERIFY2(!errors.contains(QStringLiteral("offscreen")), qPrintable(errors));

        QFile dumpFile(layout);
        QVERIFY(dumpFile.open(QIODevice::ReadOnly));
        const QJsonObject dump = QJsonDocument::fromJson(dumpFile.readAll()).object();
        // In this format pixel() returns full alpha, as qRgb does, so the two can be compared with
        // ==.
        const QImage shot = QImage(picture).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!shot.isNull());
        // Saved before the comparisons, so the picture is there to look at when one of them fails.
        shot.save(testenv::artifactDir() + QStringLiteral("/demo-xvfb-window.png"));
        QCOMPARE(dump.value(QStringLiteral("zoomPercent")).toInt(), 40);

        // Where the chart's viewport lies in the window: the same widgets
        // laid out here give the place.
        TVelorinDemoFm fm(database, true);
        fm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fm));
        // The viewport's place is taken from this window and applied to the other one's picture,
        // which holds only if both have the same size.
        QCOMPARE(shot.size(), fm.size());
        QWidget* viewport = fm.OrgControl1->viewport();
        const QRect view(viewport->mapTo(&fm, QPoint(0, 0)), viewport->size());
        // Panel coordinates to window pixels, the control scrolled to (0, 0).
        const QPoint offset = view.topLeft() - QPoint(3000, 3000);

        const QRgb header = qRgb(30, 82, 174);
        std::vector<QRect> boxes;
        int checked = 0;
        for (const QJsonValue& value : dump.value(QStringLiteral("boxes")).toArray()) {
            const QJsonObject box = value.toObject();
            if (!box.value(QStringLiteral("visible")).toBool()) {
                continue;
            }
            // With the viewport at (10, 50), offset is (-2990, -2950), so a box at left 3020 and
            // top 3005 starts at pixel (30, 55).
            const QRect rect(box.value(QStringLiteral("left")).toInt() + offset.x(),
                             box.value(QStringLiteral("top")).toInt() + offset.y(),
                             box.value(QStringLiteral("width")).toInt(),
                             box.value(QStringLiteral("height")).toInt());
            // Stored before the view test: a box cut by the viewport's edge is not sampled, but
            // its visible part must still count as box in the stray search.
            boxes.push_back(rect);
            if (!view.contains(rect)) {
                continue;
            }
            ++checked;
            const QString code = box.value(QStringLiteral("code")).toString();
            // The coloured band along the top edge, inside the outline.
            const QPoint band(rect.center().x(), rect.top() + 1);
            // For a box with top 55 this samples row 56, and the check after it samples row 54,
            // one row above the box.
            QVERIFY2(shot.pixel(band) == header,
                     qPrintable(QStringLiteral("box %1 at (%2, %3): band pixel %4")
                                    .arg(code)
                                    .arg(rect.left())
                                    .arg(rect.top())
                                    .arg(QColor(shot.pixel(band)).name())));
            // Nothing of the band just above the box.
            QVERIFY2(shot.pixel(band - QPoint(0, 2)) != header, qPrintable(code));
        }
        // Without a minimum, a dump with no box in view would pass the loop unchecked.
        QVERIFY2(checked >= 10, qPrintable(QString::number(checked)));

        // And no band pixel lies outside every box.
        int stray = 0;
        QPoint firstStray;
        // QRect's bottom() and right() are the last row and column inside it, hence <= in both
        // loops.
        for (int y = view.top(); y <= view.bottom(); ++y) {
            for (int x = view.left(); x <= view.right(); ++x) {
                if (shot.pixel(x, y) != header) {
                    continue;
                }
                const bool inside = std::any_of(boxes.begin(), boxes.end(),
                                                [&](const QRect& r) { return r.contains(x, y); });
                // stray grows only when the pixel is outside, because && stops early. It is 0 just
                // once, so firstStray keeps the first position.
                if (!inside && stray++ == 0) {
                    firstStray = QPoint(x, y);
                }
            }
        }
        QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1 band pixels outside the boxes, first at "
                                                       "(%2, %3)")
                                            .arg(stray)
                                            .arg(firstStray.x())
                                            .arg(firstStray.y())));
    }
};

VELORIN_TEST_MAIN(TestScreenXvfb)
#include "test_screen_xvfb.moc"
