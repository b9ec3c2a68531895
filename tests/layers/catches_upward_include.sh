#!/usr/bin/env bash
# The layer check must fail on a tree where a lower layer includes a higher
# one, and pass on the same tree without that include.
#   catches_upward_include.sh CHECK_SCRIPT
set -euo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform" "$tree/chart" "$tree/print" "$tree/widgets"
printf '#include <velorin/platform/canvas.h>\n' >"$tree/chart/model.cpp"
printf '#include <velorin/chart/org_chart.h>\n' >"$tree/widgets/view.cpp"
"$check" "$tree" || { echo "the check fails on a tree that is in order" >&2; exit 1; }
for upward in 'chart/model.cpp:#include <velorin/print/preview_printer.h>' \
    'platform/canvas.h:#include "velorin/widgets/org_control.h"' \
    'print/printing.cpp:#include "../widgets/org_control.h"'; do
    file=${upward%%:*}
    printf '%s\n' "${upward#*:}" >>"$tree/$file"
    if "$check" "$tree" 2>/dev/null; then
        echo "the check passes $file with: ${upward#*:}" >&2
        exit 1
    fi
    rm "$tree/$file"
    touch "$tree/$file"
done
echo "every upward include was caught"
