#pragma once

#include <QString>

namespace velorin {

// Fixes the environment every test runs in before the application object is
// created: the offscreen platform, the project's fontconfig, a C locale and
// 96 logical pixels per inch, so pixel and text measurements are the same on
// every machine.
namespace testenv {

void prepare();

// Folder where tests leave pictures and files worth looking at after a run.
QString artifactDir();

} // namespace testenv

// Use in place of QTEST_MAIN: prepares the environment, then runs the tests.
#define VELORIN_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv) {                                                              \
        testenv::prepare();                                                                        \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

} // namespace velorin
