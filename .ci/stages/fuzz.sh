#!/usr/bin/env bash
# CI stage: a short run of every fuzz target on its corpus (SCOREDIST_FUZZ_SECONDS each, 30 by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/lib/install-packages.sh cmake ninja-build clang libclang-rt-dev
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSCOREDIST_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
shopt -s nullglob
targets=()
for source in tests/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
[ ${#targets[@]} -eq 0 ] || cmake --build build-fuzz --target "${targets[@]}"
mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  echo "-- $target for ${SCOREDIST_FUZZ_SECONDS:-30} s"
  "build-fuzz/tests/fuzz/$target" -max_total_time="${SCOREDIST_FUZZ_SECONDS:-30}" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "$work" "tests/fuzz/corpus/$target" 2>&1 | tail -n 40
  rm -rf "$work"
done
