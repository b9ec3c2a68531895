#!/usr/bin/env bash
# Checks that includes run one way through the layers:
# platform -> chart -> print -> widgets. A file of one layer may include
# headers of its own layer and of the layers below it, never of one above,
# and never by a relative path that climbs out of its folder.
# Usage: check-layers.sh [SOURCE_ROOT]   (default: the repository)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
layers=(platform chart print widgets)
status=0
velorin_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]velorin/([a-z_]+)/'
relative_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]\.\./'
for i in "${!layers[@]}"; do
    layer=${layers[$i]}
    [[ -d "$root/$layer" ]] || continue
    above=" ${layers[*]:$((i + 1))} "
    # file:line:text of every include line of the layer's sources
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        text=${rest#*:}
        if [[ "$text" =~ $velorin_include ]] && [[ "$above" == *" ${BASH_REMATCH[1]} "* ]]; then
            echo "${file#"$root"/}:$line: $layer includes ${BASH_REMATCH[1]}: $text" >&2
            status=1
        elif [[ "$text" =~ $relative_include ]]; then
            echo "${file#"$root"/}:$line: relative include out of $layer: $text" >&2
            status=1
        fi
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' \
        "$root/$layer" || true)
done
exit $status
