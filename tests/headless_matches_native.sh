#!/usr/bin/env bash
# Another build of the headless runner plays as the native program does: the
# same hash in every frame of every reference replay and of 5,000 frames of
# the random player, from the same fresh settings, and the same end state.
#   headless_matches_native.sh NATIVE_TAVONI REPLAY_FOLDER RUNNER...
# RUNNER... is the other build's command (node and the wasm runner, wine and
# tavoni-cli.exe); the runner's options follow it.
set -euo pipefail
native="$1"
replays="$2"
shift 2
runner=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run_other() { "${runner[@]}" "$@"; }

compare() {
  local name="$1"
  shift
  "$native" --headless "$@" --settings "$work/$name.native.sav" --hashes "$work/$name.native" --state "$work/$name.native.json"
  run_other --headless "$@" --settings "$work/$name.other.sav" --hashes "$work/$name.other" --state "$work/$name.other.json"
  if ! cmp -s "$work/$name.native" "$work/$name.other"; then
    echo "$name: the frame hashes differ; first difference:" >&2
    diff "$work/$name.native" "$work/$name.other" | head -4 >&2
    exit 1
  fi
  cmp "$work/$name.native.json" "$work/$name.other.json"
  local frames
  frames=$(wc -l < "$work/$name.other")
  [ "$frames" -gt 0 ] || { echo "$name: no frames" >&2; exit 1; }
  echo "$name: $frames frames alike"
}

for replay in "$replays"/*.tvr; do
  compare "$(basename "$replay" .tvr)" --replay "$replay"
done
compare random-7 --random-input 7 --frames 5000
[ "$(wc -l < "$work/random-7.other")" -eq 5000 ]
