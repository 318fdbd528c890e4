#!/usr/bin/env bash
# The browser edition's budgets, measured in headless Chromium (bench/web.mjs):
#   page weight  every file of the page in build-web/site gzipped (the page uses the
#                machine's own fonts, so that is all there is; the guide and the
#                samples beside it are counted apart)         goal: <= 200 KB
#   load         from the start of navigation to the data file prompt drawn on the
#                screen, a fresh page each round (median)      goal: <= 150 ms
#   run          workload A (9999 scores, 10 blocks) in the page through
#                window.scoredist.run, against the native whole run of A
#                (bench/measure, interleaved round by round)   goal: ratio <= 3
#
#   bench/web.sh BUILD_DIR SCRATCH_DIR [ROUNDS]
#
# BUILD_DIR as for bench/run.sh (Release, -DSCOREDIST_BENCH=ON); the page is built with
# tools/build-web.sh first. ROUNDS defaults to 21.
set -euo pipefail
if [[ $# -lt 2 || $# -gt 3 ]]; then
  echo "usage: $0 BUILD_DIR SCRATCH_DIR [ROUNDS]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
scratch=$(cd "$2" && pwd)
rounds=${3:-21}
program=$build/scoredist
make_data=$build/bench/make_data
for tool in "$program" "$build/bench/measure" "$make_data"; do
  [[ -x $tool ]] || { echo "missing $tool (configure with -DSCOREDIST_BENCH=ON and build)" >&2; exit 2; }
done

"$top/tools/build-web.sh" >/dev/null
"$top/tools/web-browser-deps.sh"
source "$top/bench/workloads.sh"
dir_a=$(workload_dir a 10 scores)

echo "page weight (gzip -9, each file as a server would send it):"
# The page's files; the guide and the samples beside it are no part of the page, though
# the service worker keeps them too.
site=$top/build-web/site
total=0
kept=0
while IFS= read -r name; do
  size=$(gzip -9c "$site/$name" | wc -c)
  kept=$((kept + size))
  case $name in guide-ja.html | examples/*) continue ;; esac
  total=$((total + size))
  printf '  %-28s %7d bytes\n' "$name" "$size"
done < <(cd "$site" && find . -type f -printf '%P\n' | LC_ALL=C sort)
awk -v t="$total" 'BEGIN { printf "  %-28s %7.1f KB   goal <= 200 KB: %s\n", "all", t / 1024, (t <= 200 * 1024) ? "ok" : "missed" }'
awk -v t="$kept" 'BEGIN { printf "  %-28s %7.1f KB (the page, the guide and the samples)\n", "kept for use offline", t / 1024 }'

SCOREDIST_NODE_MODULES="$top/build-web/npm/node_modules" SCOREDIST_SITE="$top/build-web/site" \
  node "$top/bench/web.mjs" "$build" "$dir_a" "$rounds" "$rule"
