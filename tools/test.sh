#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/lib/install-packages.sh" cmake ninja-build g++ libgtest-dev
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$top/build"
# ctest before 3.20 has no --test-dir.
cd "$top/build" && ctest --output-on-failure -j "$(nproc)"
# The page's logic under Node's own test runner, and the type check of its modules,
# wherever Node is present (the page's own build needs it too).
if command -v node >/dev/null; then
  # The sheet logic's tests take fflate from the page's npm packages.
  "$top/tools/web-page-deps.sh" >/dev/null
  node --test "$top"/tests/web/unit/*_test.mjs
  "$top/tools/check-web-types.sh"
fi
