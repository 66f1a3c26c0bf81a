#!/usr/bin/env bash
# Builds the program for the web (the first time that builds its libraries too, a few
# minutes) and serves the page on localhost, printing its address. Ctrl+C stops it.
set -euo pipefail
cd "$(dirname "$0")"
site="$(tools/web/bundle.sh)"
port="${PORT:-8080}"
echo "The page: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
