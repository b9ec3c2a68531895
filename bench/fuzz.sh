#!/usr/bin/env bash
# Builds the libFuzzer targets with the address and undefined-behaviour
# sanitizers (clang, in build-fuzz/) and runs each over its seed corpus in
# bench/fuzz_corpus/ for RUNS inputs (default 10,000). Exits non-zero when a
# target finds a crash, a sanitizer report, a leak of memory beyond the
# limit or a time-out; the input that did it is left in build-fuzz/findings/.
#
# Usage: bench/fuzz.sh [RUNS] [TARGET...]     targets: fuzz_chart fuzz_loader
#        bench/fuzz.sh --seconds S [TARGET...]  each target for S seconds (the
#                                               short pass test.sh runs)
#
# New inputs the fuzzer finds go to build-fuzz/corpus/, never into the
# repository's seeds.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
limit=(-runs=10000)
if [ "${1:-}" = "--seconds" ]; then
    limit=(-max_total_time="$2")
    shift 2
elif [ $# -gt 0 ]; then
    limit=(-runs="$1")
    shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_chart fuzz_loader)

# shellcheck source=bench/fuzz-build.sh
. "$repo/bench/fuzz-build.sh"
fuzz_build build-fuzz "${targets[*]}" -DVELORIN_SANITIZE=ON

# Qt and fontconfig keep caches for the life of the process: leaks are not
# looked for per input, and memory is bounded instead.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
    seeds="$repo/bench/fuzz_corpus/${target#fuzz_}"
    corpus="$build/corpus/${target#fuzz_}"
    mkdir -p "$corpus"
    echo "== $target: ${limit[*]}" >&2
    "$build/bench/fuzz/$target" "${limit[@]}" -rss_limit_mb=4096 -timeout=60 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$corpus" "$seeds"
done
echo "== fuzzing found nothing" >&2
