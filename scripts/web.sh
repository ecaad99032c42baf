#!/usr/bin/env bash
# Builds the libraries of the browser client with Emscripten, from Debian's own sources of the versions the
# native build uses, into build/web-deps/prefix/. Each library is built once: a stamp with its version marks
# it done, so a second run only checks. Nothing it downloads or builds is committed.
#
# Then it builds the game's page (the `web` preset, with the tables compiled by a sheetc built for this
# machine) and prints "web root: DIR" last: DIR/play/ holds index.html, .js, .wasm and .data, for
# brisko-server --web-root DIR to serve at /play/.
#
#   scripts/web.sh            everything the browser build needs, and the page
#   BRISKO_WEB_JOBS=N         parallel jobs per library (default 4)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
web=$root/build/web-deps
src=$web/src
work=$web/build
prefix=$web/prefix
stamps=$web/stamps
jobs=${BRISKO_WEB_JOBS:-4}
emscripten=/usr/share/emscripten
toolchain=$emscripten/cmake/Modules/Platform/Emscripten.cmake

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

log() { echo "web: $*"; }
die() { echo "web: $*" >&2; exit 1; }

# --- host tools -------------------------------------------------------------------------------------------
# The native packages come first: host protoc compiles the protocol for the browser, and the versions of
# the native libraries are the ones fetched.
"$root/scripts/deps.sh"

# chromium runs the browser tests; dpkg-dev unpacks the source packages with Debian's patches applied.
tools=(emscripten chromium dpkg-dev)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Debian's source packages, from the same archives as the binary ones; a file of its own so that it can be
# told apart from (and removed without touching) the machine's own entries.
srcList=/etc/apt/sources.list.d/brisko-deb-src.sources
srcEntry="Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
needUpdate=0
if [ ! -f "$srcList" ] || [ "$(cat "$srcList")" != "$srcEntry" ]; then
  echo "$srcEntry" | $SUDO tee "$srcList" >/dev/null
  needUpdate=1
