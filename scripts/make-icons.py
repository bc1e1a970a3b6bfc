#!/usr/bin/env python3
"""Draws Квилтон's icon: a stack of file sheets with an orange numbering badge.

Writes, below the output folder (resources/ by default):
  kvilton.png                               the window icon: 32 x 32, 16 colours, a palette PNG
  icons/hicolor/<N>x<N>/apps/kvilton.png    the menu icons, N = 16, 32, 48, 64, 128, 256
  icons/hicolor/scalable/apps/kvilton.svg   the same picture as a vector

The 32 x 32 menu icon is the window icon itself, so the program shows one picture everywhere.
Only the standard library is used and the output is byte-for-byte repeatable, so the files can
be committed and checked against a fresh run.

Usage: make-icons.py [output-folder]
"""

import math
import os
import struct
import sys
import zlib

# The picture is laid out on a 32-unit grid, so that the 32-pixel icon lands on whole pixels.
GRID = 32

ORANGE = (255, 153, 0)  # the program's window colour
ORANGE_LIGHT = (255, 204, 102)
BROWN = (102, 61, 0)  # the orange's dark shade, as the program's own buttons shade it
INK = (48, 48, 48)
WHITE = (255, 255, 255)
SHEET_BACK = (200, 200, 200)
SHEET_MIDDLE = (228, 228, 228)
FOLD = (208, 208, 208)
TEXT_LINE = (150, 150, 150)

# The window icon's palette. Index 0 is the transparent background; the rest are the picture's
# colours and a few in-between shades, so that rounded edges still look smooth at 32 pixels.
PALETTE = [
    (0, 0, 0),
    INK,
    BROWN,
    ORANGE,
    ORANGE_LIGHT,
    WHITE,
    SHEET_BACK,
    SHEET_MIDDLE,
    FOLD,
    TEXT_LINE,
    (96, 96, 96),
    (178, 107, 0),
    (140, 100, 50),
    (255, 230, 180),
    (255, 178, 51),
    (120, 120, 120),
]

SIZES = (16, 32, 48, 64, 128, 256)


def stroke_width(pixels):
    """Outline width in grid units for an icon of `pixels` pixels: one pixel on the small
    icons, a little more on the large ones so the outline does not thin out to a hairline."""
    return max(1.0, round(pixels / 44)) * GRID / pixels


def inset_convex(points, d):
    """The convex polygon `points` (clockwise on screen) moved inwards by `d` on every edge."""
    n = len(points)
    lines = []
    for i in range(n):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        length = math.hypot(x1 - x0, y1 - y0)
        # With y pointing down, the inward normal of a clockwise edge is (-dy, dx).
        nx, ny = -(y1 - y0) / length, (x1 - x0) / length
        lines.append(((x0 + nx * d, y0 + ny * d), (x1 - x0, y1 - y0)))
    result = []
    for i in range(n):
        (p, r), (q, s) = lines[i - 1], lines[i]
        cross = r[0] * s[1] - r[1] * s[0]
        t = ((q[0] - p[0]) * s[1] - (q[1] - p[1]) * s[0]) / cross
        result.append((p[0] + t * r[0], p[1] + t * r[1]))
    return result


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def outlined(points, fill, outline, w):
    return [(outline, ("poly", points)), (fill, ("poly", inset_convex(points, w)))]


def shapes(w):
    """The picture, back to front, as (colour, shape) with outlines `w` grid units wide."""
    out = []
    # Two sheets behind: the files still waiting for their numbers.
    out += outlined(rect(12, 2, 28, 21), SHEET_BACK, INK, w)
    out += outlined(rect(8, 5, 24, 24), SHEET_MIDDLE, INK, w)
    # The front sheet with a folded corner and a few lines of text.
    x0, y0, x1, y1, fold = 4, 8, 20, 30, 5
    out += outlined([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], WHITE, INK, w)
    out += outlined([(x1 - fold, y0), (x1, y0 + fold), (x1 - fold, y0 + fold)], FOLD, INK, w)
    for y in (15, 18, 21):
        out.append((TEXT_LINE, ("poly", rect(7, y, 14, y + 1))))
    # The badge with the running number.
    cx, cy, r = 22.5, 22.5, 8.5
    out.append((BROWN, ("circle", cx, cy, r)))
    out.append((ORANGE, ("circle", cx, cy, r - w)))
    # The digit "1": stem, flag and foot, on whole units so it stays sharp at 32 pixels.
    digit = [
        (21, 17), (24, 17), (24, 26), (26, 26), (26, 28), (19, 28),
        (19, 26), (21, 26), (21, 20.5), (19, 21.5), (19, 19.2),
    ]
    out.append((BROWN, ("poly", digit)))
    return out


def circle_polygon(cx, cy, r, steps=128):
    return [
        (cx + r * math.cos(2 * math.pi * i / steps), cy + r * math.sin(2 * math.pi * i / steps))
        for i in range(steps)
    ]


