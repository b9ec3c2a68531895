#!/usr/bin/env bash
# Builds everything and runs every test. Exits non-zero on the first failure.
#
#   build-asan/  clang, with the address and undefined-behaviour sanitizers
#                and libFuzzer's coverage: the libraries, the demo, every test,
#                benchmark and fuzz target. Runs every test, and every
#                benchmark once on a tiny input.
#   build/       gcc, plain: the libraries a host installs, with warnings as
#                errors. Runs the test that installs them and builds the
#                example hosts against them.
#   fuzzing      each fuzz target of build-asan/ replays its seeds and fuzzes
#                for 15 seconds, both at once.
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
    # sources reuses what this one compiled: no compile line names the
    # checkout's folders (the build writes them into generated sources).
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$repo}"
    export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
fi

phase() {
    echo "== $* ($(date +%T))"
}

configure() {
    local dir=$1
    shift
    phase "configure $dir"
    cmake -S . -B "$dir" -G Ninja -DVELORIN_WERROR=ON "${launcher[@]}" "$@" >/dev/null
}

# Line tables are all a sanitizer report needs, and they keep the objects
# small; under the sanitizers the tests run in two thirds of the time at -O1
# that they take at -O0.
# No precompiled headers: clang's name the checkout's folders, so no object
# compiled with one would serve a second checkout from the compiler cache.
configure build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" \
    -DCMAKE_CXX_COMPILER=clang++ -DVELORIN_SANITIZE=ON -DVELORIN_BUILD_FUZZ=ON \
    -DVELORIN_BUILD_BENCH=ON -DVELORIN_BUILD_TESTS=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
phase "build build-asan"
ninja -C build-asan -j "$jobs"

# Any sanitizer report fails the test that caused it. Leaks inside the
# system's libraries (fontconfig, Qt's platform plugins) are suppressed by
# name in tests/lsan.supp; leaks of our own code are never suppressed.
phase "test build-asan"
(
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=23:detect_stack_use_after_return=1:check_initialization_order=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:exitcode=24"
    export LSAN_OPTIONS="suppressions=$repo/tests/lsan.supp:print_suppressions=0"
    cd build-asan && ctest --output-on-failure --no-tests=error -j "$jobs"
)

configure build -DCMAKE_BUILD_TYPE=Debug -DVELORIN_SANITIZE=OFF -DVELORIN_BUILD_BENCH=OFF \
    -DVELORIN_BUILD_TESTS=ON
phase "build build (the installed libraries)"
ninja -C build -j "$jobs" velorin_widgets
phase "test build"
(cd build && ctest --output-on-failure --no-tests=error -R '^install_embed_example$')

# A short fuzzing pass over the seeds and what the fuzzers find from them
# in a few seconds.
phase "fuzz"
bench/fuzz.sh --build build-asan --parallel --seconds 15

phase "all tests passed"
