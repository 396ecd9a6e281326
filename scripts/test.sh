#!/usr/bin/env bash
# Installs what is missing, builds the test build (debug, with the address
# and undefined-behaviour sanitizers) and runs the whole suite through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Debug -DTAVONI_SANITIZE=ON -DTAVONI_BUILD_TESTS=ON
cmake --build build-tests -j "$(nproc)"
cd build-tests
ctest --output-on-failure -j "$(nproc)"
