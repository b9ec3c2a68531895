#pragma once

// Where the project's font configuration lies: the installed copy and the
// source tree's. The build writes both paths into a source file of its own,
// so that no compile line names the checkout's folders and a second checkout
// compiles the same objects. Not installed: hosts have the startup function
// in font_value.cpp apply the configuration for them.
namespace velorin {

const char* ProjectFontConfigInstalled();
const char* ProjectFontConfigInSourceTree();

} // namespace velorin
