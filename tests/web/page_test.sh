#!/usr/bin/env bash
# Opens the page in headless Chromium, served from loopback, and runs web/tools/page_steps.mjs's steps on
# it (one browser profile for all of them, so its storage lasts across reloads). Skipped, saying why,
# where the page was not built.
#
#   tests/web/page_test.sh WEBROOT STEP...       WEBROOT/play/ holds the page (scripts/web.sh)
#
# The page is 540x960 CSS pixels, half the game's 1080x1920 canvas: a point of the canvas is at half its
# coordinates on the page.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
webRoot=${1:?usage: page_test.sh WEBROOT STEP...}
shift
skip() { echo "skipped: $*"; exit 77; }
[ -f "$webRoot/play/index.html" ] || skip "no page in $webRoot/play: build it with scripts/web.sh"
command -v chromium >/dev/null || skip "no chromium (scripts/web.sh installs it)"
command -v node >/dev/null || skip "no node"

scratch=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# A port the system picks, read back from the server's first line.
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$webRoot" >"$scratch/server.log" 2>&1 &
server=$!
port=""
while [ -z "$port" ]; do
  kill -0 "$server" 2>/dev/null || { cat "$scratch/server.log" >&2; exit 1; }
  port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$scratch/server.log" | head -1)
  [ -n "$port" ] || sleep 0.1
done

node --experimental-websocket "$root/web/tools/page_steps.mjs" --profile "$scratch/profile" --timeout 150 \
  "http://127.0.0.1:$port/play/" "$@"
