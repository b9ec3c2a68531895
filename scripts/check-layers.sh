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
for i in "${!layers[@]}"; do
    layer=${layers[$i]}
    [[ -d "$root/$layer" ]] || continue
    above=("${layers[@]:$((i + 1))}")
    while IFS= read -r -d '' file; do
        while IFS= read -r hit; do
            line=${hit%%:*}
            text=${hit#*:}
            target=$(sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]velorin/([a-z]+)/.*@\1@p' <<<"$text")
            for higher in "${above[@]}"; do
                if [[ "$target" == "$higher" ]]; then
                    echo "${file#"$root"/}:$line: $layer includes $higher: $text" >&2
                    status=1
                fi
            done
            if [[ "$text" =~ \#[[:space:]]*include[[:space:]]*[\"\<]\.\./ ]]; then
                echo "${file#"$root"/}:$line: relative include out of $layer: $text" >&2
                status=1
            fi
        done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
    done < <(find "$root/$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
done
exit $status
