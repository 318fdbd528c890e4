#!/usr/bin/env bash
# CI stage: every test built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/lib/install-packages.sh cmake ninja-build g++ libgtest-dev
cmake -S . -B build-sanitize -G Ninja -DSCOREDIST_SANITIZE=ON -DSCOREDIST_WERROR=ON >/dev/null
cmake --build build-sanitize
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j "$(nproc)")
