# Sourced by the web scripts: where the cache lies and how Debian's emscripten is run.
# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules,
# and its generated loader reads the .wasm with fetch unless node's fetch is off.
web_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
web_cache="${FOLVEX_WEB_CACHE:-$web_root/.cache/web}"
web_prefix="$web_cache/prefix"
export NODE_PATH=/usr/share/nodejs
export NODE_OPTIONS=--no-experimental-fetch  # also for the test programs configure scripts run
"$web_root/tools/setup/packages.sh" --web

# Runs a build step with its output kept aside, shown (its end) only when it fails.
web_quietly() {
  local log
  log="$(mktemp)"
  if "$@" >"$log" 2>&1; then rm -f "$log"; return 0; fi
  tail -n 40 "$log" >&2
  rm -f "$log"
  return 1
}
