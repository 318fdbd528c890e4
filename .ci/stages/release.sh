#!/usr/bin/env bash
# CI stage: the release files of this commit (tools/release.sh).
#   - made twice, in two fresh clones in folders of different names and depths, with a
#     different umask, time zone and language, and every file must be the same bytes;
#   - each archive holds exactly what it must, owned by root, with the program runnable;
#   - lintian finds no error or warning in the Debian package;
#   - the package installs with dpkg -i (the program, `man scoredist` in English and
#     Japanese, the guide and the samples) and removes with dpkg -r, leaving no file behind.
# The clones hold the commit only: changes that are not committed are not in them.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
. tests/chart_lines.sh
tools/lib/install-packages.sh git lintian man-db
as_root=()
[ "$(id -u)" = 0 ] || as_root=(sudo)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

first="$work/a/scoredist"
second="$work/second-folder/with a blank/src"
git clone -q --no-local "$top" "$first"
(umask 027 && git clone -q --no-local "$top" "$second")
started=$SECONDS
(cd "$first" && tools/release.sh)
echo "-- the first release: $((SECONDS - started)) s"
started=$SECONDS
(cd "$second" && umask 027 && TZ=Asia/Tokyo LANG=C.UTF-8 LC_ALL=C.UTF-8 tools/release.sh >"$work/second.log" 2>&1) ||
  { cat "$work/second.log" >&2; exit 1; }
echo "-- the second release: $((SECONDS - started)) s"

echo "== the same bytes from both folders"
diff <(cd "$first/dist" && ls) <(cd "$second/dist" && ls) || fail "the two releases hold different files"
for file in "$first/dist"/*; do
  name=$(basename "$file")
  if cmp -s "$file" "$second/dist/$name"; then
    echo "same: $name"
  else
    fail "$name differs between the two folders"
  fi
done
(cd "$first/dist" && sha256sum --check --quiet SHA256SUMS) || fail "SHA256SUMS does not match the files"

dist="$first/dist"
version=$(sed -n 's/^project(scoredist VERSION \([0-9.]*\).*/\1/p' "$first/CMakeLists.txt")
zip_file="$dist/scoredist-$version-windows-x86_64.zip"
tar_file="$dist/scoredist-$version-linux-x86_64.tar.gz"
deb_file="$dist/scoredist_${version}_amd64.deb"
web_file="$dist/scoredist-$version-web.zip"
for file in "$zip_file" "$tar_file" "$deb_file" "$web_file"; do
  [ -f "$file" ] || fail "no $(basename "$file") in dist/"
done
[ $failures = 0 ] || exit 1

# expect_list WHAT ACTUAL EXPECTED...: the archive's entries, in its own order, are these.
expect_list() {
  local what=$1 actual=$2
  shift 2
  if ! diff -u <(printf '%s\n' "$@") <(printf '%s\n' "$actual") >"$work/list.diff"; then
    cat "$work/list.diff" >&2
    fail "$what does not hold what it must"
  fi
}

echo "== what each archive holds"
z="scoredist-$version-windows-x86_64"
expect_list "the Windows zip" "$(unzip -Z1 "$zip_file")" \
  "$z/" "$z/README.md" "$z/examples/" "$z/examples/scores.csv" "$z/examples/year.csv" "$z/guide-ja.html" \
  "$z/scoredist.exe"
t="scoredist-$version-linux-x86_64"
expect_list "the Linux archive" "$(tar -tzf "$tar_file")" \
  "$t/" "$t/README.md" "$t/examples/" "$t/examples/scores.csv" "$t/examples/year.csv" "$t/guide-ja.html" \
  "$t/man/" "$t/man/ja/" "$t/man/ja/scoredist.1" "$t/man/scoredist.1" "$t/scoredist"
w="scoredist-web"
expect_list "the web edition's zip" "$(unzip -Z1 "$web_file")" \
  "$w/" "$w/examples/" "$w/examples/scores.csv" "$w/examples/year.csv" \
  "$w/guide-ja.html" "$w/icons/" "$w/icons/apple-touch-icon.png" "$w/icons/icon-192.png" "$w/icons/icon-512.png" \
  "$w/icons/icon-maskable-512.png" "$w/index.html" "$w/manifest.json" "$w/scoredist.js" "$w/service-worker.js" \
  "$w/style.css"
# In dpkg-deb's order: each folder's entries sorted, a folder's contents right after it.
deb_files=(/usr/bin/scoredist /usr/share/doc/scoredist/changelog.gz /usr/share/doc/scoredist/copyright
  /usr/share/doc/scoredist/examples/scores.csv /usr/share/doc/scoredist/examples/year.csv
  /usr/share/doc/scoredist/guide-ja.html /usr/share/doc-base/scoredist-guide-ja /usr/share/lintian/overrides/scoredist /usr/share/man/ja/man1/scoredist.1.gz /usr/share/man/man1/scoredist.1.gz)
expect_list "the Debian package" "$(dpkg-deb --fsys-tarfile "$deb_file" | tar -tf - | grep -v '/$' | sed 's/^\.//')" \
  "${deb_files[@]}"
