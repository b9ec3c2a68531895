#pragma once

namespace velorin {

class TOrgChart;

// Places the side column of every registered box that has side boxes, in
// registry order, with the result MakeRoomForColumn followed by
// PlaceSideColumn gives box by box, but without going over the whole chart
// for every column. Each column moves everything below its top down by one
// distance, which keeps boxes and segments in the order of their tops; so
// the tops are kept sorted once, each move is recorded against that order
// in logarithmic time, and the elements receive their final tops at the
// end. Panel pixels.
class SideColumnLayout {
public:
    explicit SideColumnLayout(TOrgChart& chart) : chart_(chart) {}

    // Places every column. False when the chart holds something this way
    // of placing does not cover (a box of negative height, an element listed
    // twice); then nothing has changed and the caller places the columns
    // box by box.
    bool Run();

private:
    TOrgChart& chart_;
};

} // namespace velorin
