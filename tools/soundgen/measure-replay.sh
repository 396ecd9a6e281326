#!/usr/bin/env bash
# Plays a replay in the game's window on a virtual X server with SDL's disk
# audio driver, so that everything the game mixed lands in a file, then
# measures the separate sounds of that recording (their peaks and median).
#
#   tools/soundgen/measure-replay.sh BUILD [REPLAY] [RECORDING | --doc]
#
# BUILD is a build folder (with tools), REPLAY defaults to the reference
# replay great-chain.tvr, RECORDING (raw 8-bit unsigned mono at 11025 Hz)
# to a temporary file. --doc writes the summary into docs/sounds.md, in its
# section "Heard in the window".
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: measure-replay.sh BUILD [REPLAY] [RECORDING]}" && pwd)
replay=${2:-$top/tests/data/replays/great-chain.tvr}
scratch=$(mktemp -d)
recording=$scratch/output.raw
doc=()
if [ "${3:-}" = --doc ]; then
  doc=(--doc "$top/docs/sounds.md" --replay "$(basename "$replay")")
elif [ -n "${3:-}" ]; then
  recording=$3
fi
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# The server picks a free display itself and names it on fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || { echo "Xvfb did not start: $(cat "$scratch/xvfb.log")" >&2; exit 1; }

DISPLAY=":$(head -n1 "$scratch/display")" XDG_DATA_HOME="$scratch/data" \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" \
  "$build/src/app/tavoni" --scale 1 --replay "$replay" --settings "$scratch/replay.sav" --state "$scratch/state.json"
"$build/tools/soundgen/sound_bank_report" --capture "$recording" "${doc[@]}"
