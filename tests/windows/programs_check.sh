#!/usr/bin/env bash
# What scripts/windows.sh made is what a player can run and unpack: the
# window program and the console program for their subsystems, importing
# only libraries every Windows has; the libretro core exporting the entry
# points of its .def file and nothing else; the zip with its files; the
# installer for the user alone.
#   programs_check.sh BUILD_FOLDER
set -euo pipefail
build="$1"
app="$build/src/app"
root="$(cd "$(dirname "$0")/../.." && pwd)"
objdump=x86_64-w64-mingw32-objdump
fail() { echo "$*" >&2; exit 1; }

# The libraries of Windows itself; nothing of mingw's, SDL's or zlib's.
system_dlls=" advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll setupapi.dll shell32.dll user32.dll version.dll winmm.dll ws2_32.dll "
for file in tavoni.exe tavoni-cli.exe tavoni_libretro.dll; do
  [ -f "$app/$file" ] || fail "$file was not made"
  while read -r dll; do
    case "$system_dlls" in
      *" ${dll,,} "*) ;;
      *) fail "$file imports $dll, which is not a library of Windows" ;;
    esac
  done < <("$objdump" -p "$app/$file" | sed -n 's/^\tDLL Name: //p')
done

subsystem() { "$objdump" -p "$app/$1" | sed -n 's/^Subsystem[[:space:]]*\([0-9a-f]*\).*/\1/p'; }
[ "$(subsystem tavoni.exe)" = 00000002 ] || fail "tavoni.exe is not a windowed program"
[ "$(subsystem tavoni-cli.exe)" = 00000003 ] || fail "tavoni-cli.exe is not a console program"

# The version information and the icon are resources of both programs.
for file in tavoni.exe tavoni-cli.exe; do
  strings -e l "$app/$file" | grep -qx "$(sed -n 's/^project(tavoni VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")" ||
    fail "$file has no version information"
  "$objdump" -h "$app/$file" | grep -q ' \.rsrc ' || fail "$file has no resources"
done

exports="$("$objdump" -p "$app/tavoni_libretro.dll" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort)"
# Every entry point of the frontends' API (the copy of libretro.h the build
# used), and nothing else.
wanted="$(grep -o 'RETRO_API [^(]*retro_[a-z_]*(' "$root/build-windows/deps/libretro/libretro.h" |
  grep -o 'retro_[a-z_]*' | sort -u)"
[ -n "$wanted" ] || fail "no entry points in libretro.h"
[ "$exports" = "$wanted" ] || fail "the core exports other names than the libretro API: $(diff <(echo "$wanted") <(echo "$exports") | tr '\n' ' ')"

zip="$(ls "$build"/tavoni-*-windows-x64.zip)"
listing="$(unzip -Z1 "$zip" | sed 's|^[^/]*/||' | grep -v '/$' | sort | tr '\n' ' ')"
[ "$listing" = "LICENSE.txt README.txt tavoni-cli.exe tavoni.exe tavoni_libretro.dll tavoni_libretro.info " ] ||
  fail "the zip holds: $listing"
unzip -p "$zip" '*/README.txt' | grep -q $'\r$' || fail "README.txt in the zip does not have Windows line ends"

# The installer itself is tried under wine (installer_check.sh).
installer="$(ls "$build"/tavoni-*-windows-x64-setup.exe)"
"$objdump" -f "$installer" | grep -q 'file format pei-x86-64' || fail "the installer is not a 64-bit Windows program"
echo "the Windows programs, the zip and the installer are as they should be"
