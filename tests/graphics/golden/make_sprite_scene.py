#!/usr/bin/env python3
"""Draws the golden sprite scene from the drawing rules alone, without the
engine: a 64x48 page of 8-bit colour indices with sprites drawn onto it the
way FRAME_DRAW does (clipped to the page; with trans, a sprite's mask, or else
its colour 0, decides which pixels are drawn; a Palette16 maps colours; scale
repeats each pixel), then enlarged to 32 bits through the master palette and
edge-smoothed as the 8-to-32-bit enlarger does:

  plain: each pixel becomes a zoom x zoom block;
  smoothing, rows 1, 3, 5, ... for zoom 2 and every row from 1 to H - 2 for
  zoom 3, columns 1 to wide - 2, in place, rows in increasing order: with A
  the row above and B the row below, P = A[x+1] if A[x+1] == B[x-1], else
  A[x-1] if A[x-1] == B[x+1], else P stays.

    make_sprite_scene.py OUTDIR

writes OUTDIR/sprite_scene_zoom2.png and OUTDIR/sprite_scene_zoom3.png.
"""
import os
import struct
import sys
import zlib

W, H = 64, 48

MASTER = [0xFF000000 | i * 0x010101 for i in range(256)]
for i, c in enumerate([0xFF101830, 0xFFFFFFFF, 0xFFE02020, 0xFF20C040, 0xFF3060F0,
                       0xFFF0D020, 0xFF000000, 0xFFF080C0, 0xFF40E0E0, 0xFF804010]):
    MASTER[i] = c


class Sprite:
    def __init__(self, size, with_mask=False):
        self.w = self.h = size
        self.image = [[0] * size for _ in range(size)]
        self.mask = [[0] * size for _ in range(size)] if with_mask else None


def disc(size, c, edge):
    """A filled disc of colour c with a ring of colour edge, on colour 0."""
    s = Sprite(size)
    r = size / 2.0 - 0.5
    for y in range(size):
        for x in range(size):
            dx, dy = x - r, y - r
            d = dx * dx + dy * dy
            if d <= r * r:
                s.image[y][x] = edge if d >= (r - 1.2) * (r - 1.2) else c
    return s


def masked_diamond(size):
    """A diamond of colour 5 with a colour-0 middle, visible through its mask."""
    s = Sprite(size, with_mask=True)
    m = size // 2
    for y in range(size):
        for x in range(size):
            d = abs(x - m) + abs(y - m)
            if d <= m:
                s.image[y][x] = 0 if d < m // 2 else 5
                s.mask[y][x] = 1
    return s


def palette16(changes):
    col = list(range(256))
    for k, v in changes.items():
        col[k] = v
    return col


def draw(page, spr, pal, x, y, scale, trans):
    for ty in range(y, y + spr.h * scale):
        for tx in range(x, x + spr.w * scale):
            if not (0 <= tx < W and 0 <= ty < H):
                continue
            sx, sy = (tx - x) // scale, (ty - y) // scale
            v = spr.image[sy][sx]
            opaque = (spr.mask[sy][sx] if spr.mask else v) != 0
            if trans and not opaque:
                continue
            page[ty][tx] = pal[v] if pal else v


def scene():
    page = [[9 if (x // 8 + y // 8) % 2 else 4 for x in range(W)] for y in range(H)]
    ball = disc(14, 2, 1)
    diamond = masked_diamond(15)
    green = palette16({2: 3, 1: 6})
    blue = palette16({7: 4, 1: 8, 5: 3})
    small = disc(6, 7, 1)
    draw(page, diamond, None, -5, -4, 1, True)
    draw(page, ball, None, 56, 6, 1, True)
    draw(page, ball, green, 20, 40, 1, True)
    draw(page, ball, None, 26, 14, 1, False)
    draw(page, small, blue, 50, 36, 3, True)
    draw(page, small, None, -4, 26, 2, True)
    draw(page, diamond, blue, 40, -6, 1, True)
    return page


def enlarge(page, zoom):
    wide, high = W * zoom, H * zoom
    out = []
    for row in page:
        line = []
        for v in row:
            line += [MASTER[v]] * zoom
        out += [list(line) for _ in range(zoom)]
    rows = range(1, high - 1, 2) if zoom == 2 else range(1, high - 1)
    for y in rows:
        a, p, b = out[y - 1], out[y], out[y + 1]
        for x in range(1, wide - 1):
            if a[x + 1] == b[x - 1]:
                p[x] = a[x + 1]
            elif a[x - 1] == b[x + 1]:
                p[x] = a[x - 1]
    return out


def write_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for argb in row:
            raw += bytes(((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, 255))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    page = scene()
    for zoom in (2, 3):
        write_png(os.path.join(out, "sprite_scene_zoom%d.png" % zoom), enlarge(page, zoom))


if __name__ == "__main__":
    main()
