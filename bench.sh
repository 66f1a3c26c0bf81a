#!/usr/bin/env bash
# Builds in release mode and runs every benchmark: start-up at the X server and its
# teardown, memory, input to pixels at the X server, page turns, idle CPU and notebook
# scale (the real executable, headless and on an Xvfb of its own, in stated
# environments: no window manager and no bus, a session bus only, the accessibility
# bus running, under openbox, at PM_SCALE=2), and message dispatch, repaint and typing
# (Google Benchmark). Prints one table of medians, minima and maxima beside two floors
# (a bare C XCB client, and one that also loads Cairo, the UI font and the keymap), the
# targets and whether each is met.
#
# Usage: ./bench.sh [-j JOBS] [--display :N] [--runs N] [--max-pages N] [--no-x11]
# -j is the build's parallelism (default: CMAKE_BUILD_PARALLEL_LEVEL, else every core);
# --display the X server's display number (default: BENCH_DISPLAY, else one Xvfb picks).
# The other options go to the driver: --runs N (start-up runs, default 20), --max-pages N
# (largest notebook, default 100000), --no-x11.
set -euo pipefail
cd "$(dirname "$0")"

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
display=${BENCH_DISPLAY:-}
driver=()
while [ $# -gt 0 ]; do
  case $1 in
    -j) jobs=${2:?-j needs a number}; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --display) display=${2:?--display needs a display such as :5}; shift 2 ;;
    *) driver+=("$1"); shift ;;
  esac
done
case $jobs in '' | *[!0-9]* | 0) echo "bench.sh: -j needs a positive number, not '$jobs'" >&2; exit 2 ;; esac
if [ -n "$display" ]; then
  case $display in :[0-9]*) ;; *) echo "bench.sh: the display must look like :5, not '$display'" >&2; exit 2 ;; esac
  driver+=(--display "$display")
fi

tools/setup/packages.sh --tests
tools/setup/step.sh --quiet "Configuring the benchmarks" cmake --preset release
tools/setup/step.sh "Building the benchmarks" cmake --build --preset release -j "$jobs" --target folvex notebook_scale \
  window_system_bench floor_client floor_text_client launch x_probe process_bench
build-release/bench/process_bench --bin-dir build-release "${driver[@]}"
# The web page's rows (bench/web_rows.sh), where the web build's tools are installed.
if command -v emcc >/dev/null && command -v chromium >/dev/null; then bench/web_rows.sh; fi
