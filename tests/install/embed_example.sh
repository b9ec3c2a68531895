#!/usr/bin/env bash
# Installs the component from BUILD_DIR into a temporary prefix, builds the
# example hosts in examples/embed and examples/item_model against that prefix
# alone, runs them headless to a PDF and checks that each PDF has the pages
# the host rendered.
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

# Every installed header compiles on its own terms in a host that keeps Qt's
# keywords (signals, slots, emit) and has its own global Canvas and Element.
mkdir -p "$work/headers"
{
    echo '#include <QObject>'
    echo 'struct Canvas {}; struct Element {}; constexpr int clBlack = 0;'
    (cd "$work/prefix/include" && find velorin -name '*.h' | sort | sed 's/.*/#include <&>/')
    echo 'int main() { return 0; }'
} >"$work/headers/all_headers.cpp"
cat >"$work/headers/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(VelorinHeaders LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Velorin REQUIRED)
add_executable(all_headers all_headers.cpp)
target_link_libraries(all_headers PRIVATE Velorin::Widgets)
CMAKE

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$src/examples/embed" -B "$work/embed" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_PREFIX_PATH="$work/prefix" "${launcher[@]}" >/dev/null
cmake --build "$work/embed" -j 2 >/dev/null
cmake -S "$src/examples/item_model" -B "$work/item_model" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_PREFIX_PATH="$work/prefix" "${launcher[@]}" >/dev/null
cmake --build "$work/item_model" -j 2 >/dev/null
cmake -S "$work/headers" -B "$work/headers/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
    "${launcher[@]}" >/dev/null
cmake --build "$work/headers/build" >/dev/null

# The host sets no font configuration: the library applies its own.
out=$(env -u FONTCONFIG_FILE QT_QPA_PLATFORM=offscreen \
    "$work/embed/velorin-embed" --pdf "$work/chart.pdf")
rendered=$(sed -n 's/^pages: //p' <<<"$out")
pages=$(pdfinfo "$work/chart.pdf" | sed -n 's/^Pages:[[:space:]]*//p')
echo "rendered $rendered page(s), the PDF has $pages"
[[ -n "$rendered" && "$rendered" -ge 1 && "$pages" == "$rendered" ]]

# The item-model host adds three rows in one batch: one build at the start,
# one for the batch, and the pages show the rebuilt chart.
out=$(env -u FONTCONFIG_FILE QT_QPA_PLATFORM=offscreen \
    "$work/item_model/velorin-item-model" --pdf "$work/model.pdf")
echo "$out"
grep -qx 'units: 9' <<<"$out" && grep -qx 'builds: 2' <<<"$out"
rendered=$(sed -n 's/^pages: //p' <<<"$out")
pages=$(pdfinfo "$work/model.pdf" | sed -n 's/^Pages:[[:space:]]*//p')
[[ -n "$rendered" && "$rendered" -ge 1 && "$pages" == "$rendered" ]]
