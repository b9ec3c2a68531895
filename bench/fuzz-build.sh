# shellcheck shell=bash
# Sourced by the fuzzing scripts: installs the project's Debian packages when
# missing and builds fuzz targets with clang in a RelWithDebInfo build of
# their own. Progress goes to standard error.
#
#   fuzz_build DIR "TARGET ..." [CMAKE_OPTION ...]
#       configures DIR (a folder under the checkout) with the options given
#       the first time, then builds the targets in it; sets $build to DIR.

fuzz_build() {
    local repo
    repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    local dir=$1
    local targets=$2
    shift 2
    "$repo/scripts/ensure-deps.sh" >&2
    build="$repo/$dir"
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    fi
    if [ ! -f "$build/build.ninja" ]; then
        # Warnings are kept at zero by the gcc builds; clang's own extra ones
        # must not keep the fuzzers from running.
        cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER=clang++ -DVELORIN_BUILD_FUZZ=ON -DVELORIN_BUILD_TESTS=OFF \
            -DVELORIN_BUILD_BENCH=OFF -DVELORIN_WERROR=OFF "$@" "${launcher[@]}" >&2
    fi
    # shellcheck disable=SC2086 # the targets are words
    ninja -C "$build" -j 2 $targets >&2
}
