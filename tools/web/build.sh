#!/usr/bin/env bash
# Builds the web build (build-web/): the libraries for wasm first (cached), the native
# resource compiler, then the program for node and for the page.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$(dirname "$0")/libs.sh"
cd "$web_root"
jobs="${WEB_JOBS:-4}"
# The resource compiler runs on this machine: the native build's, or one built alone.
native="${FOLVEX_NATIVE_BUILD:-$web_root/build}"
if [ ! -x "$native/tools/rc/rc" ]; then
  native="$web_root/build-web-host"
  web_quietly cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
  web_quietly cmake --build "$native" -j "$jobs" --target rc
fi
export PKG_CONFIG_LIBDIR="$web_prefix/lib/pkgconfig"
export EM_PKG_CONFIG_PATH="$PKG_CONFIG_LIBDIR"
if [ ! -f build-web/build.ninja ]; then
  web_quietly emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DFOLVEX_HOST_RC="$native/tools/rc/rc" \
    -DCMAKE_FIND_ROOT_PATH="$web_prefix" -DPKG_CONFIG_EXECUTABLE="$(command -v pkg-config)"
fi
web_quietly cmake --build build-web -j "$jobs" "$@"
