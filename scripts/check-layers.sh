#!/usr/bin/env bash
# Checks that includes point down only between the layers of src/:
#   app -> core (game, gfx, sound, settings) -> platform -> system,
#   hosts -> input -> platform and system,
# and, inside the core, that graphics, sound and settings do not reach up
# into the game. Prints every include that points up or sideways and exits 1
# when there is one.
set -euo pipefail
cd "$(dirname "$0")/../src"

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
  while IFS=: read -r line name; do
    target=$(folder_of "$name")
    case "$ok" in
      *" $target "*) ;;
      *) echo "src/$file:$line: $dir includes $name"; bad=1 ;;
    esac
  done < <(grep -n -o '#include "[^"]*"' "$file" | sed 's/#include "\(.*\)"/\1/' | sed 's/^\([0-9]*\):/\1:/')
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

if [ "$bad" -ne 0 ]; then
  echo "Includes must point down: app -> core -> platform -> system, hosts -> input -> platform and system." >&2
  exit 1
fi
echo "Every include points down."
