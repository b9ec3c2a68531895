#include "support/testenv.h"

#include <QDir>
#include <QLocale>

#include <clocale>
#include <cstdlib>

namespace velorin {

namespace testenv {

void prepare() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("FONTCONFIG_FILE", VELORIN_FONTCONFIG, 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("QT_FONT_DPI", "96", 1);
    ::setenv("QT_SCALE_FACTOR", "1", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QString artifactDir() {
    const QString dir = QStringLiteral(VELORIN_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    return dir;
}

} // namespace testenv

} // namespace velorin
