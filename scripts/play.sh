#!/usr/bin/env bash
# Installs what is missing for playing, builds a Release build and starts
# the game. Once the build is up to date it says nothing of it; a failing
# build shows its output. Options after the script's name go to the game
# (see: scripts/play.sh --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh play
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if [ ! -f build/CMakeCache.txt ]; then
  echo "play: configuring the build in build/"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVONI_BUILD_TESTS=OFF >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
fi
if ! cmake --build build -j "$(nproc)" >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
rm -f "$log"
trap - EXIT
exec ./build/src/app/tavoni "$@"
