#!/usr/bin/env bash
# Re-makes the reference replays of the test suite, the end states and the
# settings files the suite expects of them. Run it from anywhere, with the build folder of a
# Release build as its argument (default: build-rel at the top):
#
#   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel -j4
#   tests/data/replays/make-references.sh build-rel
#
# Only when the game changes on purpose: a replay is the input of one build;
# a build that plays differently refuses it or ends elsewhere, and the suite
# says so. Look at the new runs (the screenshots below) before committing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
build=$(cd "${1:-$top/build-rel}" && pwd)
autopilot=$build/tools/tavoni-autopilot
tavoni=$build/src/app/tavoni
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The settings both sessions start from: the defaults, but with a high score
# of 3000 points (300 in tens) that the chase run has to beat.
#   wait 19, high score 300, checksum 319, the eight default key codes, sound on
printf '\x13\x00\x2c\x01\x3f\x01\x00\x00' >"$here/start-hs300.sav"
printf '\x26\x00\x00\x00\x27\x00\x00\x00\x28\x00\x00\x00\x25\x00\x00\x00' >>"$here/start-hs300.sav"
printf '\xc1\x00\x00\x00\xc2\x00\x00\x00\xc3\x00\x00\x00\xc4\x00\x00\x00' >>"$here/start-hs300.sav"
printf '\x01\x00\x00\x00' >>"$here/start-hs300.sav"

# A run that reaches a chain of 20 ("Great"), then "Game Over" with a new
# high score.
"$autopilot" chase --settings "$here/start-hs300.sav" --record "$here/great-chain.tvr"
# A longer run that chases links until creatures have shot, a flyer was
# caught and a popup of three digits showed, then ends at "Game Over".
"$autopilot" long --settings "$here/start-hs300.sav" --record "$here/long-run.tvr"
# The menu: the sound switch, the frame delay, "Reset", "Quit".
"$autopilot" menu --settings "$here/start-hs300.sav" --record "$here/menu-tour.tvr"

for name in great-chain long-run menu-tour; do
  "$tavoni" --headless --replay "$here/$name.tvr" --state "$here/$name.state.json" --settings "$scratch/$name.sav"
  cp "$scratch/$name.sav" "$here/$name.end.sav"
done
# Every frame's picture of the long run.
"$tavoni" --headless --replay "$here/long-run.tvr" --hashes "$here/long-run.hashes" --settings "$scratch/h.sav"
# The last picture of each, to look at.
"$tavoni" --headless --replay "$here/great-chain.tvr" --settings "$scratch/x.sav" \
  --screenshot "$(grep -o '"frame": [0-9]*' "$here/great-chain.state.json" | grep -o '[0-9]*'):$top/great-chain-end.png"
echo "made: $(ls "$here"/*.tvr | xargs -n1 basename | tr '\n' ' ')"
echo "look at $top/great-chain-end.png (\"Game Over\" and the new high score), then remove it"
