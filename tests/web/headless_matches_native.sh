#!/usr/bin/env bash
# The wasm build of the headless runner, under node, plays as the native
# program does: the same hash in every frame of both reference replays and
# of 5,000 frames of the random player, from the same fresh settings.
#   headless_matches_native.sh NATIVE_TAVONI WASM_RUNNER.js REPLAY_FOLDER
set -euo pipefail
native="$1"
wasm="$2"
replays="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Emscripten's output runs on node 20 only without its experimental fetch.
run_wasm() { node --no-experimental-fetch "$wasm" "$@"; }

compare() {
  local name="$1"
  shift
  "$native" --headless "$@" --settings "$work/$name.native.sav" --hashes "$work/$name.native" --state "$work/$name.native.json"
  run_wasm --headless "$@" --settings "$work/$name.wasm.sav" --hashes "$work/$name.wasm" --state "$work/$name.wasm.json"
  if ! cmp -s "$work/$name.native" "$work/$name.wasm"; then
    echo "$name: the frame hashes differ; first difference:" >&2
    diff "$work/$name.native" "$work/$name.wasm" | head -4 >&2
    exit 1
  fi
  cmp "$work/$name.native.json" "$work/$name.wasm.json"
  local frames
  frames=$(wc -l < "$work/$name.wasm")
  [ "$frames" -gt 0 ] || { echo "$name: no frames" >&2; exit 1; }
  echo "$name: $frames frames alike"
}

for replay in "$replays"/*.tvr; do
  compare "$(basename "$replay" .tvr)" --replay "$replay"
done
compare random-7 --random-input 7 --frames 5000
[ "$(wc -l < "$work/random-7.wasm")" -eq 5000 ]
