#!/usr/bin/env bash
# Times a clean Debug build of this checkout with ccache off, and lists the slowest translation units
# with their peak memory. Two checkouts measured at the same time on separate core pairs give a fair
# ratio (the machine's other load falls on both).
#   scripts/build_times.sh [CORES] [JOBS] [TARGET...]   defaults: cores 0,1, 2 jobs, everything
# Writes build/times/ (the build) and build/times.log ("<peak kB> <seconds> <object>" per unit).
set -euo pipefail
cd "$(dirname "$0")/.."
cores=${1:-0,1}
jobs=${2:-2}
shift $(( $# < 2 ? $# : 2 ))
targets=()
for t in "$@"; do targets+=(--target "$t"); done
root=$(pwd)
log=$root/build/times.log
wrapper=$root/build/times-wrapper.sh
rm -rf build/times "$log"
mkdir -p build
# The project runs its compiler through the ccache it finds; pointing that at this wrapper instead
# records each unit's wall time and peak memory without ccache in the way.
cat >"$wrapper" <<'WRAP'
#!/bin/sh
out=unknown
prev=
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  prev=$a
done
exec /usr/bin/time -a -o "$BUILD_TIMES_LOG" -f "%M %e $out" "$@"
WRAP
chmod +x "$wrapper"
export CCACHE_DISABLE=1 BUILD_TIMES_LOG=$log
taskset -c "$cores" cmake -S . -B build/times -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRISKO_CCACHE="$wrapper" >/dev/null
start=$(date +%s.%N)
taskset -c "$cores" cmake --build build/times -j "$jobs" "${targets[@]}" >build/times-build.log
end=$(date +%s.%N)
echo "clean build: $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", b - a }') s on cores $cores with -j $jobs"
echo "slowest units (s, peak MB):"
sort -k2 -nr "$log" | head -10 | awk '{printf "  %6.1f %6.0f  %s\n", $2, $1 / 1024, $3}'
