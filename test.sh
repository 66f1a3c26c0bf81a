#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. With --asan, under AddressSanitizer
# and UndefinedBehaviorSanitizer instead.
set -euo pipefail
cd "$(dirname "$0")"

preset=default
if [ "${1:-}" = "--asan" ]; then preset=asan; fi

tools/setup/packages.sh --tests
tools/setup/step.sh --quiet "Configuring the build" cmake --preset "$preset"
tools/setup/step.sh "Building the tests" cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
