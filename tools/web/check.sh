#!/usr/bin/env bash
# Runs the demo script in the web build under node (headless backend) and in the native
# build, and checks that every screenshot is byte for byte the same; then tests the page
# in Debian's chromium (tools/web/browser_test.js). Builds what is missing first: the
# native program, the wasm libraries (cached), the wasm programs and the page's bundle.
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$web_root"
started=$SECONDS
tools/setup/packages.sh --tests  # the native build's tests are configured with it
jobs="${WEB_JOBS:-4}"
web_quietly cmake --preset default
web_quietly cmake --build --preset default -j "$jobs" --target folvex rc
tools/web/build.sh --target folvex_node

runs="$(mktemp -d)"
trap 'rm -rf "$runs"' EXIT
demo="$web_root/tools/demo/visit-pages.txt"
for side in native wasm; do
  mkdir -p "$runs/$side/build/shots"
done
(cd "$runs/native" && PM_BACKEND=headless PM_SCRIPT="$demo" "$web_root/build/folvex")
(cd "$runs/wasm" && PM_BACKEND=headless PM_SCRIPT="$demo" node "$web_root/build-web/web/folvex.js")

shots=("$runs"/native/build/shots/*.png)
[ -e "${shots[0]}" ] || { echo "web check: the native build wrote no shots" >&2; exit 1; }
failed=0
for shot in "${shots[@]}"; do
  name="$(basename "$shot")"
  if ! cmp -s "$shot" "$runs/wasm/build/shots/$name"; then
    echo "web check: $name differs between the native and the wasm build (or the wasm build wrote none)" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "web check: ${#shots[@]} shots identical in the native and the wasm build ($((SECONDS - started)) s)"

site="$(tools/web/bundle.sh)"
if [ ! -d tools/web/node_modules/playwright-core ]; then
  (cd tools/web && NODE_OPTIONS= npm install --no-audit --no-fund --silent)
fi
NODE_OPTIONS= node tools/web/browser_test.js "$site" "$web_root/build/folvex" "$runs/browser"
echo "web check: the page passed in chromium ($((SECONDS - started)) s)"
