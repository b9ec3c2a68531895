#!/usr/bin/env bash
# Measures a generated organisation from its SQLite file to its PDF at
# 1,000, 10,000 and 100,000 units (or the sizes given) and prints one JSON
# object of medians per size: reading the file, BuildChart, SetZoom(50) +
# ArrangePages, repaints of a 1000 x 700 view at 100 % and 20 %, RenderPages,
# writing the PDF, its size, the peak memory above an empty chart window, and
# the search field's answer to each keystroke (and the index it makes first);
# then the loading, build and zoom of a chain 100,000 units deep (each unit
# the only child of the one before), or of the depths given with --chain.
# Then, for 10,000 and 100,000 units (or the sizes given), the load of the
# same organisation from its SQLite file, from CSV files and from a
# PostgreSQL server the script starts for the run (as root), side by side.
# Last, whole runs of the program as a user starts them on generated files
# of those sizes: velorin-demo --no-window --export-layout, then the same
# with --export-pdf, then a PDF of a wall for gluing (--overlap 5 --cut-marks
# --page-labels); the seconds and the peak resident size of each process,
# and per unit the peak above the same run on a 4-unit chart.
#
# Usage: bench/scale.sh [--runs K] [UNITS ...] [--chain DEPTH ...]
#
# Installs the missing Debian packages (as root, or through sudo) and builds
# the benchmark in a Release build in build-release/. Page sizes are those of
# the default printer, or the fixed no-printer page when there is none.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/release-build.sh
. "$repo/bench/release-build.sh"
# shellcheck source=bench/pg-server.sh
. "$repo/bench/pg-server.sh"
release_build bench_scale bench_sources velorin-demo velorin-gen-org
"$build/bench/bench_scale" "$@"

# The sources side by side: the sizes given (not the chain depths), else
# 10,000 and 100,000.
source_args=()
sizes=()
while [ $# -gt 0 ]; do
    case $1 in
    --chain) shift 2 ;;
    --runs) source_args+=("$1" "$2"); shift 2 ;;
    *) source_args+=("$1"); sizes+=("$1"); shift ;;
    esac
done
trap stop_pg_server EXIT
start_pg_server || true
"$build/bench/bench_sources" "${source_args[@]}"

# Whole runs: seconds and peak resident size (KiB) of one process, which
# must succeed.
measure_run() {
    local report
    report=$(mktemp)
    if ! /usr/bin/time -o "$report" -f '%e %M' "$build/demo/velorin-demo" --no-window "$@" \
        >/dev/null; then
        echo "scale.sh: velorin-demo --no-window $* failed" >&2
        rm -f "$report"
        exit 1
    fi
    tail -n 1 "$report"
    rm -f "$report"
}
runs_folder=$(mktemp -d)
trap 'stop_pg_server; rm -rf "$runs_folder"' EXIT
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)
"$build/bench/velorin-gen-org" 4 "$runs_folder/org-4.db" >/dev/null
figures=$(measure_run --database "$runs_folder/org-4.db" --export-layout "$runs_folder/base.json")
read -r _ base_layout_kib <<<"$figures"
figures=$(measure_run --database "$runs_folder/org-4.db" --export-layout "$runs_folder/base.json" \
    --export-pdf "$runs_folder/base.pdf")
read -r _ base_pdf_kib <<<"$figures"
for units in "${sizes[@]}"; do
    file="$runs_folder/org-$units.db"
    "$build/bench/velorin-gen-org" "$units" "$file" >/dev/null
    figures=$(measure_run --database "$file" --export-layout "$runs_folder/layout.json")
    read -r layout_s layout_kib <<<"$figures"
    figures=$(measure_run --database "$file" --export-layout "$runs_folder/layout.json" \
        --export-pdf "$runs_folder/chart.pdf")
    read -r pdf_s pdf_kib <<<"$figures"
    printf '{"units": %d, "whole_run": "velorin-demo --no-window", "export_layout_s": %s, ' \
        "$units" "$layout_s"
    printf '"export_layout_peak_kib": %d, "export_layout_bytes_per_unit_above_4": %d, ' \
        "$layout_kib" $(((layout_kib - base_layout_kib) * 1024 / units))
    printf '"with_pdf_s": %s, "with_pdf_peak_kib": %d, "with_pdf_bytes_per_unit_above_4": %d, ' \
        "$pdf_s" "$pdf_kib" $(((pdf_kib - base_pdf_kib) * 1024 / units))
    # A wall for gluing: strips of the neighbours and marks on every sheet.
    figures=$(measure_run --database "$file" --export-pdf "$runs_folder/chart.pdf" \
        --overlap 5 --cut-marks --page-labels)
    read -r wall_s wall_kib <<<"$figures"
    printf '"glued_wall_pdf_s": %s, "glued_wall_pdf_peak_kib": %d}\n' "$wall_s" "$wall_kib"
    rm -f "$file" "$runs_folder/layout.json" "$runs_folder/chart.pdf"
done
