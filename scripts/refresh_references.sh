#!/usr/bin/env bash
# Refreshes the screenshot tests' reference pictures (tests/client/screenshots/reference/) after a
# change of look that is meant: builds the dev preset and runs the client tests with
# BRISKO_UPDATE_REFERENCES=1, which rewrites every reference that is missing or differs beyond the
# tolerance and leaves the others as they are. Then lists what changed, to look at before committing.
#   bash scripts/refresh_references.sh              every client test
#   bash scripts/refresh_references.sh -R MainMenu  further arguments go to ctest
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"
BRISKO_UPDATE_REFERENCES=1 ctest --preset dev -j "$(nproc)" -L client "$@"
echo "refresh_references: changed pictures (git status tests/client/screenshots/reference):"
git status --short tests/client/screenshots/reference
