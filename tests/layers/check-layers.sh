#!/usr/bin/env bash
# The library's folders are layers that point one way: each may include its
# own folder and the ones below it, never one above. A file that reaches up
# fails here with the include that does it, and so does one that reaches
# out of the library (sim/, tools/, tests/).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
# common/ holds the leaf helpers every layer may use: they include nothing
# of the library, so they sit below all of it.
layers=(common platform log transport device protocol commands api)

rank() {
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then echo "$i"; return; fi
  done
  echo -1
}

status=0
for layer in "${layers[@]}"; do
  own=$(rank "$layer")
  while IFS= read -r match; do
    file=${match%%:*}
    header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$match")
    target=${header%%/*}
    other=$(rank "$target")
    if [ "$other" -lt 0 ]; then
      echo "layer violation: ${file#"$root"/} includes $target/ (no layer of the library)"
      status=1
    elif [ "$other" -gt "$own" ]; then
      echo "layer violation: ${file#"$root"/} includes $target/ (above $layer/)"
      status=1
    fi
  done < <(grep -rnE '^#include "[a-z_]+/' "$root/$layer" --include='*.cpp' --include='*.h' || true)
done
[ "$status" = 0 ] && echo "layers point one way: ${layers[*]}"
exit "$status"
