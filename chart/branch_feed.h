#pragma once

#include <QString>

namespace velorin {

class TDataControl;

// Copies into `to` the unit of `code` and every unit under it (found by
// parent codes, exactly as the build joins them), in the order of `from`,
// with that unit as the root: its parent code is dropped and the levels are
// counted again from 1 at it. The free labels stay behind: they belong to
// the whole chart. False, with `to` left as it was, when `from` has no unit
// of that code.
bool CopyBranch(const TDataControl& from, const QString& code, TDataControl& to);

} // namespace velorin
