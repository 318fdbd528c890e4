#!/usr/bin/env bash
# Makes the release files of this checkout's commit in dist/:
#   scoredist-VERSION-windows-x86_64.zip  the Windows program, the guide as HTML, the samples, the README
#   scoredist-VERSION-linux-x86_64.tar.gz the static Linux program, the manual pages, the guide, the samples
#   scoredist_VERSION_amd64.deb           the same for Debian and Ubuntu (dpkg -i)
#   scoredist-VERSION-web.zip             the web edition (the page, the guide as HTML, the samples), where tools/build-web.sh exists
#   SHA256SUMS                            over all of them
# VERSION is the project's version in CMakeLists.txt. Two runs on the same commit, in any
# two folders, give the same bytes in every file (.ci/stages/release.sh checks it).
set -euo pipefail
umask 022
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/lib/release-files.sh"
"$top/tools/lib/install-packages.sh" cmake ninja-build g++ zip pandoc

if ! git -C "$top" diff --quiet HEAD 2>/dev/null; then
  echo "note: the checkout has changes that are not committed; the files hold them, but carry the last commit's time" >&2
fi
epoch=$(release_epoch "$top")
export SOURCE_DATE_EPOCH=$epoch
dist="$top/dist"
work="$top/build-dist"
rm -rf "$dist" "$work/stage"
mkdir -p "$dist" "$work/stage"

echo "== the Linux program"
# The build of tools/run.sh (Release: optimized across the whole program, static-pie), with
# no path of this checkout in it.
linux="$work/linux"
cmake -S "$top" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_PROJECT_INCLUDE="$top/cmake/reproducible.cmake" >/dev/null
cmake --build "$linux" --target scoredist
version=$(release_version "$linux")
program="$work/scoredist"
# As Debian strips a program: no symbols, no compiler version notes.
strip --strip-all --remove-section=.comment --remove-section=.note -o "$program" "$linux/scoredist"
if ! file -b "$program" | grep -q 'static-pie linked'; then
  echo "the Linux program is not linked statically: $(file -b "$program")" >&2
  exit 1
fi
if grep -qaF "$top" "$program"; then
  echo "the Linux program holds the path of this checkout ($top)" >&2
  exit 1
fi
guide="$work/guide-ja.html"
"$top/tools/build-guide.sh" "$guide" >/dev/null

echo "== the Windows program"
windows_zip=$("$top/tools/build-windows.sh" | tail -n 1)
cp "$windows_zip" "$dist/scoredist-$version-windows-x86_64.zip"

echo "== the Linux archive"
name="scoredist-$version-linux-x86_64"
tree="$work/stage/$name"
mkdir -p "$tree/examples" "$tree/man/ja"
cp "$program" "$tree/scoredist"
cp "$guide" "$tree/guide-ja.html"
cp "$top/README.md" "$tree/README.md"
cp "$top/examples/scores.csv" "$top/examples/year.csv" "$tree/examples/"
cp "$top/man/scoredist.1" "$tree/man/scoredist.1"
cp "$top/man/ja/scoredist.1" "$tree/man/ja/scoredist.1"
settle_tree "$tree" "$epoch" scoredist
tar_tree "$work/stage" "$name" "$dist/$name.tar.gz" "$epoch"

echo "== the Debian package"
root="$work/stage/deb"
doc="$root/usr/share/doc/scoredist"
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" "$root/usr/share/man/ja/man1" "$doc/examples" \
  "$root/usr/share/doc-base" "$root/usr/share/lintian/overrides"
cp "$program" "$root/usr/bin/scoredist"
gzip -9n <"$top/man/scoredist.1" >"$root/usr/share/man/man1/scoredist.1.gz"
gzip -9n <"$top/man/ja/scoredist.1" >"$root/usr/share/man/ja/man1/scoredist.1.gz"
cp "$guide" "$doc/guide-ja.html"
cp "$top/examples/scores.csv" "$top/examples/year.csv" "$doc/examples/"
cp "$top/packaging/deb/copyright" "$doc/copyright"
cp "$top/packaging/deb/doc-base" "$root/usr/share/doc-base/scoredist-guide-ja"
cp "$top/packaging/deb/lintian-overrides" "$root/usr/share/lintian/overrides/scoredist"
# A package whose version has no Debian revision is native: its changelog is changelog.gz.
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$(LC_ALL=C date -u -R -d "@$epoch")/" \
  "$top/packaging/deb/changelog.in" | gzip -9n >"$doc/changelog.gz"
# As dpkg-gencontrol counts it: every file in whole KiB rounded up, every folder 1.
installed_size=$(cd "$root" && find usr -printf '%y %s\n' |
  awk '$1 == "f" { kib += int(($2 + 1023) / 1024) } $1 == "d" { kib += 1 } END { print kib }')
sed -e "s/@VERSION@/$version/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
  "$top/packaging/deb/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
settle_tree "$root" "$epoch" usr/bin/scoredist
# SOURCE_DATE_EPOCH (exported above) fixes the time stamps dpkg-deb writes itself.
dpkg-deb --root-owner-group -Zxz --threads-max=1 --build "$root" "$dist/scoredist_${version}_amd64.deb" >/dev/null

if [ -f "$top/tools/build-web.sh" ]; then
  echo "== the web edition"
  "$top/tools/build-web.sh"
  cp "$top/build-web/scoredist-web.zip" "$dist/scoredist-$version-web.zip"
else
  echo "== the web edition: no tools/build-web.sh in this checkout, so no web zip in this release"
fi

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort |
  xargs sha256sum >SHA256SUMS)
echo "== $dist"
(cd "$dist" && ls -l --time-style=+ | sed 1d)
