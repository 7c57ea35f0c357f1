#!/usr/bin/env python3
"""Writes the engine's "defaultgfx" data folder: the graphics used while no
game is loaded.

- defpal0.bin .. defpal8.bin, the default 16-colour palette of each sprite of
  sprite types 0 to 8: one little-endian 16-bit word per sprite record, for
  records 0 to 255 (a record past the end of a file reads as palette 0).
  Every sprite of type t uses palette t.
- qelmarin.pal, the 16-colour palettes those numbers name, in the current
  "pal" layout: the word 4444, the last palette number (15), six zero words,
  then 16 bytes per palette. Palette p is colour 0 (transparent) followed by
  the 15 colours of row p of the built-in default master palette (indices
  16p + 1 to 16p + 15), which run from dark to light in one hue.

usage: make_defaultgfx.py [FOLDER]   (default: data/defaultgfx beside scripts/)
"""
import os
import struct
import sys

RECORDS = 256
PALETTES = 16


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "defaultgfx")
    os.makedirs(folder, exist_ok=True)
    for sprtype in range(9):
        with open(os.path.join(folder, "defpal%d.bin" % sprtype), "wb") as f:
            f.write(struct.pack("<%dh" % RECORDS, *([sprtype] * RECORDS)))
    with open(os.path.join(folder, "qelmarin.pal"), "wb") as f:
        f.write(struct.pack("<8h", 4444, PALETTES - 1, 0, 0, 0, 0, 0, 0))
        for p in range(PALETTES):
            f.write(bytes([0] + [16 * p + c for c in range(1, 16)]))


if __name__ == "__main__":
    main()
