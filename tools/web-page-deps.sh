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
lock="$top/web/package-lock.json"
# Installed again only when the lock file changed.
if ! cmp -s "$lock" "$npm_dir/package-lock.json.installed" 2>/dev/null; then
  rm -rf "$npm_dir"
  mkdir -p "$npm_dir"
  cp "$top/web/package.json" "$lock" "$npm_dir/"
  (cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$lock" "$npm_dir/package-lock.json.installed"
fi
echo "$npm_dir/node_modules"
