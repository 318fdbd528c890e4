#!/usr/bin/env bash
# Builds scoredist when needed and starts it in the current folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The build users run: optimized across the whole program and linked statically; the
# tests build into build/ with other settings.
build="$top/build-release"
"$top/tools/lib/install-packages.sh" cmake ninja-build g++
# A build takes a while: say so and let its progress show, so that the terminal is never
# silent. Running needs no GoogleTest, so a first configure leaves the tests out.
if [ ! -f "$build/build.ninja" ]; then
  echo "scoredist を組み立てています（初回のみ、しばらくかかります）…" >&2
  echo "Building scoredist (first start only, this takes a while)..." >&2
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >&2
  cmake --build "$build" --target scoredist >&2
elif ! ninja -C "$build" -n scoredist | grep -q 'no work to do'; then
  echo "scoredist を組み立て直しています…" >&2
  echo "Rebuilding scoredist..." >&2
  cmake --build "$build" --target scoredist >&2
fi
exec "$build/scoredist"
