#!/usr/bin/env bash
# Runs the release server pinned to its own cores and the load driver on the others, counts the
# server's socket sends with perf, and prints one line per run: latency, accepted picks, sends per
# accepted pick and the CPU of both sides.
#
#   bench/server_load.sh [--server BIN] [--bench BIN] [--rooms "100 200"] [--repeats 3]
#                        [--server-cores LIST|auto] [--driver-cores LIST|auto] [--server-args "ARGS"]
#                        [--base BIN] [--base-args "ARGS"] [--nice N] [--fifo PRIO]
#
# With --base, an older server binary is measured just before each measurement of --server, under the
# same conditions, and the last lines give the ratios of the two, run by run. The cores are taskset
# lists; "auto" (the default) takes, for each measurement, the two least busy cores for the server and
# the next eight for the driver. --nice gives both sides that scheduling priority (a negative one needs
# root), so that other work on a shared machine disturbs the measurement less; --fifo runs both sides
# under the real-time policy SCHED_FIFO at that priority (root), which other work cannot preempt at all.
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
server_cores=auto
driver_cores=auto
server_args="--max-connections-per-address 0 --new-accounts-per-address 0"
base=""
base_args="--max-connections-per-address 0"
driver_core_count=8
priority=0
fifo=0
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server=$2 ;;
    --bench) bench=$2 ;;
    --rooms) rooms_list=$2 ;;
    --repeats) repeats=$2 ;;
    --server-cores) server_cores=$2 ;;
    --driver-cores) driver_cores=$2 ;;
    --server-args) server_args=$2 ;;
    --base) base=$2 ;;
    --base-args) base_args=$2 ;;
    --nice) priority=$2 ;;
    --fifo) fifo=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

# What runs both sides: their priority, and the real-time policy when asked for.
run_as=(nice -n "$priority")
[ "$fifo" -gt 0 ] && run_as=(chrt -f "$fifo" "${run_as[@]}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Enough descriptors for 2,000 clients on the driver's side and on the server's.
ulimit -n 20000

# The cores of this machine, least busy first, sampled over a second: on a shared machine the server
# and the driver get the cores nobody else is using at the time.
quiet_cores() {
  local before after
  before=$(grep '^cpu[0-9]' /proc/stat)
  sleep 1
  after=$(grep '^cpu[0-9]' /proc/stat)
  paste -d' ' <(echo "$before") <(echo "$after") |
    awk '{ n = NF / 2; print $(n + 5) - $5, substr($1, 4) }' | sort -rn | awk '{ print $2 }'
}

# One measurement: prints a row and records it under "label rooms run".
measure() {
  local label=$1 binary=$2 args=$3 rooms=$4 run=$5
  local server_cores=$server_cores driver_cores=$driver_cores
  if [ "$server_cores" = auto ] || [ "$driver_cores" = auto ]; then
    local order
    order=$(quiet_cores)
    [ "$server_cores" = auto ] && server_cores=$(echo "$order" | head -2 | paste -sd,)
    [ "$driver_cores" = auto ] && driver_cores=$(echo "$order" | grep -vxF -f <(echo "$server_cores" | tr , '\n') |
      head -"$driver_core_count" | paste -sd,)
  fi
  rm -f "$work"/load.db*
  # shellcheck disable=SC2086
  "${run_as[@]}" taskset -c "$server_cores" "$binary" --listen 127.0.0.1:0 --db "$work/load.db" --quiet $args \
    > "$work/server.out" 2> "$work/server.err" &
  local pid=$!
  local port=""
  for _ in $(seq 1 100); do
    port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\).*/\1/p' "$work/server.out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  if [ -z "$port" ]; then echo "server did not start" >&2; cat "$work/server.err" >&2; exit 1; fi
  perf stat -x, -o "$work/perf.txt" -p "$pid" -e syscalls:sys_enter_sendmsg,syscalls:sys_enter_sendto \
    -e syscalls:sys_enter_write,syscalls:sys_enter_writev &
  local perf_pid=$!
  "${run_as[@]}" taskset -c "$driver_cores" "$bench" --connect "127.0.0.1:$port" --server-pid "$pid" --rooms "$rooms" \
    > "$work/bench.out" 2> "$work/bench.err"
  kill -INT "$perf_pid"
  wait "$perf_pid" || true
  if ! kill -0 "$pid" 2> /dev/null; then
    echo "the server ended during the run:" >&2
    tail -5 "$work/server.err" >&2
  fi
  kill -TERM "$pid" 2> /dev/null
  wait "$pid" || true
  local sends picks p50 p99 scpu dcpu d1 per_pick
  sends=$(awk -F, '/syscalls:sys_enter/ { n += $1 } END { print n + 0 }' "$work/perf.txt")
  picks=$(awk '/^accepted_picks/ { print $2 }' "$work/bench.out")
  # The table row of the bench: rooms clients threads finished seconds p50 p99 max picks msgs cpu...
  read -r _ _ _ _ _ p50 p99 _ _ _ scpu dcpu d1 _ < <(awk -v r="$rooms" '$1 == r && NF >= 13' "$work/bench.out")
  per_pick=$(awk -v s="$sends" -v p="$picks" 'BEGIN { printf "%.1f", (p > 0 ? s / p : 0) }')
  printf "%4d %6s %6d %9s %9s %8s %9s %10s %11s %11s %12s  %s | %s\n" "$run" "$label" "$rooms" "$p50" "$p99" \
    "$picks" "$sends" "$per_pick" "$scpu" "$dcpu" "$d1" "$server_cores" "$driver_cores"
  echo "$label $rooms $run $p99 $per_pick" >> "$work/rows"
}

printf "%4s %6s %6s %9s %9s %8s %9s %10s %11s %11s %12s  %s\n" run server rooms p50_us p99_us picks sends \
  sends_pick server_cpu driver_cpu driver_1thr "server | driver cores"
: > "$work/rows"
for run in $(seq 1 "$repeats"); do
  for rooms in $rooms_list; do
    [ -n "$base" ] && measure base "$base" "$base_args" "$rooms" "$run"
    measure new "$server" "$server_args" "$rooms" "$run"
  done
done
if [ -n "$base" ]; then
  # Each run's new server against the base server measured just before it.
  awk '$1 == "base" { p99[$2 " " $3] = $4; sp[$2 " " $3] = $5 }
       $1 == "new" && ($2 " " $3) in p99 {
         printf "ratio run %d, %d rooms: p99 new/base %.3f (base %.1fx new), sends per pick new/base %.2f\n",
                $3, $2, $4 / p99[$2 " " $3], p99[$2 " " $3] / $4, $5 / sp[$2 " " $3] }' "$work/rows"
fi
