#!/usr/bin/env bash
# CI stage: the page in Chromium, Firefox ESR and WebKitGTK: the differential through the
# page in Firefox and WebKit, and the teacher's path, the stop button and a phone's needs in
# all three. Needs build/ from tools/test.sh; builds build-web/ if the web stage has not.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/test-engines.sh
