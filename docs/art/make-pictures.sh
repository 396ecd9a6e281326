#!/usr/bin/env bash
# Makes the pictures of docs/art.md and the README's screenshots with the
# game's own tools: the headless runner's screenshots of the reference
# replays and the sheet as PNG, joined and scaled by png_join.py.
#
#   docs/art/make-pictures.sh BUILD [BEFORE_BUILD]
#
# BUILD is a Release build of this tree (default: build at the top).
# BEFORE_BUILD, a Release build of the tree before the redraw, adds the
# "before" halves of the comparisons and writes the pictures of
# docs/art.md; without it only the README's screenshots are made.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
replays=$top/tests/data/replays
join="python3 $here/png_join.py"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shots BUILD NAME REPLAY DISPLAY FRAME...: screenshots NAME-DISPLAY-FRAME.png
shots() {
  local tavoni=$1/src/app/tavoni name=$2 replay=$3 display=$4
  shift 4
  local args=()
  for frame in "$@"; do args+=(--screenshot "$frame:$scratch/$name-$display-$frame.png"); done
  "$tavoni" --headless --display "$display" --replay "$replay" --settings "$scratch/x.sav" "${args[@]}"
}

# The README: the title on fresh settings, a run and its end, at 2x.
"$build/src/app/tavoni" --headless --frames 10 --settings "$scratch/fresh.sav" --screenshot "10:$scratch/title.png"
shots "$build" after "$replays/great-chain.tvr" color 450 700
$join "$top/docs/screenshots/title.png" 2 "$scratch/title.png"
$join "$top/docs/screenshots/run.png" 2 "$scratch/after-color-450.png"
$join "$top/docs/screenshots/game-over.png" 2 "$scratch/after-color-700.png"

# The sheet, black where it is keyed, at 2x: the pictures above the font,
# and the logo with the rows below it.
"$build/tools/tavoni-sheet-png" "$scratch/sheet-after.png" 2 --black --crop 0,0,256,80
"$build/tools/tavoni-sheet-png" "$scratch/logo-after.png" 2 --black --crop 0,145,256,47
"$build/tools/tavoni-sheet-png" "$scratch/bird-after.png" 4 --black --crop 0,0,192,16
"$build/tools/tavoni-sheet-png" "$scratch/ember-after.png" 4 --black --crop 0,160,192,16

# The play field: the chain at frames 450 (invincible, popups) and 600 on
# the three displays, the long run late on (the field full of bones, shots
# in flight).
shots "$build" after "$replays/great-chain.tvr" gray4 600
shots "$build" after "$replays/great-chain.tvr" gray2 600
shots "$build" after "$replays/great-chain.tvr" color 600
shots "$build" after "$replays/long-run.tvr" color 481 5400
shots "$build" after "$replays/long-run.tvr" gray4 5400

if [ -n "$before" ]; then
  "$before/tools/tavoni-sheet-png" "$scratch/sheet-before.png" 2 --black --crop 0,0,256,80
  "$before/tools/tavoni-sheet-png" "$scratch/logo-before.png" 2 --black --crop 0,145,256,47
  "$before/tools/tavoni-sheet-png" "$scratch/bird-before.png" 4 --black --crop 0,0,192,16
  "$before/tools/tavoni-sheet-png" "$scratch/ember-before.png" 4 --black --crop 0,160,192,16
  for display in color gray4 gray2; do shots "$before" before "$replays/great-chain.tvr" $display 450 600; done
  shots "$before" before "$replays/long-run.tvr" color 481 5400
  shots "$before" before "$replays/long-run.tvr" gray4 5400
  $join --below "$here/sheet.png" 1 "$scratch/sheet-before.png" "$scratch/sheet-after.png"
  $join --below "$here/sheet-lower.png" 1 "$scratch/logo-before.png" "$scratch/logo-after.png"
  $join --below "$here/birds.png" 1 "$scratch/bird-before.png" "$scratch/bird-after.png"
  $join --below "$here/birds-invincible.png" 1 "$scratch/ember-before.png" "$scratch/ember-after.png"
  $join "$here/field-450.png" 2 "$scratch/before-color-450.png" "$scratch/after-color-450.png"
  $join "$here/field-600.png" 2 "$scratch/before-color-600.png" "$scratch/after-color-600.png"
  $join "$here/field-600-grey.png" 1 "$scratch/before-gray4-600.png" "$scratch/after-gray4-600.png" \
    "$scratch/before-gray2-600.png" "$scratch/after-gray2-600.png"
  $join "$here/field-long.png" 2 "$scratch/before-color-5400.png" "$scratch/after-color-5400.png"
  $join "$here/field-long-grey.png" 1 "$scratch/before-gray4-5400.png" "$scratch/after-gray4-5400.png"
  # The popups of 120 and 130 over the invincible bird, at four times.
  $join --crop 120,110,80,70 "$here/popups.png" 4 "$scratch/before-color-481.png" "$scratch/after-color-481.png"
  # Every popup cell, 10 to 320, at four times.
  "$before/tools/tavoni-sheet-png" "$scratch/popups-before.png" 4 --black --crop 0,72,256,8
  "$build/tools/tavoni-sheet-png" "$scratch/popups-after.png" 4 --black --crop 0,72,256,8
  $join --below "$here/popup-cells.png" 1 "$scratch/popups-before.png" "$scratch/popups-after.png"
fi
echo "made: $(cd "$top" && ls docs/screenshots/*.png docs/art/*.png 2>/dev/null | tr '\n' ' ')"
