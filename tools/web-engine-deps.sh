#!/usr/bin/env bash
# What the page's checks in Firefox and WebKit need besides tools/web-browser-deps.sh:
# Debian's Firefox ESR, WebKitGTK's WebDriver (which drives its MiniBrowser), Xvfb for
# MiniBrowser's window, WebKitGTK's Python binding (tests/web/webkit_profile.py: the same
# engine on a profile that outlives it, which MiniBrowser under WebDriver does not keep),
# and from npm, as tests/web/engine-deps/package-lock.json fixes
# them, puppeteer-core (Firefox over WebDriver BiDi) and selenium-webdriver (WebKit), in
# build-web/engine-npm. Neither package downloads a browser or a driver: both are handed
# the system's, and install scripts are not run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/web-browser-deps.sh"
"$top/tools/lib/install-packages.sh" firefox-esr webkit2gtk-driver xvfb python3-gi gir1.2-webkit2-4.1
npm_dir="$top/build-web/engine-npm"
"$top/tools/lib/npm-from-lock.sh" "$top/tests/web/engine-deps" "$npm_dir"
