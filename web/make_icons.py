#!/usr/bin/env python3
"""Draws the page's icons as PNG files, the same bytes on every run (Python's own zlib, no
time stamp): a column chart of a score distribution, white bars on the page's blue, the
tallest bar in the focus ring's yellow.

    web/make_icons.py FOLDER

writes icon-192.png and icon-512.png (rounded corners, for a browser's tab and launcher),
icon-maskable-512.png (the blue to every edge, the chart within the circle of 80 % across
that every mask a launcher cuts leaves whole) and apple-touch-icon.png (180 px, square and opaque: the
iPad rounds the corners itself and shows a transparent one on black).
"""
import os
import struct
import sys
import zlib

blue = (0x1F, 0x5F, 0xBF)
white = (0xFF, 0xFF, 0xFF)
yellow = (0xF0, 0xB4, 0x00)

# The bars' heights out of 10, left to right: a distribution with one peak.
heights = (2, 4, 7, 10, 8, 5, 2)


def png(width, height, rows):
    """An RGBA PNG of `rows` (bytes of 4 * width each)."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\x00' + row for row in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def rounded_cover(x, y, size, radius):
    """How much of the pixel at (x, y) lies inside a square of `size` with corners of
    `radius`, from 4 x 4 samples (only pixels near a corner need them)."""
    near = lambda v: v < radius or v + 1 > size - radius
    if not (near(x) and near(y)):
        return 1.0
    inside = 0
    for i in range(4):
        for j in range(4):
            sx, sy = x + (i + 0.5) / 4, y + (j + 0.5) / 4
            cx = min(max(sx, radius), size - radius)
            cy = min(max(sy, radius), size - radius)
            inside += (sx - cx) ** 2 + (sy - cy) ** 2 <= radius * radius
    return inside / 16


def span_cover(a, b, p):
    """How much of the pixel [p, p + 1) lies within [a, b)."""
    return max(0.0, min(b, p + 1) - max(a, p))


def icon(size, chart, radius):
    """The icon of `size` px: the background with corners of `radius` (0: square), the chart
    in the box `chart` = (left, top, right, bottom) in px."""
    left, top, right, bottom = chart
    slot = (right - left) / len(heights)
    bars = []
    for k, h in enumerate(heights):
        x0 = left + k * slot + slot * 0.12
        x1 = left + (k + 1) * slot - slot * 0.12
        y0 = bottom - (bottom - top) * h / 10
        bars.append((x0, y0, x1, bottom, yellow if h == 10 else white))
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            colour = blue
            cover = 0.0
            for x0, y0, x1, y1, c in bars:
                cover = span_cover(x0, x1, x) * span_cover(y0, y1, y)
                if cover:
                    colour = tuple(round(b * (1 - cover) + f * cover) for b, f in zip(blue, c))
                    break
            alpha = rounded_cover(x, y, size, radius) if radius else 1.0
            row += bytes(colour) + bytes((round(255 * alpha),))
        rows.append(bytes(row))
    return png(size, size, rows)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    made = {
        # The chart fills most of a rounded icon; in a maskable one its corners stay
        # inside the circle of 80 % across (radius 204.8 px; the corners are 195 px out).
        'icon-192.png': icon(192, (36, 36, 156, 156), 36),
        'icon-512.png': icon(512, (96, 96, 416, 416), 96),
        'icon-maskable-512.png': icon(512, (118, 118, 394, 394), 0),
        'apple-touch-icon.png': icon(180, (32, 32, 148, 148), 0),
    }
    for name, data in made.items():
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(data)


if __name__ == '__main__':
    main()
