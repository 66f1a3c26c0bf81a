#!/usr/bin/env bash
# How much the program works while nobody uses it: starts it in a real window under a
# private Xvfb, lets it settle, then measures its CPU time and its wake-ups over five
# seconds without input; with xdotool, once with the window focused (the entry field's
# caret blinks for five seconds after the focus comes, then stays on) and once with it
# in the background. After the settling neither should do anything.
# Usage: bench/idle_cpu.sh [path/to/folvex]
set -euo pipefail
cd "$(dirname "$0")/.."

exe=${1:-build/folvex}
settle=6
span=5
[ -x "$exe" ] || { echo "no executable at $exe: build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  for pid in $app_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the pipe.
exec {numbers}<> <(:)
Xvfb -displayfd "$numbers" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb_pid=$!
read -r -t 10 -u "$numbers" number || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"

PM_BACKEND=x11 "$exe" 2>"$work/stderr.txt" &
app_pid=$!
sleep "$settle"
kill -0 "$app_pid" 2>/dev/null || { echo "the program ended: $(cat "$work/stderr.txt")" >&2; exit 1; }

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$app_pid/status"; }

# Measures one span and prints a line about it.
measure() {
  local what=$1 ticks0 wake0 ticks1 wake1
  ticks0=$(cpu_ticks)
  wake0=$(wakeups)
  sleep "$span"
  ticks1=$(cpu_ticks)
  wake1=$(wakeups)
  awk -v what="$what" -v t="$((ticks1 - ticks0))" -v hz="$ticks_per_second" -v w="$((wake1 - wake0))" \
    -v span="$span" 'BEGIN { printf "%-26s %6.0f ms CPU in %d s, %5.1f wake-ups/s\n", what, t * 1000 / hz, span, w / span }'
}

if command -v xdotool >/dev/null; then
  window=$(xdotool search --sync --class folvex | head -n 1)
  xdotool windowfocus --sync "$window"
  sleep "$settle"
  measure "focused, caret steady:"
  root=$(xdotool search --maxdepth 0 --name '' | head -n 1)
  xdotool windowfocus --sync "$root"
  sleep 0.2
  measure "in the background:"
else
  measure "idle:"
fi
