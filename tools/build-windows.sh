#!/usr/bin/env bash
# Cross-builds scoredist.exe for 64-bit Windows with MinGW-w64 and packs it with the samples,
# the guide as HTML and the README into build-windows/scoredist-VERSION-windows-x86_64.zip
# (VERSION is the project's version in CMakeLists.txt); the same commit gives the same zip.
#   --test   also builds the tests and runs them under Wine
set -euo pipefail
umask 022
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-windows"
triple=x86_64-w64-mingw32
. "$top/tools/lib/release-files.sh"

run_tests=0
for arg in "$@"; do
  case $arg in
    --test) run_tests=1 ;;
    *) echo "usage: $0 [--test]" >&2; exit 2 ;;
  esac
done

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix zip)
# wine64 holds the 64-bit loader, wine the wineserver and wineboot commands.
[ $run_tests = 0 ] || packages+=(googletest wine wine64)
"$top/tools/lib/install-packages.sh" "${packages[@]}"

[ $run_tests = 0 ] || . "$top/tools/lib/wine-prefix.sh"

# No path of this checkout in the program: the same exe from any folder.
cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PROJECT_INCLUDE="$top/cmake/reproducible.cmake" \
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

if grep -qaF "$top" "$exe"; then
  echo "scoredist.exe holds the path of this checkout ($top)" >&2
  exit 1
fi

name="scoredist-$(release_version "$build")-windows-x86_64"
stage="$build/package"
rm -rf "$stage"
mkdir -p "$stage/$name/examples"
cp "$exe" "$stage/$name/scoredist.exe"
cp "$top/README.md" "$stage/$name/README.md"
cp "$top/examples/scores.csv" "$top/examples/year.csv" "$stage/$name/examples/"
"$top/tools/build-guide.sh" "$stage/$name/guide-ja.html" >/dev/null
epoch=$(release_epoch "$top")
settle_tree "$stage/$name" "$epoch" scoredist.exe
zip_tree "$stage" "$name" "$build/$name.zip"
echo "$build/$name.zip"
