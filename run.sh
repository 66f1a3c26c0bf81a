#!/usr/bin/env bash
# Sets up, builds and runs the program: in a real window when there is a display, and
# otherwise headless with a demo that visits every page and writes a screenshot of each.
# It installs and builds only what the program needs; ./test.sh adds the tests' share.
set -euo pipefail
cd "$(dirname "$0")"

tools/setup/packages.sh
tools/setup/step.sh --quiet "Configuring the build" cmake --preset program
tools/setup/step.sh "Building the program" cmake --build --preset program -j "$(nproc)"

# A desktop session (X11 or Wayland) gets the real window; the program picks its backend.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${PM_BACKEND:-}" != "headless" ]; then
  exec build/folvex
fi

mkdir -p build/shots
rm -f build/shots/*.png
PM_BACKEND=headless PM_SCRIPT=tools/demo/visit-pages.txt build/folvex
echo "No display: ran headless and wrote one screenshot per page:"
for shot in build/shots/*.png; do echo "  $PWD/$shot"; done