tar -tvzf "$tar_file" | awk '$2 != "0/0"' | grep . && fail "the Linux archive has entries not owned by 0/0"
dpkg-deb --fsys-tarfile "$deb_file" | tar -tvf - | awk '$2 != "root/root"' | grep . &&
  fail "the Debian package has entries not owned by root"
# The Windows zip's and the web zip's guide and samples are the Linux archive's.
mkdir "$work/unzipped" "$work/untarred"
unzip -q "$zip_file" -d "$work/unzipped"
unzip -q "$web_file" -d "$work/unzipped"
tar -xzf "$tar_file" -C "$work/untarred"
for file in README.md guide-ja.html examples/scores.csv examples/year.csv; do
  cmp -s "$work/unzipped/$z/$file" "$work/untarred/$t/$file" || fail "$file differs between the zip and the archive"
done
for file in guide-ja.html examples/scores.csv examples/year.csv; do
  cmp -s "$work/unzipped/$w/$file" "$work/untarred/$t/$file" || fail "$file differs between the web zip and the archive"
done
# The web zip's service worker lists every other file of the zip, each with its digest.
python3 - "$work/unzipped/$w" <<'PY' || fail "the web zip's service worker does not list its files as they are"
import hashlib, json, os, re, sys
top = sys.argv[1]
text = open(os.path.join(top, 'service-worker.js'), encoding='utf-8').read()
listed = json.loads(re.search(r'^const site_files = (\[.*\]);', text, re.M).group(1))
found = sorted([os.path.relpath(os.path.join(d, n), top), hashlib.sha256(open(os.path.join(d, n), 'rb').read()).hexdigest()]
               for d, _, names in os.walk(top) for n in names if os.path.relpath(os.path.join(d, n), top) != 'service-worker.js')
sys.exit(listed != found)
PY
cmp -s "$work/untarred/$t/examples/scores.csv" "$top/examples/scores.csv" || fail "the sample in the archive is not the checkout's"
grep -q '<nav id="TOC"' "$work/untarred/$t/guide-ja.html" || fail "the guide has no table of contents"
head -c 2 "$work/unzipped/$z/scoredist.exe" | grep -q MZ || fail "scoredist.exe is no Windows program"

# run_sample PROGRAM: the class sample, every answer the default, as the guide walks through it.
run_sample() {
  local folder
  folder=$(mktemp -d -p "$work")
  cp "$top/examples/scores.csv" "$folder/"
  (cd "$folder" && printf 'scores.csv\n\n\n\n' | "$1" >screen) || { fail "$1 ended with status $?"; return; }
  grep -q '受験者数>    38$' "$folder/screen" || fail "$1 did not read the sample's 38 scores"
  [ "$(tail -n 1 "$folder/scores.tbl.txt")" = "$chart_rule" ] ||
    fail "$1 wrote no complete table file"
}
run_sample "$work/untarred/$t/scoredist"

echo "== lintian"
lintian --fail-on=error,warning "$deb_file" || fail "lintian found errors or warnings"

echo "== dpkg -i and dpkg -r"
if [ "$(dpkg-query -W -f='${db:Status-Status}' scoredist 2>/dev/null)" = installed ]; then
  echo "note: a scoredist package was installed already; it is replaced and then removed" >&2
fi
"${as_root[@]}" dpkg -i "$deb_file"
[ "$(dpkg-query -W -f='${db:Status-Status} ${Version}' scoredist)" = "installed $version" ] ||
  fail "dpkg does not list scoredist $version as installed"
for file in "${deb_files[@]}"; do
  [ -f "$file" ] || fail "dpkg -i left out $file"
done
[ "$(man -w scoredist)" = /usr/share/man/man1/scoredist.1.gz ] || fail "man -w scoredist: $(man -w scoredist 2>&1)"
[ "$(man -w -L ja scoredist)" = /usr/share/man/ja/man1/scoredist.1.gz ] ||
  fail "man -w -L ja scoredist: $(man -w -L ja scoredist 2>&1)"
man -L ja scoredist 2>/dev/null | grep -q 'scoredist' || fail "the Japanese manual page does not show"
[ "$(command -v scoredist)" = /usr/bin/scoredist ] || fail "scoredist is not /usr/bin/scoredist on PATH"
run_sample /usr/bin/scoredist
cmp -s /usr/share/doc/scoredist/examples/year.csv "$top/examples/year.csv" || fail "the installed year.csv differs"
"${as_root[@]}" dpkg -r scoredist
[ "$(dpkg-query -W -f='${db:Status-Status}' scoredist 2>/dev/null)" != installed ] || fail "scoredist is still installed"
for file in "${deb_files[@]}" /usr/share/doc/scoredist; do
  [ ! -e "$file" ] || fail "dpkg -r left $file behind"
done

if [ $failures -gt 0 ]; then
  echo "the release check failed ($failures)" >&2
  exit 1
fi
echo "the release check passed: the same bytes from two folders, each archive complete, installs and removes cleanly"
