#!/usr/bin/env bash
# Installs the Debian packages that building and running the program need, when missing;
# with --tests, also those the tests and the benchmarks need.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libcairo2-dev libfontconfig1-dev libfreetype-dev libharfbuzz-dev
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-cursor-dev libxcb-xfixes0-dev libxkbcommon-x11-dev libxkbcommon-dev
  libsystemd-dev
  libwayland-dev wayland-protocols
  fonts-liberation2 fonts-dejavu-core
)
# The web build and its checks (tools/web/, ./web.sh): Debian's emscripten, what
# building Debian's source packages for wasm takes, and the browser the page is tested in.
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten nodejs dpkg-dev patch gperf chromium imagemagick)
  # npm fetches playwright-core for the browser test; some node packages bring their own.
  command -v npm >/dev/null || packages+=(npm)
fi
if [ "${1:-}" = "--tests" ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
             libxcb-xtest0-dev libxcb-damage0-dev xvfb xdotool xclip imagemagick x11-utils x11-xserver-utils openbox tint2 valgrind clang libclang-rt-14-dev
             dbus at-spi2-core python3-pyatspi fonts-wqy-microhei weston wl-clipboard xserver-xephyr)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