fi
# apt knows source packages only once it has read the deb-src indexes.
if ! apt-cache showsrc zlib >/dev/null 2>&1 || [ -z "$(apt-cache showsrc zlib 2>/dev/null)" ]; then needUpdate=1; fi
if [ ${#missing[@]} -gt 0 ] || [ $needUpdate -eq 1 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  log "installed ${missing[*]}"
fi

# --- Emscripten's cache ------------------------------------------------------------------------------------
# Debian freezes the cache under /usr/share; a build that needs a library variant not prebuilt there must be
# able to add it, so the build gets a cache of its own. Hard links keep its 750 MB on disk once: Emscripten
# adds files to its cache and never rewrites the prebuilt ones.
export EM_CACHE=$web/em-cache
export EM_FROZEN_CACHE=
if [ ! -f "$EM_CACHE/sysroot_install.stamp" ]; then
  rm -rf "$EM_CACHE"
  mkdir -p "$web"
  cp -al "$emscripten/cache" "$EM_CACHE" 2>/dev/null || cp -a "$emscripten/cache" "$EM_CACHE"
fi

# Linking with optimisation runs Emscripten's JavaScript optimiser, which needs Debian's node-acorn; a Node.js
# from another source does not look in Debian's module folder by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

mkdir -p "$src" "$work" "$prefix" "$stamps"

# --- sources -----------------------------------------------------------------------------------------------
# The version of a library is the one of the native package we build against; the newest source of that
# package in the archive is fetched (a security update may have replaced the installed revision). Its
# upstream version must match up to the patch release; protobuf's must match whole, as its generated code
# comes from the host's protoc.
upstream() { local v=${1#*:}; echo "${v%-*}"; }
series() { local v; v=$(upstream "$1"); echo "${v%.*}"; }

# fetch SOURCEPACKAGE NATIVEPACKAGE: downloads the source; sets srcDsc, srcDir and srcVersion.
fetch() {
  local pkg=$1 native=$2 dsc
  dsc=$(ls "$src/${pkg}_"*.dsc 2>/dev/null | sort -V | tail -1 || true)
  if [ -z "$dsc" ]; then
    (cd "$src" && apt-get source --download-only -qq "$pkg" 2>&1 | grep -v 'unsandboxed as root' || true)
    dsc=$(ls "$src/${pkg}_"*.dsc 2>/dev/null | sort -V | tail -1 || true)
    [ -n "$dsc" ] || die "apt-get source $pkg fetched nothing (is the deb-src entry in $srcList read?)"
  fi
  srcVersion=$(basename "$dsc" .dsc); srcVersion=${srcVersion#"${pkg}_"}
  local have
  have=$(dpkg-query -W -f='${source:Version}' "$native" 2>/dev/null || true)
  if [ -n "$have" ] && [ "$(upstream "$have")" != "$(upstream "$srcVersion")" ]; then
    if [ "$pkg" = protobuf ] || [ "$(series "$have")" != "$(series "$srcVersion")" ]; then
      die "$pkg: the source is $srcVersion but the native $native is $have"
    fi
    log "$pkg: the source is $srcVersion, newer than the native $native $have"
  fi
  srcDsc=$dsc
  srcDir=$src/$pkg-$srcVersion
}

# Unpacks the fetched source with Debian's patches applied.
unpack() {
  rm -rf "$srcDir"
  dpkg-source --no-check -x "$srcDsc" "$srcDir" >/dev/null
}

# --- building ----------------------------------------------------------------------------------------------
# Static, optimised, no PIC (a static wasm program does not relocate), found only in the prefix: without the
# find root and pkg-config confined to it, the host's libraries and .pc files leak into the configure.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig
export PKG_CONFIG_PATH=
common=(
  -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
  # C++ exceptions must cross the libraries into our code, so C++ is built with them caught.
  -DCMAKE_CXX_FLAGS=-fexceptions
)
timings=$web/timings.txt

# built NAME KEY: whether NAME was built with exactly KEY (version and options).
built() { [ -f "$stamps/$1.stamp" ] && [ "$(cat "$stamps/$1.stamp")" = "$2" ]; }

# make_lib NAME SOURCEPACKAGE NATIVEPACKAGE FUNCTION: a library whose own build is FUNCTION DIR, run in a
# subshell so that it may change folders.
make_lib() {
  local name=$1 pkg=$2 native=$3 body=$4
  fetch "$pkg" "$native"
  local key="$srcVersion $(declare -f "$body" | sha1sum | cut -c1-12)"
  if built "$name" "$key"; then log "$name $srcVersion: built"; return; fi
  log "$name $srcVersion: building"
  local dir=$work/$name start=$SECONDS
  unpack
  rm -rf "$dir" && mkdir -p "$dir"
  ("$body" "$dir") >"$dir.log" 2>&1 || die "$name: build failed, see $dir.log"
  finish "$name" "$key" $start
}

# Once installed, a library's unpacked source and objects go: the downloaded packages stay to unpack again.
finish() {
  rm -rf "$work/$1" "$srcDir"
  echo "$2" >"$stamps/$1.stamp"
  echo "$1 $srcVersion $((SECONDS - $3)) s" >>"$timings"
  log "$1 $srcVersion: built in $((SECONDS - $3)) s"
}

# cmake_lib NAME SOURCEPACKAGE NATIVEPACKAGE SUBDIR [CMAKE ARGS...]
cmake_lib() {
  local name=$1 pkg=$2 native=$3 sub=$4; shift 4
  fetch "$pkg" "$native"
  local key="$srcVersion ${common[*]} $*"
  if built "$name" "$key"; then log "$name $srcVersion: built"; return; fi
  log "$name $srcVersion: building"
  local dir=$work/$name start=$SECONDS
  unpack
  rm -rf "$dir"
  emcmake cmake -S "$srcDir/$sub" -B "$dir" "${common[@]}" "$@" >"$dir.log" 2>&1 ||
    die "$name: configure failed, see $dir.log"
  { cmake --build "$dir" -j "$jobs" && cmake --install "$dir"; } >>"$dir.log" 2>&1 ||
    die "$name: build failed, see $dir.log"
  finish "$name" "$key" $start
}

# Debian's zlib source leaves out win32/, which its CMake build names, so zlib uses its own configure (which
# builds in its source tree: a copy of it is built).
zlib_build() {
  cp -a "$srcDir/." "$1" && cd "$1" && emconfigure ./configure --static --prefix="$prefix" &&
    emmake make -j "$jobs" libz.a && emmake make install
}
make_lib zlib zlib zlib1g-dev zlib_build
cmake_lib libpng libpng1.6 libpng-dev . -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_HARDWARE_OPTIMIZATIONS=OFF -Dld-version-script=OFF
# CMake's check_type_size misreads sizes from a wasm object (size_t came out as 9 bytes), so they are given.
# Its own GNUInstallDirs takes a relative library folder from the source tree's parent: given whole.
cmake_lib libjpeg libjpeg-turbo libjpeg62-turbo-dev . -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE \
  -DUNSIGNED_LONG=4 -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
# FreeType without HarfBuzz (which needs FreeType first): HarfBuzz shapes in SDL_ttf, not in FreeType's
# auto-hinter. PNG for colour emoji bitmaps.
cmake_lib freetype freetype libfreetype-dev . -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_ZLIB=ON
cmake_lib harfbuzz harfbuzz libharfbuzz-dev . -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
cmake_lib SDL2 libsdl2 libsdl2-dev . -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_lib SDL2_ttf libsdl2-ttf libsdl2-ttf-dev . -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
# As Debian builds it: libpng and libjpeg rather than the stb_image stand-in, so pictures decode alike.
cmake_lib SDL2_image libsdl2-image libsdl2-image-dev . -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF
# MP3 through the built-in dr_mp3; every codec that would need another library is off.
cmake_lib SDL2_mixer libsdl2-mixer libsdl2-mixer-dev . -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
  -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB
# The library only: the protocol is compiled by the host's protoc, of the same version.
cmake_lib protobuf protobuf libprotobuf-dev cmake -Dprotobuf_BUILD_TESTS=OFF -Dprotobuf_BUILD_PROTOC_BINARIES=OFF \
  -Dprotobuf_BUILD_LIBPROTOC=OFF -Dprotobuf_WITH_ZLIB=OFF -Dprotobuf_BUILD_SHARED_LIBS=OFF
cmake_lib pugixml pugixml libpugixml-dev . -DPUGIXML_BUILD_TESTS=OFF

# libcrypto for the engine's digests, AES-CBC, HMAC and random bytes: the same code as on the desktop, so
# the page computes what the desktop computes (the browser's crypto.subtle is asynchronous only, where the
# engine asks for a digest and wants it at once). Configure takes Emscripten's "em" in emcc for a cross
# prefix (making "ememcc"), so make gets it empty.
openssl_build() {
  cp -a "$srcDir/." "$1" && cd "$1" &&
    emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-sock no-afalgeng \
      no-ui-console no-tests no-module -DOPENSSL_NO_SECURE_MEMORY \
      --prefix="$prefix" --libdir=lib --openssldir=/etc/ssl &&
    emmake make -j "$jobs" CROSS_COMPILE= build_generated && emmake make -j "$jobs" CROSS_COMPILE= libcrypto.a libssl.a &&
    emmake make CROSS_COMPILE= install_dev
}
make_lib openssl openssl libssl-dev openssl_build

# The header-only libraries are the host's own packages, staged in the prefix so that the browser build finds
# them without looking in the host's include folder (whose C library headers must never reach Emscripten).
stage_headers() {
  local name=$1 native=$2 include=$3 config=$4 version
  version=$(dpkg-query -W -f='${Version}' "$native")
  if built "$name" "$version"; then log "$name $version: staged"; return; fi
  rm -rf "$prefix/include/$include" "$prefix/share/cmake/$config"
  mkdir -p "$prefix/share/cmake"
  cp -a "/usr/include/$include" "$prefix/include/"
  cp -a "/usr/share/cmake/$config" "$prefix/share/cmake/"
  echo "$version" >"$stamps/$name.stamp"
  log "$name $version: staged"
}
stage_headers nlohmann_json nlohmann-json3-dev nlohmann nlohmann_json
stage_headers CLI11 libcli11-dev CLI CLI11

# --- the probe page ----------------------------------------------------------------------------------------
# A small page that shows the libraries work together in a browser (scripts/web_probe.sh opens it).
probeRoot=$web/root
probeDir=$work/probe
log "probe page: building"
emcmake cmake -S "$root/web/probe" -B "$probeDir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBRISKO_ROOT="$root" >"$probeDir.log" 2>&1 ||
  die "probe: configure failed, see $probeDir.log"
cmake --build "$probeDir" -j "$jobs" >>"$probeDir.log" 2>&1 || die "probe: build failed, see $probeDir.log"
mkdir -p "$probeRoot"
cp "$probeDir"/probe.{html,js,wasm,data} "$probeRoot/"

# --- the host's sheetc ---------------------------------------------------------------------------------------
# The page's tables come from sheetc built for this machine, in a native build of its own (Debug, as the
# dev preset, so that ccache shares its objects). The browser's pkg-config folders must not reach it.
host=$root/build/web-host
log "host sheetc: building"
env -u PKG_CONFIG_LIBDIR -u PKG_CONFIG_PATH -u EM_CACHE -u EM_FROZEN_CACHE \
  cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRISKO_BUILD_TESTS=OFF \
  -DBRISKO_BUILD_BENCH=OFF >"$web/host.log" 2>&1 || die "host sheetc: configure failed, see $web/host.log"
cmake --build "$host" -j "$jobs" --target sheetc >>"$web/host.log" 2>&1 ||
  die "host sheetc: build failed, see $web/host.log"

# --- the game's page -----------------------------------------------------------------------------------------
log "page: building"
start=$SECONDS
(cd "$root" && cmake --preset web -DBRISKO_HOST_SHEETC="$host/src/tools/sheetc" &&
  cmake --build --preset web -j "$jobs") >"$web/page.log" 2>&1 || die "page: build failed, see $web/page.log"
webRoot=$root/build/web/root
for f in index.html index.js index.wasm index.data; do
  [ -f "$webRoot/play/$f" ] || die "page: $webRoot/play/$f is missing, see $web/page.log"
done
log "page: built in $((SECONDS - start)) s, $(du -sh "$webRoot/play" | cut -f1) in $webRoot/play"
echo "web root: $webRoot"
