#!/usr/bin/env bash
# Two builds of the game against the same floods, one after the other, then their ratios.
#
#   bench/client_flood.sh --before OLD_BRISKO [--after NEW_BRISKO] [--driver BENCH_CLIENT_FLOOD]
#                         [--seconds S] [--kinds "refusal login heads start clear"] [--memory-kb KB]
#
# Chat lines at 20,000 a second and flat out, then each other kind flat out. Both games run under
# the same address-space cap (4 GB by default), so an old build that grows without end fails there
# instead of taking the machine's memory from everyone else.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
before=""
after="$here/build/release/src/client/brisko"
driver="$here/build/dev/bench/bench_client_flood"
seconds=15
kinds="refusal login heads start clear"
memory_kb=4000000
while [[ $# -gt 0 ]]; do
  case "$1" in
    --before) before="$2" ;;
    --after) after="$2" ;;
    --driver) driver="$2" ;;
    --seconds) seconds="$2" ;;
    --kinds) kinds="$2" ;;
    --memory-kb) memory_kb="$2" ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
[[ -x "$before" ]] || { echo "--before: no game program at '$before'" >&2; exit 2; }
out="$(mktemp)"
trap 'rm -f "$out"' EXIT

run() {  # label program kind runs
  (ulimit -v "$memory_kb"; "$driver" --client "$2" --label "$1" --kind "$3" --runs "$4" --seconds "$seconds") |
    tail -n +2 | tee -a "$out"
}

printf '%-12s %-16s %9s %8s %10s %10s %12s %9s %9s %9s %9s  %s\n' build flood sent answers median_ms max_ms \
  after_max_ms recovered rss0_mb rss_pk_mb rss_end log
for rate in 20000 0; do
  run before "$before" chat "$rate"
  run after "$after" chat "$rate"
done
for kind in $kinds; do
  run before "$before" "$kind" 0
  run after "$after" "$kind" 0
done

echo
echo "before / after, same flood (max state latency during the flood; peak resident memory):"
python3 - "$out" <<'EOF'
import sys
rows = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) < 3 or parts[0] not in ("before", "after"):
        continue
    # The flood's name is one or two words ("20000/s", "flat out", "start flat out").
    words = 2 if parts[2] == "out" else 1
    if parts[3:4] == ["out"]:
        words = 3
    flood = " ".join(parts[1:1 + words])
    rest = parts[1 + words:]
    if len(rest) < 9 or rest[0] == "failed:":
        rows.setdefault(flood, {})[parts[0]] = None
        continue
    rows.setdefault(flood, {})[parts[0]] = (float(rest[3]), float(rest[7]))
for flood, pair in rows.items():
    b, a = pair.get("before"), pair.get("after")
    if not b or not a:
        print(f"  {flood:18s} (a run failed; see above)")
        continue
    print(f"  {flood:18s} max latency {b[0]:9.1f} / {a[0]:7.1f} ms = {b[0] / a[0]:7.1f}x"
          f"   peak memory {b[1]:6.0f} / {a[1]:4.0f} MB = {b[1] / a[1]:5.1f}x")
EOF
