#!/usr/bin/env bash
# Installs the component from BUILD_DIR into a temporary prefix, builds the
# example host in examples/embed against that prefix alone, runs it headless
# to a PDF and checks that the PDF has the pages the host rendered.
#   embed_example.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in include/velorin/chart/org_chart.h include/velorin/widgets/org_control.h \
    share/velorin/fonts.conf lib/cmake/Velorin/VelorinConfig.cmake \
    lib/cmake/Velorin/VelorinConfigVersion.cmake; do
    [[ -f "$work/prefix/$f" ]] || { echo "not installed: $f" >&2; exit 1; }
done
if grep -rn 'using namespace' "$work/prefix/include" >&2; then
    echo "an installed header opens a namespace for its includer" >&2
    exit 1
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$src/examples/embed" -B "$work/embed" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_PREFIX_PATH="$work/prefix" "${launcher[@]}" >/dev/null
cmake --build "$work/embed" -j 2 >/dev/null

# The host sets no font configuration: the library applies its own.
out=$(env -u FONTCONFIG_FILE QT_QPA_PLATFORM=offscreen \
    "$work/embed/velorin-embed" --pdf "$work/chart.pdf")
rendered=$(sed -n 's/^pages: //p' <<<"$out")
pages=$(pdfinfo "$work/chart.pdf" | sed -n 's/^Pages:[[:space:]]*//p')
echo "rendered $rendered page(s), the PDF has $pages"
[[ -n "$rendered" && "$rendered" -ge 1 && "$pages" == "$rendered" ]]
