#!/usr/bin/env bash
# Builds everything and runs every test twice: in the debug build (build/)
# and in the address/undefined-behaviour sanitizer build (build-asan/).
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")"
repo=$(pwd)

scripts/ensure-deps.sh

jobs=2
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Lets ccache cache the sources built with precompiled headers.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    # Paths relative to the checkout, so that another clone of the same
    # sources reuses what this one compiled.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo}"
    export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi

build_and_test() {
    local dir=$1
    shift
    echo "== configure $dir"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELORIN_WERROR=ON "${launcher[@]}" "$@"
    echo "== build $dir"
    ninja -C "$dir" -j "$jobs"
    echo "== test $dir"
    (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs")
}

build_and_test build -DVELORIN_SANITIZE=OFF -DVELORIN_BUILD_BENCH=ON

# Any sanitizer report fails the test that caused it. Leaks inside the
# system's libraries (fontconfig, Qt's platform plugins) are suppressed by
# name in tests/lsan.supp; leaks of our own code are never suppressed.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=23:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=24"
export LSAN_OPTIONS="suppressions=$repo/tests/lsan.supp:print_suppressions=0"
build_and_test build-asan -DVELORIN_SANITIZE=ON -DVELORIN_BUILD_BENCH=OFF

# A short fuzzing pass over the seeds and what the fuzzers find from them
# in a few seconds (clang, sanitizers, its own build in build-fuzz/).
echo "== fuzz"
bench/fuzz.sh --seconds 15

echo "== all tests passed"
