#!/usr/bin/env bash
# The web edition's checks, after tools/build-web.sh has built build-web/:
#  1. the entry reader's readings of hard numbers and of the fuzz corpora: the web build
#     (under node) gives the native build's bits, and both the exactly rounded ones;
#  2. the worker's bridge to the program (web/src/worker/core.js) over the web build under
#     node: every call it makes, by name, and the print view's figures made through it
#     against the table file of the same run;
#  3. the differential's 300 cases through window.scoredist.run in headless Chromium
#     against the Linux build;
#  4. the page as a teacher uses it, its screenshot, and that nothing leaves it
#     (tests/web/page_test.mjs);
#  5. the page for a teacher who listens to it or uses the keyboard: what a screen reader
#     hears and finds, focus rings, 320 px and 200%, an answer that keeps the default,
#     axe-core's WCAG 2.x A and AA rules at every step (tests/web/reach_test.mjs);
#  6. the score column chooser, the rejected lines, the pictures and the print view along
#     the teacher's path (tests/web/teacher_test.mjs over tests/web/teacher_path.mjs);
#  7. the sheets teachers keep (tests/web/sheets_test.mjs);
#  8. beyond one run: the year by class, the students' list and two tests, each against the
#     console on the same rows (tests/web/year_test.mjs over tests/web/year_path.mjs).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-web"
started=$SECONDS
source "$top/tools/lib/web-differential.sh"

"$top/tools/lib/install-packages.sh" cmake ninja-build g++ python3
[ -f "$top/build/build.ninja" ] ||
  cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$top/build" --target scoredist scoredist_entry_readings >/dev/null
native_readings="$top/build/tests/scoredist_entry_readings"
# Node 20 would otherwise load its own fetch, which this Emscripten's runtime trips over.
web_readings=(node --no-experimental-fetch "$build/wasm/scoredist_entry_readings.js")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== the entry reader in both builds"
python3 "$top/tests/web/hard_floats.py" "$scratch/hard.txt" "$scratch/hard.expected"
"$native_readings" "$scratch/hard.txt" >"$scratch/native.txt"
"${web_readings[@]}" "$scratch/hard.txt" >"$scratch/web.txt"
cmp "$scratch/native.txt" "$scratch/web.txt"
for rules in "quick paths" "full rules"; do
  awk -v want="$rules" '/^== /{f = index($0, want) > 0; next} f' "$scratch/native.txt" >"$scratch/rules.txt"
  if ! cmp -s "$scratch/rules.txt" "$scratch/hard.expected"; then
    echo "the $rules give other bits than the exactly rounded ones:" >&2
    diff "$scratch/rules.txt" "$scratch/hard.expected" | head >&2
    exit 1
  fi
done
echo "-- $(wc -l <"$scratch/hard.expected") hard numbers: the same bits in both builds, and the exactly rounded ones"
corpus=("$top"/tests/fuzz/corpus/read_entry_fuzz/* "$top"/tests/fuzz/corpus/junk_lines_fuzz/* "$top"/tests/fuzz/corpus/whole_run_fuzz/*)
"$native_readings" "${corpus[@]}" >"$scratch/native-corpus.txt"
"${web_readings[@]}" "${corpus[@]}" >"$scratch/web-corpus.txt"
cmp "$scratch/native-corpus.txt" "$scratch/web-corpus.txt"
echo "-- ${#corpus[@]} fuzz corpus files ($(grep -c '^value' "$scratch/native-corpus.txt") values): the same readings in both builds"

echo "== the worker's bridge to the program, over the web build under node"
SCOREDIST_WEB_PROGRAM="$build/wasm/scoredist_web.js" node --no-experimental-fetch --test "$top/tests/web/core_test.mjs"

"$top/tools/web-browser-deps.sh"
export SCOREDIST_NODE_MODULES="$build/npm/node_modules" SCOREDIST_SITE="$build/site"
# axe-core, for the page checks' accessibility rules.
SCOREDIST_PAGE_MODULES=$("$top/tools/web-page-deps.sh")
export SCOREDIST_PAGE_MODULES

echo "== the differential through the page"
web_differential chromium 300 1 "$scratch/cases"

if [ -f "$top/tests/web/page_test.mjs" ]; then
  echo "== the page as a teacher uses it"
  node --test "$top/tests/web/page_test.mjs"
fi
echo "== the page heard and used by the keyboard: the screen's text, focus, 320 px and 200%, axe-core's WCAG rules"
node --test "$top/tests/web/reach_test.mjs"
echo "== what the page gives beyond the console: the score column, the rejected lines, the pictures, print"
# The rejected lines are held against the error count over the differential's data files.
SCOREDIST_WEB_CASES="$scratch/cases" node --test "$top/tests/web/teacher_test.mjs"
echo "== the sheets teachers keep: spreadsheet files, the table understood, hostile and large files"
node --test "$top/tests/web/sheets_test.mjs"
echo "== beyond one run: the year by class, the students' list, two tests"
node --test "$top/tests/web/year_test.mjs"
echo "-- web stage: $((SECONDS - started)) s"
