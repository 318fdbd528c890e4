#!/usr/bin/env bash
# Cross-builds scoredist.exe for 64-bit Windows with MinGW-w64 and packs it with the example
# data and the guides into build-windows/scoredist-windows-x86_64.zip.
#   --test   also builds the tests and runs them under Wine
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-windows"
name=scoredist-windows-x86_64
triple=x86_64-w64-mingw32

run_tests=0
for arg in "$@"; do
  case $arg in
    --test) run_tests=1 ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
  esac
done

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v $triple-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v zip >/dev/null || need+=(zip)
if [ $run_tests = 1 ]; then
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  # wine64 holds the 64-bit loader, wine the wineserver and wineboot commands.
  { [ -x /usr/lib/wine/wine64 ] && command -v wineserver >/dev/null; } || need+=(wine wine64)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >&2
fi

[ $run_tests = 0 ] || . "$top/tools/wine-prefix.sh"

cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING="$([ $run_tests = 1 ] && echo ON || echo OFF)" >/dev/null
if [ $run_tests = 1 ]; then
  cmake --build "$build"
  # ctest before 3.20 has no --test-dir.
  if ! (cd "$build" && ctest --output-on-failure -j "$(nproc)"); then
    # Wine now and then cannot start a program ("failed to map the shared user data":
    # address-space randomization took the page it needs), about once in 5000 starts,
    # and more rarely its client fails as the program ends; the failed tests run once
    # more, in the open, and a real failure fails again.
    echo "-- the failed tests once more" >&2
    (cd "$build" && ctest --rerun-failed --output-on-failure)
  fi
else
  cmake --build "$build" --target scoredist
fi

exe="$build/scoredist.exe"
# The exe must run on a bare Windows: nothing but system DLLs.
extra=$($triple-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' \
  | grep -viE '^(kernel32|msvcrt|user32|advapi32|shell32|ucrtbase|api-ms-win-.*)\.dll$' || true)
if [ -n "$extra" ]; then
  echo "scoredist.exe needs DLLs that Windows does not have: $extra" >&2
  exit 1
fi
# GCC for Windows keeps the stack 16-byte aligned only, so an aligned 32-byte or 64-byte
# AVX move to or from a stack slot would fault on some runs: the AVX2 and AVX-512 line
# scans must hold none.
if $triple-objdump -d "$exe" | grep -qE 'vmov(dqa|aps|apd)[0-9]*[^,]*%[yz]mm[0-9]+,[^(]*\((%rsp|%rbp)\)|vmov(dqa|aps|apd)[0-9]* [^,]*\((%rsp|%rbp)\),%[yz]mm'; then
  echo "scoredist.exe moves AVX registers to or from the stack with aligned moves" >&2
  exit 1
fi
# Without the manifest file names typed in Japanese would pass through the ANSI code page.
if ! grep -qa 'activeCodePage' "$exe"; then
  echo "scoredist.exe has no application manifest: is cmake/windows.cmake included from CMakeLists.txt?" >&2
  exit 1
fi

stage="$build/package"
rm -rf "$stage" "$build/$name.zip"
mkdir -p "$stage/$name"
cp "$exe" "$stage/$name/scoredist.exe"
# The same relative paths as in the repository, so that the README's instructions and links hold.
for file in examples/scores.csv docs/guide-ja.md README.md; do
  if [ -f "$top/$file" ]; then
    mkdir -p "$stage/$name/$(dirname "$file")"
    cp "$top/$file" "$stage/$name/$file"
  else
    echo "note: $file does not exist and is left out of the package" >&2
  fi
done
# Same commit, same zip: fixed times and a sorted list.
epoch=$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)
find "$stage/$name" -exec touch -h -d "@$epoch" {} +
(cd "$stage" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q "$build/$name.zip" -@)
echo "$build/$name.zip"
