#!/usr/bin/env bash
# Installs the npm packages that a folder's package.json and package-lock.json pin into
# another folder's node_modules with `npm ci`, again only when the lock file changed.
# Install scripts are not run and no package is let download a browser, so nothing but
# the npm registry is reached.
#   tools/lib/npm-from-lock.sh PACKAGE_FOLDER INSTALL_FOLDER
set -euo pipefail
from=$1
npm_dir=$2
lock="$from/package-lock.json"
if ! cmp -s "$lock" "$npm_dir/package-lock.json.installed" 2>/dev/null; then
  rm -rf "$npm_dir"
  mkdir -p "$npm_dir"
  cp "$from/package.json" "$lock" "$npm_dir/"
  (cd "$npm_dir" && PUPPETEER_SKIP_DOWNLOAD=1 PUPPETEER_SKIP_CHROME_DOWNLOAD=1 \
     npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$lock" "$npm_dir/package-lock.json.installed"
fi
