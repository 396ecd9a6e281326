#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the game.
# Options after the script's name go to the game (see: scripts/play.sh --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTAVONI_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)"
exec ./build/src/app/tavoni "$@"
