#!/usr/bin/env bash
# The page in all three browser engines, after tools/build-web.sh (which it runs, a no-op
# when the build is current) and the Linux build in build/:
#  1. the differential through window.scoredist.run in Firefox ESR and in WebKitGTK, each
#     on cases of its own from the generator that the Chromium stage uses, against the
#     Linux build;
#  2. the teacher's path, the stop button, a phone and a window made shorter by an
#     on-screen keyboard, in Chromium, Firefox and WebKit (tests/web/engines_test.mjs),
#     with a screenshot each in build-web/shots/;
#  3. the page as a school serves it, in each engine (tests/web/offline_test.mjs): its
#     Content-Security-Policy from its folder and from a server, Chromium's installability
#     check, a run with the server stopped and the browser started again on its profile, a
#     new version announced and taken (one halfway through its copy refused), two copies
#     on one host apart.
# SCOREDIST_ENGINES=firefox,webkit runs the second and third parts in some of the engines only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-web"
started=$SECONDS
source "$top/tools/lib/web-differential.sh"

"$top/tools/lib/install-packages.sh" cmake ninja-build g++ python3
[ -f "$top/build/build.ninja" ] ||
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$top/build" --target scoredist >/dev/null
"$top/tools/build-web.sh" >/dev/null
"$top/tools/web-engine-deps.sh"
export SCOREDIST_NODE_MODULES="$build/npm/node_modules" SCOREDIST_ENGINE_MODULES="$build/engine-npm/node_modules"
export SCOREDIST_SITE="$build/site"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Seeds of their own, so that each engine meets other cases than Chromium's 300 (seed 1).
# Now and then the generator asks for 2147483647 blocks over a real range, a run that no
# build finishes (the console writes gigabytes, the page stops at its 256 MiB): the seeds
# are ones whose first 100 cases have none.
for engine_seed in firefox:5 webkit:9; do
  engine=${engine_seed%%:*}
  seed=${engine_seed##*:}
  echo "== the differential through the page in $engine"
  web_differential "$engine" 100 "$seed" "$scratch/$engine"
done

echo "== the page as a teacher uses it, in each engine"
node --test "$top/tests/web/engines_test.mjs"
echo "== the page as a school serves it: its policy, installed, offline, new versions, two copies"
node --test "$top/tests/web/offline_test.mjs"
echo "-- engines stage: $((SECONDS - started)) s"
