#!/usr/bin/env bash
# Opens the probe page that scripts/web.sh builds in headless Chromium, served from loopback, and takes a
# screenshot of it. Fails unless the page reports "probe: ok" in its title.
#
#   scripts/web_probe.sh [SCREENSHOT.png]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
webRoot=$root/build/web-deps/root
shot=${1:-$root/build/web-deps/probe.png}
[ -f "$webRoot/probe.html" ] || { echo "web_probe: no probe page in $webRoot: run scripts/web.sh" >&2; exit 1; }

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
for _ in $(seq 100); do
  port=$(sed -n 's/.* port \([0-9]*\) .*/\1/p' "$scratch/server.log" | head -1)
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$scratch/server.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "web_probe: the page server did not start" >&2; exit 1; }
url="http://127.0.0.1:$port/probe.html"

# Virtual time runs the page until it is idle (the download, compile and first frames) within the budget,
# however slow the machine.
browse() {
  chromium --headless --no-sandbox --disable-gpu --user-data-dir="$scratch/profile" --hide-scrollbars \
    --window-size=640,480 --virtual-time-budget=20000 "$@" "$url" 2>>"$scratch/chromium.log"
}
browse --dump-dom >"$scratch/dom.html"
browse --screenshot="$shot" >/dev/null
title=$(sed -n 's:.*<title>\(.*\)</title>.*:\1:p' "$scratch/dom.html")
sed -n '/<pre id="log">/,/<\/pre>/p' "$scratch/dom.html" | sed 's/<[^>]*>//g'
echo "web_probe: title \"$title\", screenshot $shot"
[ "$title" = "probe: ok" ]
