#!/usr/bin/env python3
"""The ink pixels of a line of text in a game's 1-bit font, from the font
lump's bytes alone (a BSAVE file: 7 header bytes, then 1024 little-endian
16-bit words). Glyph c is words 4c..4c+3; word 4c+k holds column 2k in its
low byte and column 2k+1 in its high byte; bit y of a column byte is row y.
Characters are 8 pixels apart. Outlined text (the engine's edged font 1)
puts a one-pixel outline on every side of the glyph, so that a text printed
at X, Y has its ink from X + 1, Y + 1 on.

    font_text.py FONTFILE OUTFILE X Y TEXT [X Y TEXT ...]

writes one "x y" line per ink pixel of every outlined text printed at its X, Y."""
import sys


def glyph_columns(font, c):
    cols = []
    for k in range(4):
        at = 7 + 2 * (4 * c + k)
        cols += [font[at], font[at + 1]]
    return cols


def main():
    font = open(sys.argv[1], "rb").read()
    out = []
    args = sys.argv[3:]
    for i in range(0, len(args), 3):
        x0, y0, text = int(args[i]), int(args[i + 1]), args[i + 2]
        for n, ch in enumerate(text.encode("cp1252")):
            for col, bits in enumerate(glyph_columns(font, ch)):
                for row in range(8):
                    if bits >> row & 1:
                        out.append("%d %d" % (x0 + 1 + 8 * n + col, y0 + 1 + row))
    open(sys.argv[2], "w").write("\n".join(out) + "\n")


main()
