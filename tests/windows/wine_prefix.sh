#!/usr/bin/env bash
# Makes the wine prefix of the tests under wine, once (under a lock, as the
# tests run side by side), with the user's application data in a folder
# whose name is not ASCII:
#   wine_prefix.sh PREFIX              prints the Linux path of that folder
#   wine_prefix.sh PREFIX COMMAND...   runs the command with wine set up there
# Where wine cannot start, says why and exits 77: the test skips with that
# reason.
set -uo pipefail
prefix="$(realpath -m "$1")"
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
profile='Zoë Ünïcødé ☃'

skip() {
  # A test that runs a command says it was skipped, and why, as ctest's
  # summary reads it.
  if [ "$commanded" -eq 1 ]; then echo "wine: Skipped"; fi
  echo "$1"
  exit 77
}
commanded=$(( $# > 0 ? 1 : 0 ))
if ! command -v wine >/dev/null; then
  skip "wine is not installed (scripts/setup.sh windows installs it)"
fi
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.tavoni-ready" ]; then
  rm -rf "$prefix"
  if ! timeout 300 wineboot -i >"$prefix.log" 2>&1 || ! timeout 60 wineserver -w; then
    skip "wine cannot start here: $(tail -n 3 "$prefix.log" | tr '\n' ' ')"
  fi
  # The profile's application data in a folder of a name beyond ASCII, as
  # many players' profiles are.
  if ! timeout 60 wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
      /v AppData /t REG_EXPAND_SZ /d "C:\\users\\$profile\\AppData\\Roaming" /f >>"$prefix.log" 2>&1 ||
      ! timeout 60 wineserver -w; then
    skip "wine cannot change its registry here: $(tail -n 3 "$prefix.log" | tr '\n' ' ')"
  fi
  mkdir -p "$prefix/drive_c/users/$profile/AppData/Roaming"
  touch "$prefix/.tavoni-ready"
fi
exec 9>&-
[ "$commanded" -eq 1 ] || { echo "$prefix/drive_c/users/$profile/AppData/Roaming"; exit 0; }
exec "$@"
