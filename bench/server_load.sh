#!/usr/bin/env bash
# Runs the release server pinned to its own cores and the load driver on the others, counts the
# server's socket sends with perf, and prints one line per run: latency, accepted picks, sends per
# accepted pick and the CPU of both sides.
#
#   bench/server_load.sh [--server BIN] [--bench BIN] [--rooms "100 200"] [--repeats 3]
#                        [--server-cores 0,1] [--driver-cores 2-14] [--server-args "ARGS"]
#
# Every client of the driver comes from 127.0.0.1, so the server's per-address cap is lifted
# (--server-args gives other arguments, "" for a server older than that option).
#
# Build first: cmake --preset release && cmake --build --preset release --target brisko-server
#              cmake --preset bench && cmake --build --preset bench --target bench_server_load
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
server="$top/build/release/src/server/brisko-server"
bench="$top/build/bench/bench/bench_server_load"
rooms_list="100 200"
repeats=3
server_cores=0,1
driver_cores=2-14
server_args="--max-connections-per-address 0"
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server=$2 ;;
    --bench) bench=$2 ;;
    --rooms) rooms_list=$2 ;;
    --repeats) repeats=$2 ;;
    --server-cores) server_cores=$2 ;;
    --driver-cores) driver_cores=$2 ;;
    --server-args) server_args=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Enough descriptors for 2,000 clients on the driver's side and on the server's.
ulimit -n 20000

printf "%4s %6s %9s %9s %8s %9s %10s %11s %11s %12s\n" run rooms p50_us p99_us picks sends \
  sends_pick server_cpu driver_cpu driver_1thr
for run in $(seq 1 "$repeats"); do
  for rooms in $rooms_list; do
    rm -f "$work"/load.db*
    # shellcheck disable=SC2086
    taskset -c "$server_cores" "$server" --listen 127.0.0.1:0 --db "$work/load.db" --quiet $server_args \
      > "$work/server.out" 2> "$work/server.err" &
    pid=$!
    port=""
    for _ in $(seq 1 100); do
      port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$work/server.out")
      [ -n "$port" ] && break
      sleep 0.1
    done
    if [ -z "$port" ]; then echo "server did not start" >&2; cat "$work/server.err" >&2; exit 1; fi
    perf stat -x, -o "$work/perf.txt" -p "$pid" -e syscalls:sys_enter_sendmsg,syscalls:sys_enter_sendto \
      -e syscalls:sys_enter_write,syscalls:sys_enter_writev &
    perf_pid=$!
    taskset -c "$driver_cores" "$bench" --connect "127.0.0.1:$port" --server-pid "$pid" --rooms "$rooms" \
      > "$work/bench.out"
    kill -INT "$perf_pid"
    wait "$perf_pid" || true
    kill -TERM "$pid"
    wait "$pid" || true
    sends=$(awk -F, '/syscalls:sys_enter/ { n += $1 } END { print n + 0 }' "$work/perf.txt")
    picks=$(awk '/^accepted_picks/ { print $2 }' "$work/bench.out")
    # The table row of the bench: rooms clients threads finished seconds p50 p99 max picks msgs cpu...
    read -r _ _ _ _ _ p50 p99 _ _ _ scpu dcpu d1 _ < <(awk -v r="$rooms" '$1 == r && NF >= 13' "$work/bench.out")
    printf "%4d %6d %9s %9s %8s %9s %10.1f %11s %11s %12s\n" "$run" "$rooms" "$p50" "$p99" "$picks" "$sends" \
      "$(awk -v s="$sends" -v p="$picks" 'BEGIN { print (p > 0 ? s / p : 0) }')" "$scpu" "$dcpu" "$d1"
  done
done
