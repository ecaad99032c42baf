#!/usr/bin/env bash
# Installs the dependencies, builds everything (the browser build too) and runs the test suite, the window
# and browser tests included: the window tests run under a virtual display (xvfb-run), and skip, saying
# why, only where none can be started.
#   scripts/test.sh            the default suite (Debug build)
#   scripts/test.sh --asan     the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
# Further arguments go to ctest, for example: scripts/test.sh -R WindowBackendTest
set -euo pipefail
cd "$(dirname "$0")/.."
preset=dev
if [ "${1:-}" = "--asan" ]; then preset=asan; shift; fi
bash scripts/deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
# The browser build, for the tests in a real browser (label web); the sanitizer run tests the page the
# default run built, and skips those tests where none was.
if [ "$preset" = dev ]; then bash scripts/web.sh; fi
if command -v xvfb-run >/dev/null && xvfb-run -a true 2>/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$preset" -j "$(nproc)" "$@"
else
  echo "test: no virtual display could be started; the window tests will skip"
  ctest --preset "$preset" -j "$(nproc)" "$@"
fi
