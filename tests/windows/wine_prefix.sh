#!/usr/bin/env bash
# Makes the wine prefix of the tests under wine, once (under a lock, as the
# tests run side by side), with the user's application data in a folder
# whose name is not ASCII:
#   wine_prefix.sh PREFIX
# Prints the Linux path of that application data folder (%APPDATA%) and
# exits 0; where wine cannot start, prints why and exits 77 (the tests then
# skip with that reason).
set -uo pipefail
prefix="$(realpath -m "$1")"
export WINEPREFIX="$prefix" WINEDEBUG=-all LANG=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
profile='Zoë Ünïcødé ☃'

if ! command -v wine >/dev/null; then
  echo "wine is not installed (scripts/setup.sh windows installs it)"
  exit 77
fi
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.tavoni-ready" ]; then
  rm -rf "$prefix"
  if ! timeout 300 wineboot -i >"$prefix.log" 2>&1 || ! timeout 60 wineserver -w; then
    echo "wine cannot start here: $(tail -n 3 "$prefix.log" | tr '\n' ' ')"
    exit 77
  fi
  # The profile's application data in a folder of a name beyond ASCII, as
  # many players' profiles are.
  if ! timeout 60 wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
      /v AppData /t REG_EXPAND_SZ /d "C:\\users\\$profile\\AppData\\Roaming" /f >>"$prefix.log" 2>&1 ||
      ! timeout 60 wineserver -w; then
    echo "wine cannot change its registry here: $(tail -n 3 "$prefix.log" | tr '\n' ' ')"
    exit 77
  fi
  mkdir -p "$prefix/drive_c/users/$profile/AppData/Roaming"
  touch "$prefix/.tavoni-ready"
fi
echo "$prefix/drive_c/users/$profile/AppData/Roaming"
