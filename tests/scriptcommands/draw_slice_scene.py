#!/usr/bin/env python3
"""Draws the map-mode frame of the slice commands' end-to-end game from the
script's numbers alone: the map (one colour over the whole 320 x 200 page,
the leader's walkabout all clear), then the script layer's slices in the
order the script made them, by the slices' drawing rules:

- a rectangle fills its rectangle with its background colour, then (border
  -1, a plain line) draws its one-pixel edge in its edge colour (0 unless
  set); border -2 draws no edge;
- a child aligned and anchored right and middle puts its right edge on the
  parent's right edge less the parent's right padding, and its middle row on
  the parent's middle (half a size is size div 2);
- a text without outline prints its glyphs in its colour from its X, Y
  (glyph c: words 4c..4c+3 after the font file's 7-byte header, word 4c+k
  holding column 2k in its low byte and 2k+1 in its high byte, bit y of a
  column byte is row y; characters 8 pixels apart);
- a sprite maps each non-zero pixel of its frame through its 16-colour
  palette (0 is clear), mirrored when flipped horizontally;
- a grid gives its n-th child the n-th cell, row by row; a filling child
  takes the cell's size.

    draw_slice_scene.py scene.json picture.raw

The scene: map_colour; font (the font file); a [x, y, w, h, bg];
b [w, h, bg]; a_right_padding; text [x, y, colour, string]; sprite [x, y]
with frame (w * h colours) and palette (16 indices), w, h; grid [x, y, w, h,
columns] with cells ([bg] each); c [x, y, w, h, bg]. The picture is one
palette index a pixel, rows from the top."""
import json
import sys

W, H = 320, 200


def main():
    s = json.load(open(sys.argv[1]))
    page = bytearray([s["map_colour"]]) * (W * H)

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            page[y * W + x] = c

    def rect(x, y, w, h, bg, edge=None):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                put(xx, yy, bg)
        if edge is not None:
            for xx in range(x, x + w):
                put(xx, y, edge)
                put(xx, y + h - 1, edge)
            for yy in range(y, y + h):
                put(x, yy, edge)
                put(x + w - 1, yy, edge)

    ax, ay, aw, ah, abg = s["a"]
    rect(ax, ay, aw, ah, abg)
    bw, bh, bbg = s["b"]
    bx = ax + aw - s["a_right_padding"] - bw
    by = ay + ah // 2 - bh // 2
    rect(bx, by, bw, bh, bbg, 0)

    font = open(s["font"], "rb").read()
    tx, ty, tcol, text = s["text"]
    for n, ch in enumerate(text.encode("cp1252")):
        for col in range(8):
            word_at = 7 + 2 * (4 * ch + col // 2)
            bits = font[word_at + (col % 2)]
            for row in range(8):
                if bits >> row & 1:
                    put(tx + 8 * n + col, ty + row, tcol)

    sx, sy = s["sprite"]
    sw, sh = s["w"], s["h"]
    for y in range(sh):
        for x in range(sw):
            v = s["frame"][y * sw + (sw - 1 - x)]
            if v:
                put(sx + x, sy + y, s["palette"][v])

    gx, gy, gw, gh, cols = s["grid"]
    cw = gw // cols
    for i, (bg,) in enumerate(s["cells"]):
        rect(gx + (i % cols) * cw, gy + (i // cols) * gh, cw, gh, bg, 0)

    cx, cy, cw, ch, cbg = s["c"]
    rect(cx, cy, cw, ch, cbg, 0)
    open(sys.argv[2], "wb").write(page)


main()
