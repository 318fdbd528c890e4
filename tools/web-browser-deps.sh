#!/usr/bin/env bash
# What the web edition's checks and benchmark need besides the build: Debian's Chromium,
# the Noto CJK fonts for its screenshots, poppler-utils for the print view's pages as
# pictures, and playwright-core from npm in
# build-web/npm, which drives the system's Chromium (it downloads no browser).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
packages=(chromium fonts-noto-cjk poppler-utils)
# Node and npm may come from another package than Debian's (npm inside nodejs, say).
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
"$top/tools/lib/install-packages.sh" "${packages[@]}"
npm_dir="$top/build-web/npm"
if [ ! -f "$npm_dir/node_modules/playwright-core/package.json" ]; then
  mkdir -p "$npm_dir"
  [ -f "$npm_dir/package.json" ] || echo '{"private": true}' >"$npm_dir/package.json"
  (cd "$npm_dir" && npm install --no-audit --no-fund --loglevel=error playwright-core@1.65.1 >/dev/null)
fi
