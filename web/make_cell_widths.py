#!/usr/bin/env python3
"""Writes cell_widths.js, a module of the page's build: how many cells of the page's
character grid each character takes, from the Unicode East Asian Width property. Wide and
full-width characters take two cells, and so do the ambiguous ones (■ ★ ○ ▽ ≦ ...), as a
Japanese console shows them; combining marks and format characters take none; everything
else one."""

import sys
import unicodedata


def width(cp):
    ch = chr(cp)
    if unicodedata.category(ch) in ("Mn", "Me", "Cf") and cp != 0x00AD:
        return 0
    if unicodedata.east_asian_width(ch) in ("W", "F", "A"):
        return 2
    return 1


def main():
    ranges = []  # [start, width] where the width changes
    previous = None
    for cp in range(0x80, 0x110000):
        if 0xD800 <= cp <= 0xDFFF:
            continue
        w = width(cp)
        if w != previous:
            ranges.append((cp, w))
            previous = w
    flat = ",".join(f"{start:x},{w}" for start, w in ranges)
    out = sys.argv[1]
    with open(out, "w", encoding="utf-8") as f:
        f.write(f"// Made by web/make_cell_widths.py from Unicode {unicodedata.unidata_version}: the cells each\n"
                "// character takes, as code points where the width changes and the width from there.\n"
                f"export const cell_width_changes = '{flat}';\n")


if __name__ == "__main__":
    main()
