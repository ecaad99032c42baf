#!/usr/bin/env bash
# Builds the page of web/net/ (the engine's browser backends on their own) with the libraries that
# scripts/web.sh built, into a web root of its own: DIR/net/index.html with its .js, .wasm and .data.
# Prints "web root: DIR" as its last line.
#
#   scripts/web_net.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
web=$root/build/web-deps
prefix=$web/prefix
out=$web/build/net
webRoot=$web/net-root
jobs=${BRISKO_WEB_JOBS:-4}
[ -f "$web/stamps/SDL2_image.stamp" ] || { echo "web_net: the browser's libraries are missing: run scripts/web.sh" >&2; exit 1; }

export EM_CACHE=$web/em-cache
export EM_FROZEN_CACHE=
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig
export PKG_CONFIG_PATH=

if [ ! -f "$out/build.ninja" ]; then
  emcmake cmake -S "$root/web/net" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBRISKO_ROOT="$root" >"$out.log" 2>&1 ||
    { echo "web_net: configure failed, see $out.log" >&2; exit 1; }
fi
cmake --build "$out" -j "$jobs" >>"$out.log" 2>&1 || { tail -30 "$out.log" >&2; echo "web_net: build failed, see $out.log" >&2; exit 1; }
mkdir -p "$webRoot/net"
cp "$out/net.html" "$webRoot/net/index.html"
cp "$out"/net.{js,wasm,data} "$webRoot/net/"
echo "web root: $webRoot"
