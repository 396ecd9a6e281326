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
node "$(dirname "$0")/browser_test.mjs" "$site" "$title_hash" "$work/title.png" \
  "$replays/great-chain.tvr" "$replays/great-chain.state.json" "$replays/start-hs300.sav" ${TAVONI_SCREENSHOTS:+"$TAVONI_SCREENSHOTS"}
