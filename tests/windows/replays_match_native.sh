#!/usr/bin/env bash
# tavoni-cli.exe under wine plays the reference replays and the random
# player as the native program does, frame for frame:
#   replays_match_native.sh PREFIX NATIVE_TAVONI TAVONI_CLI_EXE REPLAY_FOLDER
set -euo pipefail
here="$(dirname "$0")"
prefix="$(realpath -m "$1")"
status=0
why="$(bash "$here/wine_prefix.sh" "$prefix")" || status=$?
if [ "$status" -eq 77 ]; then
  printf 'wine: Skipped\n%s\n' "$why"
  exit 77
fi
[ "$status" -eq 0 ] || exit "$status"
export WINEPREFIX="$prefix" WINEDEBUG=-all
exec bash "$here/../headless_matches_native.sh" "$2" "$4" wine "$3"
