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
release_build bench_scale bench_sources
"$build/bench/bench_scale" "$@"

# The sources side by side: the sizes given (not the chain depths), else
# 10,000 and 100,000.
source_args=()
while [ $# -gt 0 ]; do
    case $1 in
    --chain) shift 2 ;;
    --runs) source_args+=("$1" "$2"); shift 2 ;;
    *) source_args+=("$1"); shift ;;
    esac
done
trap stop_pg_server EXIT
start_pg_server || true
"$build/bench/bench_sources" "${source_args[@]}"
