#!/usr/bin/env bash
# Runs scores_test.mjs with a temporary folder for the server's SQLite file;
# the server it starts is stopped at the end, whatever happened.
#   scores_test.sh TAVONI_SCORES SITE_DIR
set -euo pipefail
work="$(mktemp -d)"
finish() {
  if [ -f "$work/server.pid" ]; then kill "$(cat "$work/server.pid")" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT
node "$(dirname "$0")/scores_test.mjs" "$1" "$2" "$work"
