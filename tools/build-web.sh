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
mkdir -p "$site" "$build/made"
cp "$top/web/index.html" "$top/web/style.css" "$site/"
python3 "$top/web/make_cell_widths.py" "$build/made/cell_widths.js"
# The page's modules bundled by esbuild into one script, with the worker's (the program
# and web/src/worker/) inside it as a text, and the values shared with the core made
# from its header (web/build.mjs).
page_modules=$("$top/tools/web-page-deps.sh")
node "$top/web/build.mjs" "$page_modules" "$build/wasm/scoredist_web.js" "$build/made/cell_widths.js" "$site"

# ---- The copy on a web server: installable, and kept for use offline. The manifest,
# its icons (drawn by a script, the same bytes every time), and, as in the other archives, the guide as HTML and both samples; then
# the service worker with the list of every file above and its digest, whose version
# follows from them.
cp "$top/web/manifest.json" "$site/"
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
