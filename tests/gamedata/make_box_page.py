#!/usr/bin/env python3
"""Draws the golden page of boxes from the box-drawing rules alone (not with
the engine) and writes it as an RGB PNG.

The page is 400 x 330, colour 1. Box b (0 to 29) is w = 16 + b wide and
h = 45 - b high at (12 + 64 * (b % 6), 12 + 64 * (b // 6)), background
colour 3, edge colour 7, drawn as kind b % 3:
  0  opaque, one-pixel edge, then the border pieces of the test set;
  1  hollow (no background, no edge), the border pieces;
  2  opaque, one-pixel edge only.
The test border set: piece k (0 to 15) is 16 x 16 of colour 32 + k. The end
pieces (1, 3, 5, 6, 9, 10, 12, 14) are transparent where x + y is odd; the
repeated pieces (2, 7, 8, 13) where x and y are both multiples of 4; the
corners are solid. The master palette: colour 1 202020, 3 303070, 7 c0c0c0,
32 + k the piece colours PIECES[k], any other i (i, 5i mod 256, 255 - i).

usage: make_box_page.py OUTPUT.png
"""
import struct
import sys
import zlib

W, H = 400, 330
NOLIMIT = 999999
ENDS = {1, 3, 5, 6, 9, 10, 12, 14}
REPEATED = {2, 7, 8, 13}
PIECES = [0xff0000, 0xff8000, 0xffff00, 0x80ff00, 0x00ff00, 0x00ff80, 0x00ffff, 0x0080ff,
          0x0000ff, 0x8000ff, 0xff00ff, 0xff0080, 0x804000, 0x008040, 0x404080, 0xffffff]


def master(i):
    if 32 <= i < 48:
        return PIECES[i - 32]
    return {1: 0x202020, 3: 0x303070, 7: 0xc0c0c0}.get(i, i << 16 | (5 * i % 256) << 8 | (255 - i))


def opaque(k, px, py):
    if k in ENDS:
        return (px + py) % 2 == 0
    if k in REPEATED:
        return not (px % 4 == 0 and py % 4 == 0)
    return True


class Page:
    def __init__(self):
        self.px = [[1] * W for _ in range(H)]

    def put(self, x, y, c, clip=(0, 0, W - 1, H - 1)):
        l, t, r, b = clip
        if max(l, 0) <= x <= min(r, W - 1) and max(t, 0) <= y <= min(b, H - 1):
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, c)

    def outline(self, x, y, w, h, c):
        for xx in range(x, x + w):
            self.put(xx, y, c)
            self.put(xx, y + h - 1, c)
        for yy in range(y, y + h):
            self.put(x, yy, c)
            self.put(x + w - 1, yy, c)

    def piece(self, k, x, y, clip):
        for py in range(16):
            for px in range(16):
                if opaque(k, px, py):
                    self.put(x + px, y + py, 32 + k, clip)


def border(page, x, y, w, h):
    right, bottom = x + w - 1, y + h - 1
    px = x + 8
    while px <= x + w - 24:
        page.piece(2, px, y - 8, (0, 0, NOLIMIT, bottom))
        page.piece(13, px, y + h - 8, (0, y, NOLIMIT, NOLIMIT))
        px += 16
    py = y + 8
    while py <= y + h - 24:
        page.piece(7, x - 8, py, (0, 0, right, NOLIMIT))
        page.piece(8, x + w - 8, py, (x, 0, NOLIMIT, NOLIMIT))
        py += 16
    if w >= 27:
        page.piece(3, x + w - 24, y - 8, (0, 0, NOLIMIT, bottom))
        page.piece(1, x + 8, y - 8, (0, 0, NOLIMIT, bottom))
        page.piece(14, x + w - 24, y + h - 8, (0, y, NOLIMIT, NOLIMIT))
        page.piece(12, x + 8, y + h - 8, (0, y, NOLIMIT, NOLIMIT))
    elif w >= 17:
        page.piece(2, x + 8, y - 8, (x + 8, 0, x + w - 9, bottom))
        page.piece(13, x + 8, y + h - 8, (x + 8, y, x + w - 9, NOLIMIT))
    if h >= 27:
        page.piece(9, x - 8, y + h - 24, (0, 0, right, NOLIMIT))
        page.piece(5, x - 8, y + 8, (0, 0, right, NOLIMIT))
        page.piece(10, x + w - 8, y + h - 24, (x, 0, NOLIMIT, NOLIMIT))
        page.piece(6, x + w - 8, y + 8, (x, 0, NOLIMIT, NOLIMIT))
    elif h >= 17:
        page.piece(7, x - 8, y + 8, (0, y + 8, right, y + h - 9))
        page.piece(8, x + w - 8, y + 8, (x, y + 8, NOLIMIT, y + h - 9))
    page.piece(0, x - 8, y - 8, (0, 0, right, bottom))
    page.piece(4, x + w - 8, y - 8, (x, 0, NOLIMIT, bottom))
    page.piece(11, x - 8, y + h - 8, (0, y, right, NOLIMIT))
    page.piece(15, x + w - 8, y + h - 8, (x, y, NOLIMIT, NOLIMIT))


def draw():
    page = Page()
    for b in range(30):
        w, h = 16 + b, 45 - b
        x, y = 12 + 64 * (b % 6), 12 + 64 * (b // 6)
        kind = b % 3
        if kind != 1:
            page.rect(x, y, w, h, 3)
            page.outline(x, y, w, h, 7)
        if kind != 2:
            border(page, x, y, w, h)
    return page


def png(path, page):
    def colour(i):
        return master(i).to_bytes(3, "big")

    raw = b"".join(b"\0" + b"".join(colour(c) for c in row) for row in page.px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    png(sys.argv[1], draw())
