#!/usr/bin/env bash
# Builds the game for 64-bit Windows on this machine:
#   scripts/windows.sh [--build-only]
# Installs what is missing (scripts/setup.sh windows), builds SDL2, libpng and
# libmikmod for Windows from Debian's source packages (once per source
# version; kept in build-windows/deps/), builds the generators natively so
# that the sprite sheet and the sound bank carry the desktop build's bytes,
# cross-builds tavoni.exe, tavoni-cli.exe and tavoni_libretro.dll with
# mingw-w64, and packs the zip and the installer in build-windows/game/.
# Without --build-only it then starts the game under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
tag=windows

build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "windows: unknown option $1 (see scripts/windows.sh --help)" >&2; exit 2 ;;
  esac
done

bash scripts/setup.sh windows
. scripts/debian_source.sh

out="$root/build-windows"
deps="$out/deps"
mkdir -p "$deps"
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))  # the machine may be busy with the suite too
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
sysroot=/usr/x86_64-w64-mingw32

# ---- SDL2, libpng and libmikmod for Windows --------------------------------
# Each goes into its own prefix, named after the source version and the
# options it was built with, so that a new version (or new options) builds
# afresh and everything else is taken as it is.
ensure_deb_src

# build_dependency NAME SOURCE_PACKAGE CMAKE_OPTIONS...: prints the prefix.
build_dependency() {
  local name="$1" package="$2"
  shift 2
  local version key prefix
  version="$(source_version "$package")"
  if [ -z "$version" ]; then
    # A deb-src entry whose lists were never fetched.
    "${sudo_cmd[@]}" apt-get update -q >&2
    version="$(source_version "$package")"
  fi
  [ -n "$version" ] || { echo "windows: no source package $package is known to apt" >&2; exit 1; }
  key="$(printf '%s\n' "$version" "$@" | sha1sum | cut -c1-10)"
  prefix="$deps/$name-$version-$key"
  if [ ! -f "$prefix/.built" ]; then
    echo "windows: building $name $version for Windows (once)" >&2
    local source
    source="$(fetch_source "$package" "$deps/$name-src")"
    rm -rf "$deps/$name-build" "$prefix"
    cmake -S "$source" -B "$deps/$name-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$deps" "$@" \
      >"$deps/$name-configure.log" 2>&1 || failed "configuring $name for Windows" "$deps/$name-configure.log"
    cmake --build "$deps/$name-build" -j "$jobs" >"$deps/$name-build.log" 2>&1 ||
      failed "building $name for Windows" "$deps/$name-build.log"
    cmake --install "$deps/$name-build" >/dev/null
    rm -rf "$deps/$name-src" "$deps/$name-build"
    # Earlier builds of the same library are no longer used.
    find "$deps" -mindepth 1 -maxdepth 1 -type d -name "$name-*" ! -path "$prefix" -exec rm -rf {} +
    touch "$prefix/.built"
  fi
  echo "$prefix"
}

sdl2="$(build_dependency sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)"
png="$(build_dependency libpng libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$sysroot/lib/libz.a" -DZLIB_INCLUDE_DIR="$sysroot/include")"
# Only the game's own output driver plays (into SDL's audio): every driver of
# the library's is left out, and the game needs no threads of its own there.
mikmod="$(build_dependency libmikmod libmikmod -DENABLE_SHARED=0 -DENABLE_STATIC=1 -DENABLE_DOC=0 \
  -DENABLE_DSOUND=0 -DENABLE_MMSOUND=0 -DENABLE_XAUDIO2=0 -DENABLE_OPENAL=0 -DENABLE_SDL=0 \
  -DENABLE_AIFF=0 -DENABLE_WAV=0 -DENABLE_RAW=0 -DENABLE_STDOUT=0 -DENABLE_PIPE=0 -DENABLE_THREADS=0 -DENABLE_DL=0)"

# libretro.h, the frontends' header (Debian's retroarch-dev), is plain C for
# every system; a copy of its own keeps the build machine's headers off the
# cross build's include path.
mkdir -p "$deps/libretro"
cp /usr/include/libretro-common/libretro.h "$deps/libretro/"

# The scores client's HTTP and JSON, header-only: cpp-httplib's single
# header from Debian's source package (the binary package splits it into a
# header and a Linux library; plain http:// over Winsock needs neither
# OpenSSL nor zlib), once per source version, and nlohmann-json3-dev's
# headers as they are installed.
httplib_version="$(source_version cpp-httplib)"
[ -n "$httplib_version" ] || { echo "windows: no source package cpp-httplib is known to apt" >&2; exit 1; }
http="$deps/http-$httplib_version"
if [ ! -f "$http/.made" ]; then
  echo "windows: taking cpp-httplib $httplib_version's header for Windows (once)" >&2
  source="$(fetch_source cpp-httplib "$deps/httplib-src")"
  rm -rf "$http"
  mkdir -p "$http"
  cp "$source/httplib.h" "$http/"
  rm -rf "$deps/httplib-src"
  find "$deps" -mindepth 1 -maxdepth 1 -type d -name "http-*" ! -path "$http" -exec rm -rf {} +
  touch "$http/.made"
fi
rm -rf "$http/nlohmann"
cp -r /usr/include/nlohmann "$http/"

# ---- The generators, native ------------------------------------------------
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DTAVONI_BUILD_TESTS=OFF >/dev/null
cmake --build "$out/native" -j "$jobs" --target sheetgen soundgen icongen

# ---- The game, for Windows -------------------------------------------------
cmake -S . -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$sdl2;$png;$mikmod" -DTAVONI_WINDOWS_MIKMOD="$mikmod" \
  -DTAVONI_HOST_TOOLS="$out/native/tools" -DLIBRETRO_INCLUDE_DIR="$deps/libretro" \
  -DTAVONI_WINDOWS_HTTP="$http" >/dev/null
cmake --build "$out/game" -j "$jobs"
(cd "$out/game" && cpack -G ZIP >/dev/null)
echo "windows: the programs are in $out/game/src/app; the zip and the installer in $out/game"

if [ "$build_only" -eq 1 ]; then exit 0; fi
exec wine "$out/game/src/app/tavoni.exe"
