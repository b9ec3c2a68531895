#!/usr/bin/env bash
# Times our chart build against Graphviz `dot -Tplain` on the same generated
# organisation: the organisation is written as a SQLite file of the demo's
# tables, bench_side_by_side times reading it plus building the chart (median
# of 5 runs after a warm-up) and writes the tree as a DOT digraph whose nodes
# have our boxes' sizes and texts, then dot lays that file out once.
#
# Usage: bench/side_by_side.sh [UNITS [SEED]]   (UNITS defaults to 10000)
#
# Installs the missing Debian packages (as root, or through sudo), builds the
# two programs in a Release build in build-release/ and prints one JSON object
# and one line for people on standard output; progress goes to standard error.
# Set SIDE_BY_SIDE_KEEP=1 to keep the temporary folder with the files.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

units=${1:-10000}
# The generator's own default seed for this size.
seed=${2:-$((20240601 + units))}
if ! [[ "$units" =~ ^[1-9][0-9]*$ ]] || ! [[ "$seed" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 [UNITS [SEED]]" >&2
    exit 2
fi
runs=5

# shellcheck source=bench/release-build.sh
. "$repo/bench/release-build.sh"
if ! command -v dot >/dev/null 2>&1; then
    echo "side_by_side: installing graphviz" >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        graphviz >&2
fi
release_build velorin-gen-org bench_side_by_side

tmp=$(mktemp -d "${TMPDIR:-/tmp}/velorin-side-by-side.XXXXXX")
if [ "${SIDE_BY_SIDE_KEEP:-0}" = 1 ]; then
    echo "side_by_side: files stay in $tmp" >&2
else
    trap 'rm -rf "$tmp"' EXIT
fi
db="$tmp/org.db"
dotfile="$tmp/org.dot"
plain="$tmp/org.plain"

"$build/bench/velorin-gen-org" "$units" "$db" --seed "$seed" >&2
echo "side_by_side: timing load + build ($runs runs after a warm-up)" >&2
ours=$("$build/bench/bench_side_by_side" "$db" "$dotfile" --runs "$runs")

# bench_side_by_side prints its object on one line with fixed key names.
field() {
    sed -n "s/.*\"$1\": \([0-9.]*\).*/\1/p" <<<"$ours"
}
ours_median=$(field load_build_seconds_median)
boxes=$(field boxes)
if [ -z "$ours_median" ] || [ -z "$boxes" ]; then
    echo "side_by_side: unexpected output of bench_side_by_side: $ours" >&2
    exit 1
fi

dot_version=$(dot -V 2>&1 | head -n 1)
echo "side_by_side: timing one run of dot -Tplain on $boxes nodes ($dot_version)" >&2
# dot measures the labels in the fonts the chart uses: the project's font
# configuration resolves their names to the same files.
start=$(date +%s.%N)
if FONTCONFIG_FILE="$repo/fonts/fonts.conf" dot -Tplain "$dotfile" -o "$plain" 2>"$tmp/dot.err"; then
    dot_status=0
else
    dot_status=$?
fi
end=$(date +%s.%N)
if [ "$dot_status" -ne 0 ]; then
    tail -n 20 "$tmp/dot.err" >&2
    echo "side_by_side: dot failed with exit status $dot_status" >&2
    exit 1
fi
# A laid-out graph: a "graph" line, one "node" line per node, "stop" at the end.
plain_nodes=$(grep -c '^node ' "$plain" || true)
if [ "$(head -n 1 "$plain" | cut -d' ' -f1)" != graph ] || [ "$(tail -n 1 "$plain")" != stop ] ||
    [ "$plain_nodes" -ne "$boxes" ]; then
    echo "side_by_side: dot's output has $plain_nodes node lines for $boxes nodes" >&2
    exit 1
fi

# Labels wider or taller than their fixed box are only reported by dot.
overflows=$(grep -c 'size too small for label' "$tmp/dot.err" || true)
other_messages=$(grep -v 'size too small for label' "$tmp/dot.err" || true)
if [ -n "$other_messages" ]; then
    printf '%s\n' "$other_messages" | head -n 20 >&2
fi

dot_seconds=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
ratio=$(awk -v d="$dot_seconds" -v o="$ours_median" 'BEGIN { printf "%.1f", d / o }')
ours_text=$(awk -v o="$ours_median" 'BEGIN { printf "%.3f", o }')
dot_version_json=${dot_version//\\/\\\\}
dot_version_json=${dot_version_json//\"/\\\"}

printf '{"units": %s, "seed": %s, "ours": %s, "dot": {"command": "dot -Tplain", "runs": 1, ' \
    "$units" "$seed" "$ours"
printf '"seconds": %s, "plain_node_lines": %s, "labels_too_large": %s, "version": "%s"}, ' \
    "$dot_seconds" "$plain_nodes" "$overflows" "$dot_version_json"
printf '"ratio_dot_over_ours": %s}\n' "$ratio"
printf '%s units: load + build %s s (median of %s runs), dot -Tplain %s s (1 run): dot takes %sx as long\n' \
    "$units" "$ours_text" "$runs" "$dot_seconds" "$ratio"
