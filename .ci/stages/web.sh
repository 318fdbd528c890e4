#!/usr/bin/env bash
# CI stage: the browser edition: its build with Emscripten, the entry reader's readings in
# the native and the web build, the differential through the page and the page as a
# teacher uses it, in headless Chromium. Needs build/ from tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/build-web.sh --test
