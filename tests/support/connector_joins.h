#pragma once

#include <QByteArray>
#include <QStringList>

// Checks a layout dump (LayoutDumpJson) for connector groups that fall apart.
//
// Every visible segment is taken as the pixels it shows on screen (a
// horizontal segment as the row its line is drawn on, a vertical one as its
// line's column; one of negative extent as its mirror, one of no extent not at all), every
// box as its rectangle. Two segments are joined where they overlap or share
// an edge (corners that only meet diagonally do not count); a segment meets a
// box where it touches the box's edge or corner. A group holds when
// the pixels of its segments form one piece that meets the bottom edge of
// its parent (the member highest up), the top edge of every other member and
// the left edge of every side box of the parent.
//
// A side connector that a group lays for one of its children (the same
// segments the child's own group lays for it) is checked in the child's own
// group; here it only has to be found there, segment for segment.
//
// Groups whose member codes are not unique among the boxes cannot be told
// apart by the dump, and groups whose children do not stand below their
// parent (codes with blanks, which the build cannot look up, make them) have
// no connector to check; both are left out. Returns one line per fault; empty when
// every group holds.
namespace velorin::connector_joins {

QStringList Faults(const QByteArray& layoutDump);

} // namespace velorin::connector_joins
