#!/usr/bin/env bash
# Sets up, builds and runs every test: first a normal build, then an ASan+UBSan build, then the
# platform layer's Win32 side cross-built and run under Wine (scripts/test-windows.sh).
# QRVN_SKIP_SANITIZE=1 skips the second pass, QRVN_SKIP_WINDOWS=1 the third (handy while
# iterating).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "${QRVN_SKIP_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQRVN_SANITIZE=ON -DQRVN_BUILD_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
fi

if [ "${QRVN_SKIP_WINDOWS:-0}" != 1 ]; then
  bash scripts/test-windows.sh
fi
