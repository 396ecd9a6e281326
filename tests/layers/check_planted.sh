#!/usr/bin/env bash
# The layer check over the planted files of this folder (laid out as src/):
# it fails, and names every planted include and nothing else.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
found=$(cd "$here" && bash ../../scripts/check-layers.sh . 2>/dev/null)
status=$?
expected="./gfx/includes_game_angled.cpp:3: gfx includes game/bird.h
./hosts/sdl/includes_virtual_host.cpp:3: hosts/sdl includes hosts/virtual/virtual_host.h
./platform/includes_game.cpp:3: platform includes game/bird.h
./settings/includes_by_path.cpp:3: settings includes ../game/bird.h by a relative path
./sound/includes_game_spaced.cpp:3: sound includes game/items.h"
if [ "$status" -ne 1 ]; then
  echo "check-layers.sh ended with $status, not 1"
  exit 1
fi
diff <(echo "$expected") <(echo "$found")