def coverage(points, size, samples):
    """Per-pixel coverage (0..1) of a polygon given in grid units, on a size x size raster.
    Rows are sampled `samples` times per pixel; across a row the coverage is exact."""
    scale = size / GRID
    pts = [(x * scale, y * scale) for x, y in points]
    edges = list(zip(pts, pts[1:] + pts[:1]))
    cover = [[0.0] * size for _ in range(size)]
    for row in range(size):
        line = cover[row]
        for k in range(samples):
            y = row + (k + 0.5) / samples
            xs = sorted(
                x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                for (x0, y0), (x1, y1) in edges
                if (y0 <= y < y1) or (y1 <= y < y0)
            )
            for a, b in zip(xs[0::2], xs[1::2]):
                a, b = max(a, 0.0), min(b, float(size))
                col = int(a)
                while col < size and col < b:
                    left, right = max(a, col), min(b, col + 1)
                    if right > left:
                        line[col] += (right - left) / samples
                    col += 1
    return cover


def render(size):
    """The picture as rows of (r, g, b, a) floats, a in 0..1, colours not premultiplied."""
    samples = 16 if size <= 64 else 4
    premul = [[[0.0, 0.0, 0.0, 0.0] for _ in range(size)] for _ in range(size)]
    for colour, shape in shapes(stroke_width(size)):
        points = circle_polygon(*shape[1:]) if shape[0] == "circle" else shape[1]
        cover = coverage(points, size, samples)
        for y in range(size):
            for x in range(size):
                a = min(cover[y][x], 1.0)
                if a <= 0.0:
                    continue
                px = premul[y][x]
                for c in range(3):
                    px[c] = colour[c] / 255 * a + px[c] * (1 - a)
                px[3] = a + px[3] * (1 - a)
    image = []
    for row in premul:
        out = []
        for r, g, b, a in row:
            out.append((r / a, g / a, b / a, a) if a > 0 else (0.0, 0.0, 0.0, 0.0))
        image.append(out)
    return image


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, colour_type, depth, rows, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (
        b"\x89PNG\r\n\x1a\n"
        + png_chunk(b"IHDR", header)
        + extra
        + png_chunk(b"IDAT", zlib.compress(raw, 9))
        + png_chunk(b"IEND", b"")
    )


def rgba_png(image):
    rows = []
    for row in image:
        rows.append(bytes(min(255, round(v * 255)) for r, g, b, a in row for v in (r, g, b, a)))
    return png(len(image[0]), len(image), 6, 8, rows)


def nearest(colour):
    best, best_distance = 1, None
    for index, entry in enumerate(PALETTE[1:], start=1):
        distance = sum((a - b) ** 2 for a, b in zip(colour, entry))
        if best_distance is None or distance < best_distance:
            best, best_distance = index, distance
    return best


def palette_png(image):
    """The picture in the 16 colours of PALETTE, four bits a pixel, index 0 transparent.
    A pixel less than half covered is background; an edge pixel takes the nearest colour."""
    rows = []
    for row in image:
        indices = [nearest(tuple(v * 255 for v in (r, g, b))) if a >= 0.5 else 0 for r, g, b, a in row]
        if len(indices) % 2:
            indices.append(0)
        rows.append(bytes(indices[i] << 4 | indices[i + 1] for i in range(0, len(indices), 2)))
    plte = png_chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    trns = png_chunk(b"tRNS", b"\x00")
    return png(len(image[0]), len(image), 3, 4, rows, plte + trns)


def svg():
    w = 0.75  # the outline of the 256-pixel icon, in grid units
    hexa = lambda c: "#%02x%02x%02x" % c
    body = []
    for colour, shape in shapes(w):
        if shape[0] == "circle":
            _, cx, cy, r = shape
            body.append('  <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy, r, hexa(colour)))
        else:
            path = " ".join(
                "%s%g,%g" % ("M" if i == 0 else "L", round(x, 3), round(y, 3))
                for i, (x, y) in enumerate(shape[1])
            )
            body.append('  <path d="%s Z" fill="%s"/>' % (path, hexa(colour)))
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">\n'
        "  <title>Квилтон</title>\n" + "\n".join(body) + "\n</svg>\n"
    )


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    hicolor = os.path.join(out, "icons", "hicolor")
    window_icon = palette_png(render(32))
    write(os.path.join(out, "kvilton.png"), window_icon)
    for size in SIZES:
        data = window_icon if size == 32 else rgba_png(render(size))
        write(os.path.join(hicolor, "%dx%d" % (size, size), "apps", "kvilton.png"), data)
    write(os.path.join(hicolor, "scalable", "apps", "kvilton.svg"), svg().encode("utf-8"))


if __name__ == "__main__":
    main()
