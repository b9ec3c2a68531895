#pragma once

// Where this build keeps the files the tests use. The build writes them into
// a source file of its own, so that no test's compile line names the
// checkout's folders and a second checkout compiles the same objects.
namespace velorin::testenv::build {

const char* sourceDir();
const char* dataDir();
const char* outputDir();
const char* demoExecutable();

} // namespace velorin::testenv::build
