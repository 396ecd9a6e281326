#!/usr/bin/env bash
# Installs what is missing, builds the test build (debug, with the address
# and undefined-behaviour sanitizers) and the fuzz build (clang, libFuzzer,
# the same sanitizers), then runs the whole suite through ctest: the unit
# and fault tests and the million-frame soak in the test build, a short run
# of each fuzz target in the fuzz build. The builds and their options are the
# presets "sanitize" and "fuzz" of CMakePresets.json; the web build is
# scripts/web.sh's, the Windows build scripts/windows.sh's (its libraries
# are built once and kept in build-windows/deps). The last lines say how many
# tests passed, failed and were skipped, and why each skip happened.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test web browser windows
jobs="$(nproc)"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
# The web page and the headless runner for node, built before the suite
# runs (the suite's first web test then finds them made).
bash scripts/web.sh --build-only
# The Windows programs, the zip and the installer, for the tests under wine.
bash scripts/windows.sh --build-only
status=0
rm -f build-tests/junit.xml build-fuzz/junit.xml
ctest --preset sanitize -j "$jobs" --output-junit junit.xml || status=$?
ctest --preset fuzz -j "$jobs" --output-junit junit.xml || status=$?
cmake -DREPORTS="build-tests/junit.xml;build-fuzz/junit.xml" -P scripts/test_summary.cmake 2>&1
exit "$status"
