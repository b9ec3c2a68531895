#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace velorin {

// Fixes the environment every test runs in before the application object is
// created: the offscreen platform, the project's fontconfig, a C locale and
// 96 logical pixels per inch, so pixel and text measurements are the same on
// every machine.
namespace testenv {

void prepare();

// Folder where tests leave pictures and files worth looking at after a run.
QString artifactDir();

// The project's source tree, the tests' data folder and the demo program of
// this build.
QString sourceDir();
QString dataDir();
QString demoExecutable();

// The application object a test class runs under.
enum class Application { Widgets, Core };

using TestFactory = std::unique_ptr<QObject> (*)();

// Adds a test class to its program's list under the name "AREA_FILE" (as
// "chart_test_zoom" for tests/chart/test_zoom.cpp), taken from the source
// file's path. The tests of one area share one program; each run of it runs
// the one test class its first argument names.
bool registerTest(const char* sourceFile, Application application, TestFactory make);

// The shared main: PROGRAM NAME [QtTest arguments]. Without a known name it
// lists the names and fails.
int runRegisteredTest(int argc, char** argv);

} // namespace testenv

// Registers TestClass in place of a main of its own; see registerTest.
#define VELORIN_TEST_MAIN(TestClass)                                                               \
    VELORIN_TEST_MAIN_IN(TestClass, ::velorin::testenv::Application::Widgets)

#define VELORIN_TEST_MAIN_IN(TestClass, application)                                               \
    namespace {                                                                                    \
    [[maybe_unused]] const bool velorinTestRegistered =                                            \
        ::velorin::testenv::registerTest(__FILE__, application, []() -> std::unique_ptr<QObject> { \
            return std::make_unique<TestClass>();                                                  \
        });                                                                                        \
    }

} // namespace velorin
