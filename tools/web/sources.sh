#!/usr/bin/env bash
# Fetches Debian's own source packages of the libraries the wasm build links, of the
# versions this Debian release ships, into a cache folder. apt is pointed at a private
# copy of this machine's archive list with deb-src lines, so no system file changes.
set -euo pipefail
cache="${1:?usage: sources.sh CACHE_DIR}"
mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial" "$cache/apt/parts" "$cache/src"

# The machine's Debian lists (one-line and deb822), each made to name deb-src.
list="$cache/apt/sources.list"
{
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | grep -E '^deb .*debian' |
    sed 's/^deb /deb-src /' || true
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush(  n, s, i) {
           if (uri ~ /debian/) { n = split(suites, s, " ");
             for (i = 1; i <= n; i++) printf "deb-src [signed-by=%s] %s %s%s\n", key, uri, s[i], comps }
           uri = "" }
         /^URIs:/ {uri = $2} /^Suites:/ {$1 = ""; suites = $0} /^Components:/ {$1 = ""; comps = $0}
         /^Signed-By:/ {key = $2} /^[[:space:]]*$/ {flush()} END {flush()}' "$f"
  done
} > "$list"

apt_opts=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=$cache/apt/parts"
          -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt/cache"
          -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
packages=(zlib libpng1.6 freetype pixman expat fontconfig cairo harfbuzz)
stamp="$cache/src/.fetched"
if [ ! -f "$stamp" ]; then
  apt-get "${apt_opts[@]}" update -qq
  # One by one: where the archive lacks a package's Debian diff, its upstream tarball
  # (which apt fetches first) is enough, and libs.sh builds from that alone.
  for p in "${packages[@]}"; do
    if ! (cd "$cache/src" && apt-get "${apt_opts[@]}" source -qq --download-only "$p") >"$cache/apt/$p.log" 2>&1; then
      if ls "$cache/src/${p}"_*.orig.tar.* >/dev/null 2>&1; then
        echo "web: the archive lacks part of $p's Debian source; its upstream tarball is built alone" >&2
      else
        echo "web: could not fetch the source of $p:" >&2
        cat "$cache/apt/$p.log" >&2
        exit 1
      fi
    fi
  done
  touch "$stamp"
fi
