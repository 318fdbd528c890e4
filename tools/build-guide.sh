#!/usr/bin/env bash
# Makes the teachers' guide as one HTML file that reads and prints on its own (the style
# sheet and the screenshots inside, a table of contents, the examples as code blocks) from docs/guide-ja.md,
# with Debian's pandoc, and checks that every link inside it leads somewhere.
#   tools/build-guide.sh [OUTPUT]    (default: build-guide/guide-ja.html)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/build-guide/guide-ja.html}
"$top/tools/lib/install-packages.sh" pandoc
mkdir -p "$(dirname "$out")"
style=$(mktemp)
trap 'rm -f "$style"' EXIT
{ echo '<style>'; cat "$top/docs/html/guide.css"; echo '</style>'; } >"$style"
# GitHub's heading identifiers, so that the guide's links work both on GitHub and here; the
# first heading becomes the title, the chapters the top level of the contents.
pandoc "$top/docs/guide-ja.md" --from=markdown-smart+gfm_auto_identifiers --to=html5 --standalone \
  --shift-heading-level-by=-1 --toc --toc-depth=2 --variable=lang:ja --metadata=toc-title:目次 \
  --lua-filter="$top/docs/html/guide.lua" --include-in-header="$style" --no-highlight \
  --self-contained --resource-path="$top/docs" --output="$out"
python3 - "$out" <<'PY'
import re
import sys
html = open(sys.argv[1], encoding='utf-8').read()
ids = set(re.findall(r' id="([^"]+)"', html))
broken = sorted({t for t in re.findall(r' href="#([^"]+)"', html) if t not in ids})
# The screenshots are inside the page (data: addresses); any other address leads out of it,
# and so does a picture that pandoc could not find.
outside = sorted(set(re.findall(r' (?:src|href)="((?!#|data:image/png;base64,)[^"]+)"', html)))
if broken or outside:
    for target in broken:
        print(f'build-guide: a link to #{target}, which is no heading', file=sys.stderr)
    for target in outside:
        print(f'build-guide: a link out of the page, which a copy on its own cannot follow: {target}', file=sys.stderr)
    sys.exit(1)
PY
echo "$out"
