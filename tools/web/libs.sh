#!/usr/bin/env bash
# Builds the libraries the platform links (zlib, libpng, FreeType, pixman, expat,
# fontconfig, Cairo, HarfBuzz) for WebAssembly with Debian's emscripten, from Debian's
# own source packages with Debian's patches applied, into $web_prefix. Each library is
# built once for each version of this script and its patches; a stamp in the prefix
# remembers it.
set -euo pipefail
source "$(dirname "$0")/env.sh"
"$(dirname "$0")/sources.sh" "$web_cache"

src="$web_cache/src"
work="$web_cache/work"
mkdir -p "$work" "$web_prefix/lib/pkgconfig" "$web_prefix/include"
jobs="${WEB_JOBS:-4}"
export PKG_CONFIG_LIBDIR="$web_prefix/lib/pkgconfig"
export PKG_CONFIG_PATH="$web_prefix/lib/pkgconfig"
export EM_PKG_CONFIG_PATH="$PKG_CONFIG_PATH"  # emconfigure passes this one on
export CFLAGS="-O2 -I$web_prefix/include"
export CXXFLAGS="$CFLAGS"
export LDFLAGS="-L$web_prefix/lib"

# Unpacks a source package (its .dsc) with its Debian patches into $work and prints
# the folder. A package whose Debian diff the archive lacks is unpacked from its
# upstream tarball alone.
unpack() {
  local name="$1" dsc
  dsc="$(ls "$src/${name}"_*.dsc | head -n 1)"
  local dir="$work/$name"
  rm -rf "$dir"
  if ! dpkg-source --no-check -x "$dsc" "$dir" >"$work/$name.unpack.log" 2>&1; then
    local orig
    orig="$(ls "$src/${name}"_*.orig.tar.* | head -n 1)"
    mkdir -p "$dir" && tar -xf "$orig" -C "$dir" --strip-components=1
  fi
  # The patches leave their files newer than the generated build files, which would
  # have make run autotools again; the generated files stand as they are.
  find "$dir" \( -name Makefile.in -o -name configure -o -name aclocal.m4 -o -name config.h.in \) \
    -exec touch {} +
  echo "$dir"
}

# What the libraries were built by: a change to this script or to a patch builds them again.
recipe="$(cat "$0" "$web_root"/tools/web/patches/* | sha256sum | cut -d' ' -f1)"

# Runs the build of one library unless its stamp names this recipe; its log goes to the cache.
build() {
  local name="$1"
  local stamp="$web_prefix/.built-$name"
  [ "$(cat "$stamp" 2>/dev/null)" = "$recipe" ] && return 0
  echo "web: building $name for wasm" >&2
  local started=$SECONDS
  # Not in a condition, so that the first failing command stops the build.
  local status
  set +e
  (set -e; "build_$name") >"$work/$name.log" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    echo "web: building $name failed; the last lines of $work/$name.log:" >&2
    tail -n 30 "$work/$name.log" >&2
    return 1
  fi
  echo "web: $name built in $((SECONDS - started)) s" >&2
  echo "$recipe" > "$stamp"
}

cmake_lib() {
  local dir="$1"; shift
  emcmake cmake -S "$dir" -B "$dir/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$web_prefix" -DCMAKE_FIND_ROOT_PATH="$web_prefix" -DBUILD_SHARED_LIBS=OFF \
    -DZLIB_LIBRARY="$web_prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$web_prefix/include" "$@"
  cmake --build "$dir/_build" -j "$jobs"
  cmake --install "$dir/_build"
}

# Configures a library with its own configure script, then builds and installs only the
# given folders of it (the library, not its tests and tools) and its pkg-config file.
configure_lib() {
  local dir="$1" folders="$2"; shift 2
  cd "$dir"
  emconfigure ./configure --prefix="$web_prefix" --host=wasm32-unknown-none --disable-shared --enable-static "$@"
  local f
  for f in $folders; do emmake make -C "$f" -j "$jobs" install; done
  if grep -q '^install-pkgconfigDATA:' Makefile; then emmake make install-pkgconfigDATA; fi
}

build_zlib() {
  local dir; dir="$(unpack zlib)"
  (cd "$dir" && emconfigure ./configure --prefix="$web_prefix" --static && emmake make -j "$jobs" libz.a &&
   emmake make install)
}

build_libpng1.6() {
  local dir; dir="$(unpack libpng1.6)"
  cmake_lib "$dir" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF
}

build_freetype() {
  local dir; dir="$(unpack freetype)"
  cmake_lib "$dir" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON \
    -DFT_REQUIRE_ZLIB=ON
}

# Debian's patches test XML_DTD == 1, as autotools defines it; CMake defines it empty.
build_expat() {
  local dir; dir="$(unpack expat)"
  sed -i 's/#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$dir/expat/expat_config.h.cmake"
  cmake_lib "$dir/expat" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_SHARED_LIBS=OFF
}

build_pixman() {
  local dir; dir="$(unpack pixman)"
  configure_lib "$dir" pixman --disable-openmp --disable-gtk --disable-libpng --disable-mmx --disable-sse2 \
    --disable-ssse3 --disable-vmx --disable-arm-simd --disable-arm-neon --disable-arm-a64-neon \
    --disable-arm-iwmmxt --disable-mips-dspr2 --disable-loongson-mmi --disable-timers
}

build_fontconfig() {
  local dir; dir="$(unpack fontconfig)"
  configure_lib "$dir" "fc-case fc-lang src fontconfig" --disable-docs --disable-nls --disable-cache-build --disable-iconv \
    --with-default-fonts=/fonts --with-baseconfigdir=/etc/fonts --with-cache-dir=/tmp/fontconfig \
    --sysconfdir=/etc --localstatedir=/var
}

build_cairo() {
  local dir; dir="$(unpack cairo)"
  # WebAssembly calls a function only through its own type: Cairo hands its line-to
  # functions to the spline code cast to the spline's callback type.
  patch -d "$dir" -p1 < "$web_root/tools/web/patches/cairo-spline-point-casts.patch"
  # Its configure cannot run a test program to learn the order of a double's words.
  # The program draws from one thread: Cairo goes without locks.
  CFLAGS="$CFLAGS -DCAIRO_NO_MUTEX=1" ax_cv_c_float_words_bigendian=no configure_lib "$dir" src --enable-ft --enable-fc --enable-png --disable-xlib --disable-xcb --disable-xlib-xrender \
    --disable-gobject --disable-pdf --disable-ps --disable-svg --disable-script --disable-interpreter \
    --disable-trace --disable-symbol-lookup --disable-full-testing --disable-gtk-doc --disable-valgrind \
    --disable-glesv2 --disable-gl --disable-egl --disable-glx --disable-tee --disable-quartz --disable-win32 \
    --enable-pthread=no
}

build_harfbuzz() {
  local dir; dir="$(unpack harfbuzz)"
  cmake_lib "$dir" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DFREETYPE_LIBRARY="$web_prefix/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$web_prefix/include/freetype2"
}

for lib in zlib libpng1.6 freetype expat pixman fontconfig cairo harfbuzz; do
  build "$lib"
done

# The accessibility bridge is compiled against sd-bus's declarations (it loads the
# library at run time, which never succeeds in wasm): the headers alone.
mkdir -p "$web_prefix/include/systemd"
cp -p /usr/include/systemd/{sd-bus.h,sd-bus-protocol.h,sd-bus-vtable.h,sd-event.h,sd-id128.h,_sd-common.h} \
  "$web_prefix/include/systemd/"
