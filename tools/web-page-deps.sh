#!/usr/bin/env bash
# What builds and checks the page's modules: from npm, as web/package-lock.json fixes
# them, esbuild (the bundler), typescript (the type check) and axe-core (the
# accessibility rules the page checks run), in build-web/page-npm. None downloads
# anything past the npm registry: esbuild's program comes in its platform's package, and
# install scripts are not run. Prints the node_modules folder.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
packages=()
# Node and npm may come from another package than Debian's (npm inside nodejs, say).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
[ ${#packages[@]} = 0 ] || "$top/tools/lib/install-packages.sh" "${packages[@]}" >&2
npm_dir="$top/build-web/page-npm"
"$top/tools/lib/npm-from-lock.sh" "$top/web" "$npm_dir"
echo "$npm_dir/node_modules"
