# shellcheck shell=bash
# Sourced by the benchmark scripts: installs the project's Debian packages
# when missing (as root, or through sudo) and builds the named programs in a
# Release build in build-release/. Progress goes to standard error.
#
#   release_build TARGET...   sets $build to the build folder

as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "$(basename "$0"): '$*' needs root and sudo is not installed" >&2
        return 1
    fi
}

release_build() {
    local repo
    repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    # The build's packages; ensure-deps.sh is quick when they are all present.
    if [ "$(id -u)" -eq 0 ]; then
        "$repo/scripts/ensure-deps.sh" >&2
    elif ! "$repo/scripts/ensure-deps.sh" >&2 2>/dev/null; then
        as_root "$repo/scripts/ensure-deps.sh" >&2
    fi
    build="$repo/build-release"
    if [ ! -f "$build/build.ninja" ]; then
        local launcher=()
        if command -v ccache >/dev/null 2>&1; then
            launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        fi
        cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DVELORIN_BUILD_TESTS=OFF "${launcher[@]}" >&2
    fi
    if command -v ccache >/dev/null 2>&1; then
        export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    fi
    echo "$(basename "$0"): building (Release) in $build" >&2
    ninja -C "$build" -j 2 "$@" >&2
}
