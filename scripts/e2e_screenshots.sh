#!/usr/bin/env bash
# Plays the end-to-end scenarios that photograph the game (the solo challenge and a queue match against
# the embedded server, and a private room watched by a friend) and copies their pictures of the login
# screen, the menu, a match in progress, its ranking and the watched match into docs/images/ for the README.
# Run after a dev build: bash scripts/e2e_screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
BRISKO_E2E_SCREENSHOTS="$shots" ctest --preset dev -L e2e -R '^(EmbeddedServerTest|WatchTest)\.' --output-on-failure
mkdir -p docs/images
for name in login menu match result; do cp "$shots/$name.png" "docs/images/$name.png"; done
cp "$shots/watched_match.png" docs/images/watch.png
echo "e2e_screenshots: docs/images/{login,menu,match,result,watch}.png"
