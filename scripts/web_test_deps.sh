#!/usr/bin/env bash
# Installs the browser tests' Node driver (puppeteer-core, from npm, pinned by tests/web/package-lock.json)
# into build/web-test/node_modules. It drives Debian's chromium (scripts/web.sh installs it) and downloads
# no browser of its own. Once installed, a second run only compares the lock file and returns.
#
#   scripts/web_test_deps.sh [FOLDER]     default: build/web-test
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${1:-$root/build/web-test}
lock=$root/tests/web/package-lock.json
mkdir -p "$dir"
if [ -f "$dir/.installed" ] && cmp -s "$lock" "$dir/.installed"; then exit 0; fi
command -v npm >/dev/null || { echo "web_test_deps: npm is missing" >&2; exit 1; }
cp "$root/tests/web/package.json" "$lock" "$dir/"
# The browser is the system's: puppeteer-core never downloads one, and no install script runs.
(cd "$dir" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
cp "$lock" "$dir/.installed"
echo "web_test_deps: puppeteer-core in $dir/node_modules"
