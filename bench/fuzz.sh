#!/usr/bin/env bash
# Builds the libFuzzer targets with the address and undefined-behaviour
# sanitizers (clang, in build-fuzz/) and runs each over its seed corpus in
# bench/fuzz_corpus/ for RUNS inputs (default 10,000). Exits non-zero when a
# target finds a crash, a sanitizer report, a leak of memory beyond the
# limit or a time-out; the input that did it is left in build-fuzz/findings/.
#
# Usage: bench/fuzz.sh [--build DIR] [--parallel] [--throughput] [RUNS] [TARGET...]
#                                        targets: fuzz_chart fuzz_loader
#        bench/fuzz.sh [--build DIR] [--parallel] [--throughput] --seconds S [TARGET...]
#                                        each target for S seconds (the short
#                                        pass test.sh runs)
#
# --build DIR runs the targets already built in DIR (a folder under the
# checkout configured with VELORIN_BUILD_FUZZ, as test.sh's sanitizer build
# is) instead of building them in build-fuzz/. --parallel runs the targets
# side by side, each on a core, and prints each one's output when it ends.
#
# --throughput is for long runs: libFuzzer schedules inputs without its
# entropic weighting, and the address sanitizer keeps no allocation stacks,
# a 16 MB quarantine of freed memory and no fill of new memory. Together
# these give one and a half to two times the inputs a second; a failure
# still stops the run, and its input, run again through the target without
# the option, gives the full report.
#
# New inputs the fuzzer finds go to build-fuzz/corpus/, never into the
# repository's seeds.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
throughput=false
parallel=false
prebuilt=""
while [ $# -gt 0 ]; do
    case "$1" in
    --throughput) throughput=true ;;
    --parallel) parallel=true ;;
    --build)
        prebuilt=$2
        shift
        ;;
    *) break ;;
    esac
    shift
done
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

if [ -n "$prebuilt" ]; then
    build="$repo/$prebuilt"
    for target in "${targets[@]}"; do
        [ -x "$build/bench/fuzz/$target" ] || {
            echo "fuzz: $build/bench/fuzz/$target is not built" >&2
            exit 1
        }
    done
else
    # shellcheck source=bench/fuzz-build.sh
    . "$repo/bench/fuzz-build.sh"
    fuzz_build build-fuzz "${targets[*]}" -DVELORIN_SANITIZE=ON
fi

# Qt and fontconfig keep caches for the life of the process: leaks are not
# looked for per input (nor does libFuzzer run an input again to look for
# them), and memory is bounded instead.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1"
schedule=()
if $throughput; then
    ASAN_OPTIONS+=":malloc_context_size=0:quarantine_size_mb=16:max_malloc_fill_size=0"
    schedule=(-entropic=0)
fi
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/findings"
fuzz_one() {
    local target=$1
    local seeds="$repo/bench/fuzz_corpus/${target#fuzz_}"
    local corpus="$build/corpus/${target#fuzz_}"
    mkdir -p "$corpus"
    echo "== $target: ${limit[*]}" >&2
    "$build/bench/fuzz/$target" "${limit[@]}" "${schedule[@]}" -detect_leaks=0 -rss_limit_mb=4096 -timeout=60 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" \
        "$corpus" "$seeds"
}
if $parallel; then
    pids=()
    for target in "${targets[@]}"; do
        fuzz_one "$target" >"$build/findings/$target.log" 2>&1 &
        pids+=($!)
    done
    failed=0
    for i in "${!targets[@]}"; do
        status=0
        wait "${pids[$i]}" || status=$?
        cat "$build/findings/${targets[$i]}.log" >&2
        if [ "$status" -ne 0 ]; then
            echo "== ${targets[$i]} failed with status $status" >&2
            failed=1
        fi
    done
    [ "$failed" -eq 0 ] || exit 1
else
    for target in "${targets[@]}"; do
        fuzz_one "$target"
    done
fi
echo "== fuzzing found nothing" >&2
