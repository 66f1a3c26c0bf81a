#!/usr/bin/env bash
# Checks that the platform's layers include only what lies below them, by reading the
# #include "..." lines of every source under platform/ (system headers in <...> are the
# layers' own libraries and always allowed).
#
#   base/               nothing of the platform
#   gpi/, display/      base/ and os2.h (its types and constants)
#   dos/                base/ and os2.h
#   controls/           anything but the harness, the backends and the API layer
#   win/                anything but the API layer
#   harness/            anything but the API layer
#   a11y/               anything but the harness and the API layer
#   api/                anything
#
# Every folder may include its own files. Prints each broken rule with its file and line,
# and exits 1 if there is any.
set -euo pipefail

platform=${1:-"$(dirname "$0")/../../platform"}
cd "$platform"

allowed() {  # allowed LAYER TARGET-FOLDER
  local layer=$1 target=$2
  [ "$target" = "$layer" ] && return 0
  case $layer in
    base) return 1 ;;
    gpi | display | dos) [ "$target" = base ] || [ "$target" = os2.h ] ;;
    controls) [ "$target" != harness ] && [ "$target" != display ] && [ "$target" != api ] ;;
    win | harness) [ "$target" != api ] ;;
    a11y) [ "$target" != harness ] && [ "$target" != api ] ;;
    api | include) return 0 ;;
    *) echo "unknown layer: $layer" >&2; return 1 ;;
  esac
}

broken=0
while IFS= read -r match; do
  file=${match%%:*}
  file=${file#./}
  rest=${match#*:}
  line=${rest%%:*}
  header=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"${rest#*:}")
  [ -n "$header" ] || continue
  layer=${file%%/*}
  target=${header%%/*}
  if ! allowed "$layer" "$target"; then
    echo "platform/$file:$line: $layer/ may not include \"$header\"" >&2
    broken=1
  fi
done < <(grep -rn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' .)
exit $broken
