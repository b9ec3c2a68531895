#!/usr/bin/env bash
# How much of the code the fuzz corpus reaches. Builds the fuzz targets with
# clang's source-based coverage and without the sanitizers (in
# build-fuzz-cov/), runs every input of each target's corpus once and prints
# the lines, functions and branches reached in each source file, then one
# line per stage a run goes through: build, zoom, page arrangement, page
# rendering, loading.
#
# Usage: bench/fuzz-coverage.sh [--grown]
#   By default the corpus is the repository's seeds (bench/fuzz_corpus/).
#   --grown adds what bench/fuzz.sh found from them (build-fuzz/corpus/).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
grown=0
[ "${1:-}" = "--grown" ] && grown=1

# shellcheck source=bench/fuzz-build.sh
. "$repo/bench/fuzz-build.sh"
fuzz_build build-fuzz-cov "fuzz_chart fuzz_loader" -DVELORIN_SANITIZE=OFF -DVELORIN_COVERAGE=ON

profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"
objects=()
for target in fuzz_chart fuzz_loader; do
    dirs=("$repo/bench/fuzz_corpus/${target#fuzz_}")
    grown_dir="$repo/build-fuzz/corpus/${target#fuzz_}"
    if [ "$grown" = 1 ] && [ -d "$grown_dir" ]; then
        dirs+=("$grown_dir")
    fi
    count=$(find "${dirs[@]}" -type f | wc -l)
    echo "== $target: $count inputs" >&2
    # -runs=0 runs each input of the corpus once and stops.
    LLVM_PROFILE_FILE="$profiles/$target.profraw" \
        "$build/bench/fuzz/$target" -runs=0 -rss_limit_mb=4096 -timeout=60 \
        -max_len=65536 "${dirs[@]}" >/dev/null 2>&1
    # The first binary is named as such, the others through -object.
    [ ${#objects[@]} -eq 0 ] && objects=("$build/bench/fuzz/$target") ||
        objects+=(-object "$build/bench/fuzz/$target")
done
llvm-profdata merge -sparse "$profiles"/*.profraw -o "$profiles/all.profdata"

# The chart layer, the platform layer beneath it and the demo's loader.
sources=("$repo"/chart/*.cpp "$repo"/platform/*.cpp "$repo"/demo/org_loader.cpp \
    "$repo"/demo/feed_reader.cpp "$repo"/demo/row_checks.cpp "$repo"/demo/db_table.cpp)
report=$(llvm-cov report -instr-profile="$profiles/all.profdata" "${objects[@]}" \
    "${sources[@]}")
echo "$report" | sed "s|$repo/||"

# One line per stage: the files that do its work, lines reached of all lines.
stage() {
    local name=$1
    shift
    echo "$report" | awk -v name="$name" -v files="$*" '
        BEGIN { n = split(files, f, " "); for (i = 1; i <= n; ++i) want[f[i]] = 1 }
        { file = $1; sub(".*/", "", file) }
        file in want { lines += $8; missed += $9 }
        END { printf "%-18s lines %6d reached %6d (%.1f%%)\n", name, lines, lines - missed,
              lines ? 100 * (lines - missed) / lines : 0 }'
}
echo
echo "== by stage"
stage build chart_build.cpp row_placement.cpp side_column.cpp side_column_layout.cpp \
    org_line_group.cpp org_line.cpp org_list.cpp org_record.cpp level_bounds.cpp code_ranks.cpp
stage zoom zoom.cpp rounding.cpp
stage "page arrangement" page_arrangement.cpp page_control.cpp
stage "page rendering" page_rendering.cpp box_paint_cache.cpp org_base.cpp org_label.cpp \
    display_list.cpp canvas.cpp element_layer.cpp
stage loading org_loader.cpp feed_reader.cpp row_checks.cpp db_table.cpp
