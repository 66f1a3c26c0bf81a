#!/usr/bin/env bash
# The web page's rows for ./bench.sh's table (bench/web_rows.js): builds the bundle and
# the native program when missing. Options: --runs N.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=10
if [ "${1:-}" = "--runs" ]; then runs="$2"; fi
site="$(tools/web/bundle.sh)"
[ -x build/folvex ] || { cmake --preset default >/dev/null && cmake --build --preset default -j 4 --target folvex >/dev/null; }
[ -d tools/web/node_modules/playwright-core ] || (cd tools/web && npm install --no-audit --no-fund --silent)
NODE_OPTIONS= node bench/web_rows.js "$site" build/folvex "$runs"
