#!/usr/bin/env bash
# Runs browser_test.mjs against the built page, with the title frame's hash
# taken from the native program on fresh settings. TAVONI_SCREENSHOTS=DIR
# keeps screenshots of the page to look at.
#   browser_test.sh NATIVE_TAVONI SITE_DIR REPLAY_FOLDER
set -euo pipefail
native="$1"
site="$2"
replays="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$native" --headless --frames 1 --settings "$work/fresh.sav" --hashes "$work/title" --screenshot "1:$work/title.png"
title_hash="$(awk '$1 == 1 {print $2}' "$work/title")"
# A run of the random player for the watch view, and the hash of each of
# its frames as the headless runner plays it back.
"$native" --headless --random-input 11 --frames 1600 --settings "$work/watch.sav" --record "$work/watch.tvr"
"$native" --headless --replay "$work/watch.tvr" --hashes "$work/watch.hashes"
node "$(dirname "$0")/browser_test.mjs" "$site" "$title_hash" "$work/title.png" \
  "$replays/great-chain.tvr" "$replays/great-chain.state.json" "$replays/start-hs300.sav" \
  "$work/watch.tvr" "$work/watch.hashes" ${TAVONI_SCREENSHOTS:+"$TAVONI_SCREENSHOTS"}
