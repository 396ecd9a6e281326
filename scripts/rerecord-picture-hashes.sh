#!/usr/bin/env bash
# Re-records every picture hash the suite and the docs keep, from a build of
# this tree, after the pictures changed (a redrawn sprite sheet, or a merge
# of branches that changed it): the last picture's hash in the end state of
# each reference replay (tests/data/replays/*.state.json), every frame's hash
# of the long run (tests/data/replays/long-run.hashes) and the example state
# in docs/replays.md.
#
#   scripts/rerecord-picture-hashes.sh [BUILD]
#
# BUILD is a build folder of this tree with the program in it (default:
# build, the Release build of scripts/play.sh; build it first). Only the
# hashes change: each replay must still end in the state it was recorded
# with, field for field, and leave the same settings file, or nothing is
# written and the script says which replay plays differently (then the game
# changed, and tests/data/replays/make-references.sh is the tool).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
tavoni=$build/src/app/tavoni
replays=$top/tests/data/replays
[ -x "$tavoni" ] || { echo "no program at $tavoni: build it first" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

without_hash() { grep -v '"frameHash"' "$1"; }

# Play every replay first; write nothing unless all of them end as before.
for name in great-chain long-run menu-tour; do
  every=()
  [ "$name" = long-run ] && every=(--hashes "$scratch/long-run.hashes")
  "$tavoni" --headless --replay "$replays/$name.tvr" --settings "$scratch/$name.sav" \
    --state "$scratch/$name.state.json" "${every[@]}"
  if ! diff -u <(without_hash "$replays/$name.state.json") <(without_hash "$scratch/$name.state.json") >&2; then
    echo "$name.tvr ends in another state: the game plays differently, not only the pictures" >&2
    exit 1
  fi
  if ! cmp -s "$replays/$name.end.sav" "$scratch/$name.sav"; then
    echo "$name.tvr leaves other settings: the game plays differently, not only the pictures" >&2
    exit 1
  fi
done
if [ "$(cut -d' ' -f1 "$scratch/long-run.hashes")" != "$(cut -d' ' -f1 "$replays/long-run.hashes")" ]; then
  echo "long-run.tvr shows other frames: the game plays differently, not only the pictures" >&2
  exit 1
fi

changed=0
for name in great-chain long-run menu-tour; do
  if ! cmp -s "$scratch/$name.state.json" "$replays/$name.state.json"; then
    cp "$scratch/$name.state.json" "$replays/$name.state.json"
    changed=$((changed + 1))
  fi
done
if ! cmp -s "$scratch/long-run.hashes" "$replays/long-run.hashes"; then
  cp "$scratch/long-run.hashes" "$replays/long-run.hashes"
  changed=$((changed + 1))
fi
# docs/replays.md shows the end state of great-chain.tvr.
hash=$(sed -n 's/.*"frameHash": "\([0-9a-f]*\)".*/\1/p' "$replays/great-chain.state.json")
sed -i "s/\"frameHash\": \"[0-9a-f]*\"/\"frameHash\": \"$hash\"/" "$top/docs/replays.md"
echo "picture hashes re-recorded: $changed file(s) under tests/data/replays changed; docs/replays.md shows $hash"
