#!/usr/bin/env bash
# Builds in release mode and runs every benchmark: start-up and its X server cost,
# memory, input to pixels at the X server, page turns, idle CPU and notebook scale
# (the real executable, headless and on an Xvfb of its own), and message dispatch,
# repaint and typing (Google Benchmark). Prints one table of medians, minima and
# maxima beside the floor (a bare XCB client), the targets and whether each is met.
# Options go to the driver: --runs N (start-up runs, default 20), --max-pages N
# (largest notebook, default 100000), --no-x11.
set -euo pipefail
cd "$(dirname "$0")"

tools/setup/packages.sh --tests
tools/setup/step.sh --quiet "Configuring the benchmarks" cmake --preset release
tools/setup/step.sh "Building the benchmarks" cmake --build --preset release -j "$(nproc)" --target folvex notebook_scale window_system_bench floor_client x_probe process_bench
exec build-release/bench/process_bench --bin-dir build-release "$@"
