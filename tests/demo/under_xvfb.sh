#!/usr/bin/env bash
# Runs a test program on a real X server (Xvfb) instead of the offscreen
# platform: key and mouse events then take the way a desktop's do.
set -euo pipefail
if [[ -n "${ASAN_OPTIONS:-}" ]]; then
    # The X keyboard library that the xcb platform loads hands strndup
    # strings without a terminating zero, which the strict string check
    # reports; that check stays on for every other run.
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
