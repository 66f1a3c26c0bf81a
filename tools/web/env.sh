# Sourced by the web scripts: where the cache lies and how Debian's emscripten is run.
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules,
# and its generated loader reads the .wasm with fetch unless node's fetch is off.
web_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
web_cache="${FOLVEX_WEB_CACHE:-$web_root/.cache/web}"
web_prefix="$web_cache/prefix"
export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS=--no-experimental-fetch
"$web_root/tools/setup/packages.sh" --web
