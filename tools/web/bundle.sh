#!/usr/bin/env bash
# Builds the page's static bundle into build-web/site/ (or the folder given): index.html,
# the program's .js and .wasm, and the .data that carries its font.
set -euo pipefail
source "$(dirname "$0")/env.sh"
site="${1:-$web_root/build-web/site}"
"$web_root/tools/web/build.sh" --target folvex_web
mkdir -p "$site"
for f in folvex-web.js folvex-web.wasm folvex-web.data; do cp "$web_root/build-web/web/$f" "$site/"; done
cp "$web_root/web/index.html" "$site/"
echo "$site"
