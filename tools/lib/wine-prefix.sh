# Sourced by the scripts that run Windows programs under Wine: a private Wine folder in
# build-windows, and a wineserver kept running until the sourcing script ends, since a
# cold start costs about a second per program and a lingering server keeps test pipes
# open. Needs $build set to the Windows build folder.
export WINEPREFIX="$build/wine" WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
# The server writes the registry files only when it ends, so it is started first and
# wineboot fills the folder through it; exit status 2 means one is running already.
wineserver -p </dev/null >/dev/null 2>&1 || [ $? = 2 ]
trap 'wineserver -k 2>/dev/null || true' EXIT
# wineboot also starts Wine's background services here, away from the tests' output:
# started by the first test instead, they would hold its pipe open and ctest would wait.
[ -f "$WINEPREFIX/system.reg" ] || echo "-- filling the Wine folder $WINEPREFIX" >&2
/usr/lib/wine/wine64 wineboot --init </dev/null >"$build/wineboot.log" 2>&1
