#!/usr/bin/env bash
# One browser test for CTest (label web): makes sure of its driver and its page, then runs it. Exits 77
# (CTest's skip), saying why, where the browser build, the browser or the driver cannot be had.
#
#   tests/web/run.sh net_page|game SERVER CLIENT SHOT_COMPARE
#   BRISKO_WEB_ROOT=DIR   the game's web root (default build/web/root, where scripts/web.sh puts it)
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
test=$1
server=$2
skip() { echo "SKIP: $*"; exit 77; }

webRoot=${BRISKO_WEB_ROOT:-$root/build/web/root}
# What each test needs built comes first: where it is not, nothing is fetched for a test that skips.
case $test in
  net_page)
    [ -f "$root/build/web-deps/stamps/SDL2_image.stamp" ] || skip "the browser's libraries are not built (scripts/web.sh)" ;;
  game)
    [ -f "$webRoot/play/index.html" ] ||
      skip "no browser build of the game in $webRoot/play/ (scripts/web.sh builds it)" ;;
esac
command -v node >/dev/null || skip "no node"
[ -x /usr/bin/chromium ] || skip "no chromium (scripts/web.sh installs it)"
modules=$root/build/web-test
bash "$root/scripts/web_test_deps.sh" "$modules" || skip "puppeteer-core could not be installed from npm"
export BRISKO_WEB_TEST_MODULES=$modules/node_modules

case $test in
  net_page)
    out=$(bash "$root/scripts/web_net.sh") || { echo "$out"; exit 1; }
    netRoot=${out##*web root: }
    exec node "$here/net_page.mjs" "$server" "$netRoot" "$root/assets/web/brisko" \
      "$root/assets/GameRes/UI/Menu/IconStart.png"
    ;;
  game)
    exec node "$here/game.mjs" "$server" "$webRoot" "$root" "$3" "$4"
    ;;
  *) echo "run.sh: no browser test named $test" >&2; exit 2 ;;
esac
