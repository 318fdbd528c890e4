#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/lib/install-packages.sh" cmake ninja-build g++ libgtest-dev
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$top/build"
# ctest before 3.20 has no --test-dir.
cd "$top/build" && ctest --output-on-failure -j "$(nproc)"
