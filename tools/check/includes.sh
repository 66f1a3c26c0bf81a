#!/usr/bin/env bash
# Checks that each of the platform's layers includes only its own files and the layers
# below it that platform/layers.txt names: the table by which the build also links the
# layers' libraries. Reads the #include "..." lines of every source under platform/;
# system headers in <...> are the layers' own libraries and always allowed, and "os2.h"
# is the layer `include`.
#
# The table is checked first: a layer may name only layers listed before it, so that
# the order it writes down has no cycle.
#
#   includes.sh [PLATFORM-FOLDER [TABLE]]    (TABLE defaults to PLATFORM-FOLDER/layers.txt)
#
# Prints each broken rule with its file and line, and exits 1 if there is any.
set -euo pipefail

platform=${1:-"$(dirname "$0")/../../platform"}
table=${2:-"$platform/layers.txt"}
table_name=$(basename "$table")
[ -r "$table" ] || { echo "$table: cannot be read" >&2; exit 1; }

broken=0
declare -A below=()
number=0
while IFS= read -r line || [ -n "$line" ]; do
  number=$((number + 1))
  line=${line%%#*}
  [[ $line =~ ^[[:space:]]*$ ]] && continue
  if ! [[ $line =~ ^([a-z0-9_]+):([a-z0-9_[:space:]]*)$ ]]; then
    echo "$table_name:$number: not LAYER: LAYERS-BELOW" >&2
    broken=1
    continue
  fi
  layer=${BASH_REMATCH[1]}
  read -ra used_layers <<<"${BASH_REMATCH[2]}"
  if [ -n "${below[$layer]+listed}" ]; then
    echo "$table_name:$number: $layer is listed twice" >&2
    broken=1
    continue
  fi
  for used in "${used_layers[@]}"; do
    if [ -z "${below[$used]+listed}" ]; then
      echo "$table_name:$number: $layer may use only layers listed before it, not $used" >&2
      broken=1
    fi
  done
  below[$layer]=" ${used_layers[*]} "
done <"$table"
[ $broken = 0 ] || exit 1

cd "$platform"
while IFS= read -r match; do
  file=${match%%:*}
  file=${file#./}
  rest=${match#*:}
  line=${rest%%:*}
  header=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"${rest#*:}")
  [ -n "$header" ] || continue
  layer=${file%%/*}
  target=${header%%/*}
  [ "$header" = os2.h ] && target=include
  if [ -z "${below[$layer]+listed}" ]; then
    echo "platform/$file:$line: $layer/ is not a layer of $table_name" >&2
    broken=1
  elif [ "$target" != "$layer" ] && [[ ${below[$layer]} != *" $target "* ]]; then
    echo "platform/$file:$line: $layer/ may not include \"$header\"" >&2
    broken=1
  fi
done < <(grep -rn --include='*.cpp' --include='*.h' -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . |
  LC_ALL=C sort -t: -k1,1 -k2,2n)
exit $broken
