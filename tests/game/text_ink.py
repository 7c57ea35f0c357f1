#!/usr/bin/env python3
"""Prints the ink pixels of a text line drawn with the edged font, read from a
game's ".fnt" lump (a 7-byte BSAVE header, then 1024 little-endian words:
glyph c is bytes 8c..8c+7, one byte a column left to right, bit y of a column
the pixel of row y, 1 ink). The edged font puts a glyph's ink one pixel right
and one down of the pen, and every character is 8 pixels wide.

usage: text_ink.py FONT X Y TEXT   (one "x,y" a line)
"""
import sys


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 1
    data = open(sys.argv[1], "rb").read()[7:]
    x0, y0, text = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].encode("latin-1")
    for i, c in enumerate(text):
        for gx in range(8):
            column = data[8 * c + gx]
            for gy in range(8):
                if column >> gy & 1:
                    print(f"{x0 + 1 + 8 * i + gx},{y0 + 1 + gy}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
