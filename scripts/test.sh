#!/usr/bin/env bash
# Installs what is missing, builds the test build (debug, with the address
# and undefined-behaviour sanitizers) and the fuzz build (clang, libFuzzer,
# the same sanitizers), then runs the whole suite through ctest: the unit
# and fault tests and the million-frame soak in the test build, a short run
# of each fuzz target in the fuzz build. The builds and their options are the
# presets "sanitize" and "fuzz" of CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh web browser
jobs="$(nproc)"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
ctest --preset sanitize -j "$jobs"
ctest --preset fuzz -j "$jobs"
