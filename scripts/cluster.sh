#!/usr/bin/env bash
# A local cluster of brisko-server processes on one shared PostgreSQL store, behind HAProxy, with Redis
# beside them, everything in one folder:
#   scripts/cluster.sh up --processes N --dir DIR [--server PATH] [--web-root DIR]
#   scripts/cluster.sh down --dir DIR
# "up" returns once everything answers and prints
#   players: 127.0.0.1:PORT                  (HAProxy: the one address players connect to)
#   process K: 127.0.0.1:PORT pid PID        (each process's own player port, reachable directly too)
# "down" stops everything "up" started in DIR and leaves nothing running; the accounts stay in DIR's
# database for the next "up". Until presence and the relay between processes exist, each process is a
# game of its own for rooms and the queue; only accounts, scores and rankings are shared.
#
# PostgreSQL listens on a Unix socket in DIR/postgres only; run as root (PostgreSQL refuses root), it
# runs as the postgres user that Debian's package creates, on a folder that user owns. Redis and HAProxy
# take free loopback ports; the servers take any free port and say which.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
die() {
  echo "cluster: $*" >&2
  exit 1
}

command=${1:-}
[ -n "$command" ] || usage
shift
processes=2
dir=
server=${BRISKO_SERVER:-$root/build/dev/src/server/brisko-server}
webroot=$root/assets/web
while [ $# -gt 0 ]; do
  case $1 in
    --processes) processes=${2:?}; shift 2 ;;
    --dir) dir=${2:?}; shift 2 ;;
    --server) server=${2:?}; shift 2 ;;
    --web-root) webroot=${2:?}; shift 2 ;;
    *) usage ;;
  esac
done
[ -n "$dir" ] || usage
case $processes in '' | *[!0-9]* | 0) die "--processes takes a whole number from 1" ;; esac

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
as_postgres=()
[ "$(id -u)" -eq 0 ] && as_postgres=(runuser -u postgres --)

# A free loopback port (the kernel's choice, released again for the program that takes it).
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits up to 30 s for a command to succeed, while the process pid lives.
wait_for() {
  local what=$1 pid=$2
  shift 2
  for _ in $(seq 300); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    alive "$pid" || die "$what ended (logs in $dir)"
    sleep 0.1
  done
  die "$what did not answer within 30 s (logs in $dir)"
}

alive() { kill -0 "$1" 2>/dev/null; }

# Stops processes by their pids, all at once: TERM, then KILL for any still there after 10 s.
stop_pids() {
  kill -TERM "$@" 2>/dev/null || true
  for _ in $(seq 100); do
    local left=0
    for pid in "$@"; do alive "$pid" && left=1; done
    [ $left -eq 0 ] && return 0
    sleep 0.1
  done
  kill -KILL "$@" 2>/dev/null || true
}

pg_ctl() { "${as_postgres[@]}" "$pgbin/pg_ctl" -D "$dir/postgres/data" "$@"; }

