#!/usr/bin/env bash
# Builds the demo when needed and runs it. Arguments go to the demo. With no
# display (DISPLAY and WAYLAND_DISPLAY unset) the demo runs offscreen; given no
# arguments it then exports the chart as PDF, its layout and a screenshot of
# the main window into output/.
set -euo pipefail
repo=$(cd "$(dirname "$0")" && pwd)

"$repo/scripts/ensure-deps.sh"

if [ ! -f "$repo/build/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
fi
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
# ninja does nothing when the demo is up to date.
ninja -C "$repo/build" -j 2 velorin-demo >/dev/null

export FONTCONFIG_FILE="$repo/fonts/fonts.conf"
exported=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    if [ $# -eq 0 ]; then
        out="$repo/output"
        mkdir -p "$out"
        set -- --no-window --export-pdf "$out/velorin.pdf" --export-layout "$out/layout.json" \
            --screenshot "$out/main-window.png"
        exported=1
    fi
fi

if [ "$exported" -eq 0 ]; then
    exec "$repo/build/demo/velorin-demo" "$@"
fi
"$repo/build/demo/velorin-demo" "$@"
echo "No display: the chart went to $out/velorin.pdf, its layout to $out/layout.json" \
    "and a picture of the main window to $out/main-window.png."
