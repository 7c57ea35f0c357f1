#!/usr/bin/env python3
"""Judges the checkpoints of the menu screens' end-to-end run from the
fixture game's own files: the ".fnt" glyphs (char c: 8 bytes, byte x is
column x, bit y row y), "uicolors.bin" (UI colour n: the 16-bit word n of
record 0) and the map's "t" lump (7-byte header, width and height words,
then one byte a tile); tile t of the tileset is colour tile_base + t.

Outlined text (font 1) puts glyph pixel (x, y) of the i-th character at
(left + 8 i + x + 1, top + y + 1); plain text (font 0) at (left + 8 i + x,
top + y).

Writes one JSON object: how many checkpoints show the rename prompt, the
status screen and the minimap, the minimap pixels off their tile's colour,
and the marker's colour in each minimap checkpoint.
usage: menuscreens_e2e.py OUT FNT UICOLORS TLUMP TILE_BASE CHECKPOINT...
(the JSON goes to the file OUT)
"""
import json
import struct
import sys


def read_font(path):
    data = open(path, "rb").read()[7:]  # a BSAVE file
    glyphs = []
    for c in range(256):
        cols = data[8 * c:8 * c + 8]
        glyphs.append([(x, y) for x in range(8) for y in range(8) if cols[x] >> y & 1])
    return glyphs


def text_pixels(glyphs, text, left, top, outlined):
    shift = 1 if outlined else 0
    return [(left + 8 * i + x + shift, top + y + shift) for i, ch in enumerate(text.encode("cp1252"))
            for (x, y) in glyphs[ch]]


def read_bmp(path):
    b = open(path, "rb").read()
    offset = struct.unpack_from("<I", b, 10)[0]
    w, h = struct.unpack_from("<ii", b, 18)
    rows = [b[offset + r * w: offset + (r + 1) * w] for r in range(h)]
    return w, rows[::-1]  # bottom-up


def main():
    out_path, fnt, uic, tlump, base = sys.argv[1:6]
    base = int(base)
    glyphs = read_font(fnt)
    ui = struct.unpack_from("<18h", open(uic, "rb").read(), 0)
    t = open(tlump, "rb").read()
    mw, mh = struct.unpack_from("<hh", t, 7)
    tiles = t[11:11 + mw * mh]
    zoom = min(20, 320 // mw, 200 // mh)  # the largest zoom (at most 20) at which the map fits the page
    pw, ph = mw * zoom, mh * zoom
    px, py = round(160 - pw / 2), round(100 - ph / 2)
    prompt = text_pixels(glyphs, "Name the Hero", 108, 90, True)
    typed = text_pixels(glyphs, "Bob", 148, 100, True)
    status = text_pixels(glyphs, "Bob", 8, 8, False)
    out = {"prompt": 0, "status": 0, "minimap": 0, "minimap_bad_pixels": 0, "markers": []}
    marker = (px + 3 * zoom, py + 5 * zoom)  # the leader's tile (3, 5)
    for path in sys.argv[6:]:
        w, rows = read_bmp(path)
        at = lambda x, y: rows[y][x]
        if all(at(x, y) == ui[13] for x, y in prompt) and all(at(x, y) == ui[1] for x, y in typed):
            out["prompt"] += 1
        if all(at(x, y) == 5 for x, y in status):
            out["status"] += 1
        bad = 0
        for y in range(ph):
            for x in range(pw):
                if marker[0] <= px + x < marker[0] + zoom and marker[1] <= py + y < marker[1] + zoom:
                    continue
                bad += at(px + x, py + y) != base + tiles[(y // zoom) * mw + x // zoom]
        if bad * 20 < pw * ph:  # a minimap checkpoint: the picture is nearly all there
            out["minimap"] += 1
            out["minimap_bad_pixels"] += bad
            square = {at(marker[0] + i, marker[1] + j) for i in range(zoom) for j in range(zoom)}
            out["markers"].append(sorted(square))
    # The first minimap checkpoint is shot before the marker is first drawn:
    # its square still shows the tile; from then on it alternates.
    seq = out["markers"]
    leader_tile = [base + tiles[5 * mw + 3]]
    if seq and seq[0] == leader_tile:
        seq = seq[1:]
    out["marker_alternates"] = len(seq) >= 2 and all(
        m in ([0], [ui[3]]) and (i == 0 or m != seq[i - 1]) for i, m in enumerate(seq))
    with open(out_path, "w") as f:
        f.write(json.dumps(out))


if __name__ == "__main__":
    main()
