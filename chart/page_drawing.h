#pragma once

#include <velorin/platform/canvas.h>

namespace velorin {

// Where page rendering draws an element: the canvas of the whole page grid
// (printer pixels, origin at the first page's top-left corner), the scales
// from screen to printer pixels, and the panel coordinates of the grid's
// origin, which every element's position is taken from.
struct PageDrawing {
    Canvas& canvas;
    double scaleX = 1.0;
    double scaleY = 1.0;
    int panelOffsetX = 0;
    int panelOffsetY = 0;
};

} // namespace velorin
