#!/usr/bin/env bash
# Builds the browser edition of scoredist with Emscripten: build-web/site/ (the page, which
# works from any static server and opened straight from its folder) and
# build-web/scoredist-web.zip.
#   --test   also runs the web edition's checks: the entry reader's readings against the
#            native build, and the page in headless Chromium (tests/web/)
set -euo pipefail
umask 022
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-web"
. "$top/tools/lib/release-files.sh"

run_tests=0
for arg in "$@"; do
  case $arg in
    --test) run_tests=1 ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
  esac
done

packages=(emscripten cmake ninja-build zip python3)
command -v node >/dev/null || packages+=(nodejs)  # Node may come from another package
"$top/tools/lib/install-packages.sh" "${packages[@]}"

# Debian's Emscripten finds its own JavaScript modules there when node comes from
# another package.
export NODE_PATH=/usr/share/nodejs
# No path of this checkout in the program: the same page from any folder.
emcmake cmake -S "$top" -B "$build/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_PROJECT_INCLUDE="$top/cmake/reproducible.cmake" >/dev/null
cmake --build "$build/wasm" --target scoredist_web scoredist_entry_readings

site="$build/site"
rm -rf "$site"
mkdir -p "$site"
cp "$top/web/index.html" "$top/web/style.css" "$top/web/run.js" "$top/web/grid.js" "$top/web/columns.js" \
  "$top/web/results.js" "$top/web/page.js" "$site/"
python3 "$top/web/make_cell_widths.py" "$site/cell_widths.js"
# The worker's whole source as one text in a script of its own: the page starts the
# worker from it as a Blob, which also works where the page was opened from a folder.
node -e '
  const fs = require("fs");
  const [program, worker, out] = process.argv.slice(1);
  // The program would fetch its WebAssembly from the data: address it carries, where the
  // page allows no connection at all: it is given no fetch, and decodes the address itself.
  const source = "const create_scoredist = ((fetch) => {\n" + fs.readFileSync(program, "utf8") +
    "\nreturn create_scoredist;\n})(undefined);\n" + fs.readFileSync(worker, "utf8");
  fs.writeFileSync(out, "// The program (WebAssembly inside) and its worker, made by tools/build-web.sh.\n" +
    "globalThis.scoredist_worker_source = " + JSON.stringify(source) + ";\n");
' "$build/wasm/scoredist_web.js" "$top/web/worker.js" "$site/scoredist-worker.js"

# ---- The copy on a web server: installable, and kept for use offline. The manifest,
# its icons (drawn by a script, the same bytes every time), the module that registers the
# service worker, and, as in the other archives, the guide as HTML and both samples; then
# the service worker with the list of every file above and its digest, whose version
# follows from them.
cp "$top/web/manifest.json" "$top/web/offline.js" "$site/"
python3 "$top/web/make_icons.py" "$site/icons"
"$top/tools/build-guide.sh" "$site/guide-ja.html" >/dev/null
mkdir -p "$site/examples"
cp "$top/examples/scores.csv" "$top/examples/year.csv" "$site/examples/"
python3 "$top/web/make_service_worker.py" "$top/web/service-worker.js" "$site" >/dev/null
# ---- (end of the copy on a web server)

# The zip: the page's folder, opened by double-clicking index.html. Same commit, same zip.
name=scoredist-web
stage="$build/package"
rm -rf "$stage"
mkdir -p "$stage/$name"
cp -r "$site/." "$stage/$name/"
settle_tree "$stage/$name" "$(release_epoch "$top")"
zip_tree "$stage" "$name" "$build/$name.zip"
echo "$site"
echo "$build/$name.zip"

[ $run_tests = 1 ] || exit 0
"$top/tools/test-web.sh"
