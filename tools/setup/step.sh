#!/usr/bin/env bash
# step.sh [--quiet] WHAT COMMAND...
# Runs one configure or build step. With --quiet its output is kept back unless it
# fails. When it fails, its output has been shown and the last line names what is
# missing (a pkg-config module, a CMake package, a header) where the output says, so
# that the one line a user or a log's tail reads is the reason.
set -uo pipefail

quiet=0
if [ "${1:-}" = "--quiet" ]; then quiet=1; shift; fi
what=$1; shift

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ $quiet = 1 ]; then
  "$@" >"$log" 2>&1
else
  "$@" 2>&1 | tee "$log"
fi
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] && exit 0

[ $quiet = 1 ] && cat "$log" >&2
missing=$(
  {
    sed -n "s/.*Package '\([^']*\)'.* not found.*/\1/p; s/.*No package '\([^']*\)' found.*/\1/p" "$log"
    sed -n 's/.*Could NOT find \([A-Za-z0-9_+-]*\).*/\1/p' "$log"
    sed -n 's/.*Could not find a package configuration file provided by "\([^"]*\)".*/\1/p' "$log"
    sed -n 's/.*fatal error: \([^:]*\): No such file or directory.*/\1/p' "$log"
  } | awk '!seen[$0]++' | paste -sd ' '
)
if [ -n "$missing" ]; then
  echo "$what failed: missing $missing (see above)" >&2
else
  echo "$what failed with status $status (see above)" >&2
fi
exit "$status"
