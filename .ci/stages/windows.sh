#!/usr/bin/env bash
# CI stage: the Windows build under Wine: the cross build's unit tests, the end-to-end tests,
# the differential run against the Linux build and the console check. Needs build/ from
# tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/build-windows.sh --test
tools/test-windows.sh
tools/check-windows-console.sh
