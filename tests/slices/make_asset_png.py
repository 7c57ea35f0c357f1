#!/usr/bin/env python3
"""Writes an RGB PNG of W x H pixels for the sprite slice's asset tests:
pixel (x, y) is colour k = 1 + (x + 3y) mod 10 of the fixture master palette,
(k, 5k mod 256, 255 - k), so importing it matched to that palette gives k.

usage: make_asset_png.py FILE W H
"""
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path, w, h):
    rows = b""
    for y in range(h):
        rows += b"\0"  # no filter
        for x in range(w):
            k = 1 + (x + 3 * y) % 10
            rows += bytes((k, 5 * k % 256, 255 - k))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
