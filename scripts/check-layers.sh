#!/usr/bin/env bash
# Checks that includes point down only between the layers of src/:
#   server -> app -> core (game, gfx, sound, settings) -> platform -> system,
#   hosts -> input -> platform and system,
# and, inside the core, that graphics, sound and settings do not reach up
# into the game. Every include of a header of ours counts, in quotes or in
# angle brackets, with or without spaces around the #; an include by a
# relative path ("../game/bird.h") is refused too, as it would get past the
# compiler. Prints every include that points up or sideways and exits 1 when
# there is one. The build holds the libraries to the same rule (see
# src/CMakeLists.txt); this says it from the sources alone, with the line.
#
# check-layers.sh [FOLDER]: checks FOLDER, laid out as src/ (default src/).
set -euo pipefail
ours="$(cd "$(dirname "$0")/../src" && pwd)"
shown="${1:-src}"
cd "${1:-$ours}"

# The folders each folder may include, besides its own.
allowed() {
  case "$1" in
    system) echo "" ;;
    platform) echo "system" ;;
    settings) echo "platform system" ;;
    gfx) echo "platform system" ;;
    sound) echo "settings platform system" ;;
    game) echo "gfx sound settings platform system" ;;
    input) echo "platform system" ;;
    hosts/*) echo "input platform system" ;;
    app) echo "game gfx sound settings input platform system hosts/sdl hosts/virtual hosts/libretro hosts/web" ;;
    server) echo "app game gfx sound settings input platform system hosts/virtual" ;;
    *) echo "" ;;
  esac
}

# The folder of a header named in an include ("hosts/sdl/sdl_host.h" -> hosts/sdl).
folder_of() {
  case "$1" in
    hosts/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "${1%%/*}" ;;
  esac
}

bad=0
while IFS= read -r file; do
  dir=$(dirname "$file")
  ok=" $dir $(allowed "$dir") "
  # "LINE:NAME" for every include, whatever its brackets and spacing.
  while IFS=: read -r line name; do
    case "$name" in
      ../*|*/../*)
        echo "$shown/$file:$line: $dir includes $name by a relative path"
        bad=1
        continue ;;
    esac
    # A header of ours names one of the folders of src/; <cstdint>, <SDL.h>
    # and the like name none.
    top="${name%%/*}"
    [ "$top" != "$name" ] && [ -d "$ours/$top" ] || continue
    target=$(folder_of "$name")
    case "$ok" in
      *" $target "*) ;;
      *) echo "$shown/$file:$line: $dir includes $name"; bad=1 ;;
    esac
  done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]*[>"]/) {
                 name = substr($0, RSTART, RLENGTH)
                 sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", name)
                 sub(/[>"]$/, "", name)
                 print NR ":" name
               }' "$file")
done < <(find . \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort)

if [ "$bad" -ne 0 ]; then
  echo "Includes must point down: app -> core -> platform -> system, hosts -> input -> platform and system." >&2
  exit 1
fi
echo "Every include points down."
