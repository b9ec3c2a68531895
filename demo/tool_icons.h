#pragma once

#include <QIcon>

namespace velorin {

// The 16 x 16 pictures of the tool bar's print and print-preview buttons,
// drawn by the program so that no image files are needed.
class ToolIcons {
public:
    static QIcon Printer();
    static QIcon PrintPreview();
};

} // namespace velorin
