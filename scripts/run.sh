#!/usr/bin/env bash
# Installs the dependencies, builds the game and starts it (against the embedded server unless
# --server URL is given). Extra arguments go to the game, for example: scripts/run.sh --headless
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/src/client/brisko "$@"
