#!/usr/bin/env bash
# Builds the game for web browsers and serves it on this machine:
#   scripts/web.sh [--port N] [--build-only]
# Installs what is missing (scripts/setup.sh web), builds libmikmod for wasm
# from Debian's source package (once; kept in build-web/), builds the
# generators natively so that the sprite sheet and the sound bank carry the
# desktop build's bytes, builds the game with emscripten and puts the page
# and all it loads in build-web/site/. Then serves that folder on
# 127.0.0.1 (default port 8000) until stopped.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

port=8000
build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --port=*) port="${1#--port=}"; shift ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web: unknown option $1 (see scripts/web.sh --help)" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "web: --port needs a number, not '$port'" >&2; exit 2 ;; esac

bash scripts/setup.sh web

out="$root/build-web"
mkdir -p "$out"
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))  # the machine may be busy with the suite too
# Debian's emscripten finds its JavaScript helpers (acorn) only here.
export NODE_PATH=/usr/share/nodejs

tag=web
. scripts/debian_source.sh

# ---- libmikmod for wasm, from Debian's source package ----------------------
mikmod="$out/mikmod"
if [ ! -f "$mikmod/lib/libmikmod.a" ]; then
  ensure_deb_src
  source_dir="$(fetch_source libmikmod "$out/mikmod-src")"
  # Only our own output driver plays: every driver of the library's but the
  # silent one is left out, and the game needs no threads.
  emcmake cmake -S "$source_dir" -B "$out/mikmod-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$mikmod" -DENABLE_STATIC=1 -DENABLE_DOC=0 \
    -DENABLE_ALSA=0 -DENABLE_OSS=0 -DENABLE_PULSE=0 -DENABLE_SNDIO=0 -DENABLE_AIFF=0 -DENABLE_WAV=0 \
    -DENABLE_RAW=0 -DENABLE_STDOUT=0 -DENABLE_PIPE=0 -DENABLE_THREADS=0 -DENABLE_DL=0 >"$out/mikmod-configure.log" 2>&1 ||
    failed "configuring libmikmod for the browser" "$out/mikmod-configure.log"
  cmake --build "$out/mikmod-build" -j "$jobs" >"$out/mikmod-build.log" 2>&1 ||
    failed "building libmikmod for the browser" "$out/mikmod-build.log"
  cmake --install "$out/mikmod-build" >/dev/null
fi

# ---- The generators, native ------------------------------------------------
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DTAVONI_BUILD_TESTS=OFF >/dev/null
cmake --build "$out/native" -j "$jobs" --target sheetgen soundgen icongen

# ---- The game, wasm --------------------------------------------------------
emcmake cmake -S . -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release \
  -DTAVONI_WEB_MIKMOD="$mikmod" -DTAVONI_HOST_TOOLS="$out/native/tools" >/dev/null
cmake --build "$out/wasm" -j "$jobs" --target tavoni-web tavoni-headless

# ---- The page --------------------------------------------------------------
# The page's own files, the build's icons, and two filled in: index.html
# learns the wasm's size (for its loading bar), the service worker the
# build's name (a hash of every file it keeps) and the list of the files.
site="$out/site"
rm -rf "$site"
mkdir -p "$site"
page_files=(index.html tavoni-page.css tavoni-page.js page-layout.js page-picture.js picture-worker.js page-sound.js page-watch.js
            sound-ring.js audio-worklet.js manifest.webmanifest page-scores.css page-store.js page-scores.js page-ranked.js
            page-tables.js page-best.js page-body.js)
for file in "${page_files[@]}"; do cp "web/$file" "$site/"; done
cp "$out/wasm/src/app/tavoni-web.js" "$out/wasm/src/app/tavoni-web.wasm" "$site/"
icons=()
for size in 16 32 64 128 256; do
  cp "$out/wasm/src/system/icons/tavoni-$size.png" "$site/"
  icons+=("tavoni-$size.png")
done
wasm_bytes="$(stat -c %s "$site/tavoni-web.wasm")"
sed -i "s/@WASM_BYTES@/$wasm_bytes/" "$site/index.html"
kept=("${page_files[@]}" tavoni-web.js tavoni-web.wasm "${icons[@]}")
build="$(cd "$site" && cat "${kept[@]}" | sha256sum | cut -c1-16)"
list="\"./\""
for file in "${kept[@]}"; do list="$list, \"$file\""; done
sed -e "s/@BUILD@/$build/" -e "s|@FILES@|$list|" web/service-worker.js >"$site/service-worker.js"
cp tests/data/replays/*.tvr "$site/"
# Web servers that look for a .gz beside a file send it to browsers that
# take gzip.
for file in "$site"/*; do gzip -9 -k -n "$file"; done
echo "web: the page is in $site"

if [ "$build_only" -eq 1 ]; then exit 0; fi
echo "web: serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
cd "$site"
exec python3 -m http.server "$port" --bind 127.0.0.1