down() {
  [ -d "$dir" ] || die "no cluster folder $dir"
  local pids=()
  [ -f "$dir/pids" ] && read -r -a pids <"$dir/pids" || true
  [ ${#pids[@]} -eq 0 ] || stop_pids "${pids[@]}"
  if [ -f "$dir/postgres/data/postmaster.pid" ]; then
    pg_ctl -m fast -w -t 30 stop >/dev/null 2>&1 || pg_ctl -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -f "$dir/pids" "$dir/cluster.txt"
}

# Keeps a pid for "down", at once, so that a failure half-way stops what was started.
keep_pid() { echo -n "$1 " >>"$dir/pids"; }
last_pid() { read -r -a kept <"$dir/pids" || true; echo "${kept[-1]}"; }

start_postgres() {
  [ -n "$pgbin" ] || die "PostgreSQL is not installed (scripts/deps.sh installs it)"
  mkdir -p "$dir/postgres"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir/postgres"
    runuser -u postgres -- test -w "$dir/postgres" ||
      die "the postgres user cannot reach $dir (a folder above it is closed to others); choose one under /tmp"
  fi
  if [ ! -f "$dir/postgres/data/PG_VERSION" ]; then
    "${as_postgres[@]}" "$pgbin/initdb" -D "$dir/postgres/data" -A trust -U brisko -E UTF8 --locale=C.UTF-8 \
      --no-instructions >"$dir/postgres/initdb.log" 2>&1 || die "initdb failed: see $dir/postgres/initdb.log"
  fi
  pg_ctl -l "$dir/postgres/server.log" -w -t 60 \
    -o "-k $dir/postgres -p 5432 -c listen_addresses= -c max_connections=200" start >/dev/null ||
    die "PostgreSQL did not start: see $dir/postgres/server.log"
  "$pgbin/psql" -h "$dir/postgres" -U brisko -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname = 'brisko'" |
    grep -q 1 || "$pgbin/createdb" -h "$dir/postgres" -U brisko brisko || die "cannot make the database brisko"
}

start_redis() {
  mkdir -p "$dir/redis"
  redis_port=$(free_port)
  setsid redis-server --port "$redis_port" --bind 127.0.0.1 --dir "$dir/redis" --daemonize no --save "" \
    --appendonly no --logfile "$dir/redis/redis.log" </dev/null >>"$dir/redis/redis.log" 2>&1 &
  keep_pid $!
  wait_for "Redis" "$(last_pid)" redis-cli -p "$redis_port" ping
}

# Starts process K and prints its port once it listens.
start_server() {
  local k=$1 log=$dir/server-$1.log
  setsid "$server" --listen 127.0.0.1:0 --store "$store" --web-root "$webroot" </dev/null >"$log" 2>&1 &
  local pid=$!
  keep_pid "$pid"
  for _ in $(seq 300); do
    local port
    port=$(sed -n 's/^brisko-server listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$log")
    if [ -n "$port" ]; then
      echo "$k $port $pid"
      return 0
    fi
    alive "$pid" || die "process $k ended: $(tail -3 "$log")"
    sleep 0.1
  done
  die "process $k did not listen within 30 s: see $log"
}

write_haproxy_config() {
  {
    echo "# Made by scripts/cluster.sh: players connect to the frontend; each process is checked on /healthz."
    echo "global"
    # Two descriptors a connection, and some to spare, within what this shell may open.
  echo "  maxconn $(( $(ulimit -n) / 2 - 64 ))"
    echo "defaults"
    echo "  mode tcp"
    echo "  timeout connect 5s"
    # A WebSocket stays open for a whole session and is quiet between heartbeats.
    echo "  timeout client 1h"
    echo "  timeout server 1h"
    echo "  timeout tunnel 1h"
    echo "  timeout client-fin 10s"
    echo "  timeout server-fin 10s"
    echo "frontend players"
    echo "  bind 127.0.0.1:$players_port"
    echo "  default_backend processes"
    echo "backend processes"
    echo "  balance leastconn"
    echo "  option httpchk GET /healthz"
    echo "  http-check expect status 200"
    echo "  default-server inter 1s fall 2 rise 1"
    while read -r k port _; do echo "  server process$k 127.0.0.1:$port check"; done <"$dir/cluster.txt"
  } >"$dir/haproxy.cfg"
}

up() {
  [ -x "$server" ] || die "no brisko-server at $server (build it, or give --server PATH)"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ -f "$dir/pids" ]; then
    for pid in $(cat "$dir/pids"); do alive "$pid" && die "a cluster is up in $dir already: down first"; done
  fi
  rm -f "$dir/pids" "$dir/cluster.txt"
  trap 'status=$?; if [ $status -ne 0 ]; then echo "cluster: stopping what was started" >&2; down; fi' EXIT
  start_postgres
  store="postgresql:///brisko?host=$dir/postgres&port=5432&user=brisko"
  start_redis
  for k in $(seq "$processes"); do start_server "$k" >>"$dir/cluster.txt"; done
  players_port=$(free_port)
  write_haproxy_config
  haproxy -c -q -f "$dir/haproxy.cfg" || die "the generated HAProxy configuration is refused: $dir/haproxy.cfg"
  setsid haproxy -db -f "$dir/haproxy.cfg" </dev/null >"$dir/haproxy.log" 2>&1 &
  keep_pid $!
  wait_for "HAProxy" "$(last_pid)" curl -sf "http://127.0.0.1:$players_port/healthz"
  while read -r k port pid; do wait_for "process $k" "$pid" curl -sf "http://127.0.0.1:$port/healthz"; done \
    <"$dir/cluster.txt"
  echo "redis: 127.0.0.1:$redis_port" >"$dir/redis.txt"
  echo "players: 127.0.0.1:$players_port"
  while read -r k port pid; do echo "process $k: 127.0.0.1:$port pid $pid"; done <"$dir/cluster.txt"
}

case $command in
  up) up ;;
  down) down ;;
  *) usage ;;
esac
