#!/usr/bin/env bash
# Runs the Windows build against the Linux build's fixed behaviour, through Wine: the
# end-to-end tests (built for Linux, starting scoredist.exe) byte for byte against the
# same expected files, then the differential run of both builds on seeded cases.
# Needs build (tools/test.sh) and build-windows/scoredist.exe (tools/build-windows.sh).
#   SCOREDIST_DIFFERENTIAL_CASES (default 300) and SCOREDIST_DIFFERENTIAL_SEED (default 1)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-windows"
exe="$build/scoredist.exe"
if [ ! -f "$exe" ]; then
  echo "no $exe: run tools/build-windows.sh first" >&2
  exit 2
fi
cmake --build "$top/build" --target scoredist scoredist_e2e_tests
. "$top/tools/lib/wine-prefix.sh"

# The permission tests run the program as the user nobody, and Wine wants a folder of
# that user's own: made once, with nobody's own wineserver, which ends with this script.
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  nobody_prefix="$build/wine-nobody"
  as_nobody=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups
    env HOME="$nobody_prefix" WINEPREFIX="$nobody_prefix" WINEDEBUG=-all)
  mkdir -p "$nobody_prefix"
  chown "$(id -u nobody):$(id -g nobody)" "$nobody_prefix"
  # The build folder may be closed to others; nobody needs to pass through it.
  chmod o+x "$build"
  "${as_nobody[@]}" /usr/lib/wine/wine64 wineboot --init </dev/null >"$build/wineboot-nobody.log" 2>&1
  trap '"${as_nobody[@]}" wineserver -k 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
  export SCOREDIST_E2E_USER_WINEPREFIX="$nobody_prefix"
fi

echo "== end-to-end tests against scoredist.exe under Wine"
SCOREDIST_E2E_PROGRAM="$exe" SCOREDIST_E2E_LAUNCHER=/usr/lib/wine/wine64 \
  "$top/build/tests/scoredist_e2e_tests" --gtest_brief=1

echo "== the Linux and the Windows build on the same cases"
python3 "$top/tests/differential/differential.py" --first "$top/build/scoredist" \
  --second "$exe" --second-launcher /usr/lib/wine/wine64 \
  --cases "${SCOREDIST_DIFFERENTIAL_CASES:-300}" --seed "${SCOREDIST_DIFFERENTIAL_SEED:-1}" --jobs "$(nproc)"
