#!/usr/bin/env bash
# Makes the pictures of the README with the program itself: the main window,
# the print preview and the first page of the exported PDF, all from the
# sample organisation, into docs/. Needs a printer for the preview (the test
# setup's PDF queue will do: scripts/cups-queue.sh).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
demo="$repo/build/demo/velorin-demo"
docs="$repo/docs"

ninja -C "$repo/build" -j 2 velorin-demo >/dev/null
mkdir -p "$docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export FONTCONFIG_FILE="$repo/fonts/fonts.conf"
# The window's status bar names the database as it was given: a copy of the
# sample under its plain name, opened from its own folder.
sqlite3 "$work/velorin-sample.db" <"$repo/demo/sample.sql"
# At 40 % most of the sample fits the window, and the chart two pages. The
# window shows a search and its match selected (on screen only: the PDF and
# the preview show no selection); the matches printed are not needed here.
(cd "$work" && "$demo" --no-window --database velorin-sample.db --zoom 40 \
    --find "Platform Engineering" \
    --screenshot "$docs/main-window.png" --export-pdf "$work/chart.pdf" \
    --preview-screenshot "$docs/preview.png" >/dev/null)
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/chart.pdf" "$docs/chart-page"
echo "Wrote $docs/main-window.png, $docs/preview.png and $docs/chart-page.png."
