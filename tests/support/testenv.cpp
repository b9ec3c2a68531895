/*
 * Holds the list of test classes linked into one program and runs the one named on the command
 * line. The classes enter the list through registerTest while static objects are initialised,
 * before main. runRegisteredTest then finds the name, prepares the environment, creates the
 * application object and last the test object; the environment has to come first because Qt reads
 * it when the application is created.
 */
#include "support/testenv.h"

#include "support/build_paths.h"
#include <velorin/platform/font_config_paths.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTest>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace velorin {

namespace testenv {

// The platform is set without overwriting, so a caller can choose another one; the other variables
// are forced.
void prepare() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("FONTCONFIG_FILE", ProjectFontConfigInSourceTree(), 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("QT_FONT_DPI", "96", 1);
    ::setenv("QT_SCALE_FACTOR", "1", 1);
    // Setting the variable does not change the locale of a running process; this call does.
    std::setlocale(LC_ALL, "C.UTF-8");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

QString artifactDir() {
    const QString dir = QString::fromUtf8(build::outputDir());
    QDir().mkpath(dir);
    return dir;
}

QString sourceDir() {
    return QString::fromUtf8(build::sourceDir());
}

QString dataDir() {
    return QString::fromUtf8(build::dataDir());
}

QString demoExecutable() {
    return QString::fromUtf8(build::demoExecutable());
}

namespace {

struct RegisteredTest {
    QByteArray name;
    QByteArray sourceFile;
    Application application;
    TestFactory make;
};

// A static inside the function is created on first use, so registrations from other source files
// find it whatever order they are initialised in.
std::vector<RegisteredTest>& registeredTests() {
    static std::vector<RegisteredTest> tests;
    return tests;
}

// "chart_test_zoom" for ".../tests/chart/test_zoom.cpp": the name each test
// program had when every test class was a program of its own.
QByteArray testName(const char* sourceFile) {
    const QFileInfo file(QString::fromUtf8(sourceFile));
    return (file.dir().dirName() + QLatin1Char('_') + file.completeBaseName()).toUtf8();
}

int listTests(const char* program, const char* unknown) {
    if (unknown) {
        std::fprintf(stderr, "%s: no test named %s\n", program, unknown);
    }
    std::fprintf(stderr, "usage: %s NAME [QtTest arguments]; the names:\n", program);
    for (const RegisteredTest& test : registeredTests()) {
        std::fprintf(stderr, "  %s\n", test.name.constData());
    }
    return 2;
}

} // namespace

// The result is there so that a constant can be initialised with the call, which makes it run
// before main.
bool registerTest(const char* sourceFile, Application application, TestFactory make) {
    registeredTests().push_back({testName(sourceFile), sourceFile, application, make});
    return true;
}

int runRegisteredTest(int argc, char** argv) {
    if (argc < 2) {
        return listTests(argv[0], nullptr);
    }
    const RegisteredTest* chosen = nullptr;
    for (const RegisteredTest& test : registeredTests()) {
        if (test.name == argv[1]) {
            chosen = &test;
        }
    }
    if (!chosen) {
        return listTests(argv[0], argv[1]);
    }

    // The test runs as the program of its own name, so that what Qt derives
    // from the program's name (the application name, settings and data
    // folders) stays apart from every other test's.
    QByteArray programName = chosen->name;
    // "PROGRAM chart_test_zoom -v2" becomes "chart_test_zoom -v2" with a count of 2; the closing
    // null is added after counting.
    std::vector<char*> arguments{programName.data()};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    prepare();
    // Qt keeps references to the count and the arguments and may remove those it handles, so both
    // outlive the application and the test receives what is left.
    std::unique_ptr<QCoreApplication> app;
    if (chosen->application == Application::Widgets) {
        app = std::make_unique<QApplication>(count, arguments.data());
    } else {
        app = std::make_unique<QCoreApplication>(count, arguments.data());
    }
    // Declared after the application, so the test object is destroyed while the application still
    // exists.
    const std::unique_ptr<QObject> test = chosen->make();
    QTest::setMainSourcePath(chosen->sourceFile.constData());
    return QTest::qExec(test.get(), count, arguments.data());
}

} // namespace testenv

} // namespace velorin
