#!/usr/bin/env bash
# The installer under wine, as a player runs it (silently here): the game
# goes into the user's own programs folder with its uninstaller and a Start
# menu entry, and the uninstaller takes it all away again.
#   wine_prefix.sh PREFIX bash installer_check.sh INSTALLER
set -euo pipefail
installer="$1"
fail() { echo "$*" >&2; exit 1; }
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }

local_data="$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')"
[ -n "$local_data" ] || fail "wine gives no %LOCALAPPDATA%"
target="$(unix_path "$local_data\\Programs\\tavoni")"
rm -rf "$target"
timeout 120 wine "$installer" /S || fail "the installer failed"
wineserver -w
for file in tavoni.exe tavoni-cli.exe tavoni_libretro.dll LICENSE.txt README.txt Uninstall.exe; do
  [ -f "$target/$file" ] || fail "the installer did not put $file in $target"
done
shortcut="$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/tavoni/tavoni.lnk' | head -1)"
[ -n "$shortcut" ] || fail "the installer made no Start menu entry"
# Both programs start in the game's own main(), windowed or not.
for program in tavoni.exe tavoni-cli.exe; do
  timeout 60 wine "$target/$program" --version | tr -d '\r' | grep -qx 'tavoni [0-9.]*' ||
    fail "the installed $program does not start"
done

# The uninstaller copies itself away and runs from there: wait for it.
timeout 120 wine "$target/Uninstall.exe" /S || fail "the uninstaller failed"
wineserver -w
[ ! -e "$target/tavoni.exe" ] || fail "the uninstaller left the game in $target"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start menu entry"
echo "installed in $target with its Start menu entry, and uninstalled"
