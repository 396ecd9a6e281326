#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing tavoni need,
# and only those that are missing. Uses sudo when not run as root.
#   bash scripts/setup.sh play     building and playing (scripts/play.sh)
#   bash scripts/setup.sh test     the same, and the desktop tests (the default)
#   bash scripts/setup.sh web      building the web page (scripts/web.sh)
#   bash scripts/setup.sh browser  the browser for the web page's tests
# Groups add up: bash scripts/setup.sh test web browser (scripts/test.sh).
#   bash scripts/setup.sh windows  the Windows build (scripts/windows.sh) and its tests under wine
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config   # compiler and build system
  libsdl2-dev                        # window, input, audio queue
  libmikmod-dev                      # sound effect mixing
  libpng-dev                         # writing sheet and frame PNGs
  zlib1g-dev                         # the CRC-32 of the libretro core's save states
)
test_packages=(
  libgtest-dev libgmock-dev          # unit tests
  libbenchmark-dev                   # benchmarks
  clang libclang-rt-14-dev           # sanitizer and fuzzing builds
  xvfb xauth xdotool x11-apps x11-utils  # end-to-end tests in a virtual X server (xwd: screenshots, xwininfo)
  openbox                            # a small window manager for them: focus, sizes, fullscreen
  desktop-file-utils appstream       # checking the installed menu entry and metainfo
  lintian dpkg-dev man-db            # building and checking the Debian package and the manual page
  retroarch-dev                      # libretro.h, for the libretro core
  retroarch                          # running the core in RetroArch (its test)
  ffmpeg                             # decoding RetroArch's recording of the core's sound (its test)
  libcpp-httplib-dev nlohmann-json3-dev  # the scores server: HTTP and JSON
  openssl                            # certificates for the scores client's TLS test
  libsqlite3-dev libpq-dev           # its two stores: SQLite, and PostgreSQL's client
  postgresql                         # a PostgreSQL for the store tests (started by the tests)
)

if [ $# -eq 0 ]; then set -- test; fi
packages=()
fuzz_probe=0
for group in "$@"; do
  case "$group" in
    play)
      packages+=("${play_packages[@]}")
      ;;
    test)
      packages+=("${play_packages[@]}" "${test_packages[@]}")
      fuzz_probe=1
      ;;
    web)
      packages+=(
        "${play_packages[@]}"              # the page's build runs the desktop build's tools
        emscripten nodejs                  # the web build (scripts/web.sh) and its headless runner
        dpkg-dev                           # apt-get source: libmikmod built for the browser
      )
      ;;
    browser)
      packages+=(chromium)                 # the browser test of the web page
      ;;
    windows)
      packages+=(
        mingw-w64 libz-mingw-w64-dev       # the cross-compilers and zlib for Windows
        dpkg-dev                           # apt-get source: SDL2, libpng and libmikmod built for Windows, cpp-httplib's header
        nsis                               # the installer
        nlohmann-json3-dev                 # the scores client's JSON (header-only; its HTTP comes from a source package)
        wine wine64                        # running the Windows programs in the tests
      )
      ;;
    *) echo "setup: unknown group $group (known: play, test, web, browser, windows)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
apt_updated=0
install_packages() {
  echo "setup: installing $*"
  if [ "$apt_updated" -eq 0 ]; then
    "${sudo_cmd[@]}" apt-get update -q
    apt_updated=1
  fi
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$@"
}

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: the packages of $* are installed"
else
  install_packages "${missing[@]}"
fi

# libFuzzer comes in clang's runtime package, whose name carries clang's major
# version: if clang cannot link a fuzz target, install the runtime that
# matches the clang that is there.
if [ "$fuzz_probe" -eq 0 ]; then exit 0; fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
  install_packages "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
fi
