#!/usr/bin/env bash
# Sets everything up, builds and runs every test: the normal build, then everything again
# under AddressSanitizer and UndefinedBehaviorSanitizer with short fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh build
(cd build && ctest --output-on-failure -j2)

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DJEX_BENCH=OFF -DJEX_SANITIZE=ON -DJEX_FUZZ=ON
cmake --build build-asan
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/../tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2)
