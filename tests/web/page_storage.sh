#!/usr/bin/env bash
# The page in headless Chromium, as a phone player meets it: the first visit shows the privacy dialog, a
# tap agrees, and after a reload (the same browser profile) the data folder comes back from the browser's
# storage, so the dialog does not. Then the sign-in prompt's field takes text through the browser's own
# text editing (the path of an IME's or a phone keyboard's text). Skipped, saying why, without the page.
#
#   tests/web/page_storage.sh WEBROOT       WEBROOT/play/ holds the page (scripts/web.sh)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
webRoot=${1:?usage: page_storage.sh WEBROOT}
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

# The page is 540x960 CSS pixels, half the game's 1080x1920 canvas: a point of the canvas is at half its
# coordinates. The privacy dialog's agree button is at (750, 1490), the login's start button at
# (540, 1330).
node --experimental-websocket "$root/web/tools/page_steps.mjs" --profile "$scratch/profile" --timeout 150 \
  "http://127.0.0.1:$port/play/" \
  'log=UIPrivacyPolicyModel' frames=10 tap=375,745 'log=screens: UIMainModel > UILoginModel$' frames=30 \
  reload 'log=\[Login\] Init' frames=60 'absent=UIPrivacyPolicyModel' \
  tap=270,665 "js=document.activeElement && document.activeElement.tagName === 'TEXTAREA'" \
  type=小明 "js=document.activeElement.value === ''"
