#!/usr/bin/env bash
# Runs scores_test.mjs with a temporary folder for the servers' SQLite
# files; the servers it starts are stopped at the end, whatever happened.
#   scores_test.sh TAVONI_SCORES SITE_DIR
set -euo pipefail
work="$(mktemp -d)"
finish() {
  if [ -f "$work/server.pids" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$work/server.pids"
  fi
  rm -rf "$work"
}
trap finish EXIT
node "$(dirname "$0")/scores_test.mjs" "$1" "$2" "$work"
