#!/usr/bin/env bash
# Checks the table file of the class sample the way a teacher opens it: LibreOffice Calc,
# without a screen, imports it as UTF-8 text separated by TAB, and every figure of the
# block table and of the statistics must land in a cell as a number. Then the other way:
# a column of scores saved by Calc as a UTF-8 CSV file must read in full (no byte-order
# mark eats the first score). Installs LibreOffice when it is missing; not part of
# tools/test.sh, since LibreOffice is large.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/lib/install-packages.sh" cmake ninja-build g++ libreoffice-calc-nogui
build="$top/build"
[ -f "$build/build.ninja" ] || cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target scoredist >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A profile of its own, so that no setting of the user's LibreOffice changes the import.
calc=(soffice "-env:UserInstallation=file://$scratch/profile" --headless)
csv_filter="Text - txt - csv (StarCalc)"

cp "$top/examples/scores.csv" "$scratch/scores.csv"
(cd "$scratch" && printf 'scores.csv\n\n\n\n' | "$build/scoredist" >/dev/null)
# Field separator 9 (TAB), text delimiter 34 ("), character set 76 (UTF-8), from line 1.
"${calc[@]}" --infilter="$csv_filter:9,34,76,1" --convert-to ods --outdir "$scratch" "$scratch/scores.tbl.txt" >/dev/null 2>&1
(cd "$scratch" && unzip -q -o scores.tbl.ods content.xml)

python3 - "$scratch/content.xml" <<'EOF'
import re
import sys
import xml.etree.ElementTree as ET

T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'
O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'
X = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'


def text_of(cell):
    # Runs of blanks are stored as <text:s text:c="n"/> elements.
    parts = []
    for p in cell.iter(X + 'p'):
        parts.append(p.text or '')
        for child in p:
            if child.tag == X + 's':
                parts.append(' ' * int(child.get(X + 'c', '1')))
            else:
                parts.append(''.join(child.itertext()))
            parts.append(child.tail or '')
    return ''.join(parts)


rows = []
for row in ET.parse(sys.argv[1]).getroot().iter(T + 'table-row'):
    cells = []
    for cell in row.findall(T + 'table-cell'):
        repeat = min(int(cell.get(T + 'number-columns-repeated', '1')), 16)
        cells += [(cell.get(O + 'value-type'), cell.get(O + 'value'), text_of(cell))] * repeat
    rows.append(cells)

failures = []
blocks = [r for r in rows if r and re.fullmatch(r' *\d+\]', r[0][2])]
if len(blocks) != 10:
    failures.append(f'{len(blocks)} block rows, not 10')
for r in blocks:
    for column, (kind, value, text) in zip('BCDEFGHI', r[1:9]):
        if kind != 'float' or float(value) != float(text):
            failures.append(f'block {r[0][2].strip()} column {column}: {kind} {value!r} {text!r}')
    stars = r[9][2] if len(r) > 9 else ''
    if stars.strip('*'):
        failures.append(f'block {r[0][2].strip()} mini map: {stars!r}')
labels = ('受験者数：', 'エラー/欠席>', '最 高 点：', '最 低 点：', '平 均 点：', '標準偏差：')
figures = {r[0][2]: r[1] for r in rows if len(r) > 1 and r[0][2] in labels}
for label in labels:
    kind, value, text = figures.get(label, (None, None, ''))
    if kind != 'float':
        failures.append(f'{label} {kind} {text!r}')
chart = [r for r in rows if r and re.fullmatch(r' *\d+ \|[* ]{60}\|.*', r[0][2])]
if not chart or any(len([c for c in r if c[0]]) != 1 for r in chart):
    failures.append('the chart rows are not one text cell each')
for f in failures:
    print('check-spreadsheet:', f, file=sys.stderr)
if failures:
    sys.exit(1)
print(f'check-spreadsheet: {len(blocks)} block rows with 8 numeric cells each, '
      f'{len(labels)} statistics as numbers, {len(chart)} chart rows as single text cells')
EOF

# A column of scores as Calc saves it in CSV form, UTF-8 (separator 44, the comma).
printf '得点\n72\n85\n64\n' > "$scratch/column.csv"
mkdir "$scratch/saved"
"${calc[@]}" --infilter="$csv_filter:44,34,76,1" --convert-to "csv:$csv_filter:44,34,76,1" --outdir "$scratch/saved" "$scratch/column.csv" >/dev/null 2>&1
if [ "$(head -c 3 "$scratch/saved/column.csv" | od -An -tx1 | tr -d ' ')" = efbbbf ]; then
  echo "check-spreadsheet: Calc's UTF-8 CSV starts with a byte-order mark" >&2
  exit 1
fi
screen=$(cd "$scratch/saved" && printf 'column.csv\n\n\n\n' | "$build/scoredist")
if ! grep -q '受験者数>     3$' <<<"$screen" || ! grep -q 'エラー/欠席>  1 ' <<<"$screen"; then
  echo "check-spreadsheet: a CSV saved by Calc did not read as 3 scores and a header" >&2
  exit 1
fi
echo "check-spreadsheet: a CSV saved by Calc as UTF-8 has no byte-order mark and reads in full"
