#pragma once

namespace velorin {

class TOrgLineGroup;

// Widens the bar of a group's main connector ("MID_LINE"), where it falls
// short, to meet the line of every drop hanging from it and every vertical
// ending on it: after routing, where a dog-leg ends beside a single child's
// drop, and after a zoom, which scales the bar's ends but keeps a drop's
// width. A group without drops is left alone. Panel pixels.
void WidenBarToItsVerticals(TOrgLineGroup& group);

} // namespace velorin
