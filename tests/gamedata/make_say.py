#!/usr/bin/env python3
"""Writes a ".say" lump of three 422-byte text-box records straight from the
record's byte table, without the engine's code: record 0 and record 2 all
zeros, record 1 with every field at its byte offset, every value inside the
range the loader forces (for a game whose last text box is 10, formation 5,
shop 3, hero 4, item 6 and menu 2, tags up to 999), and every unused byte 0.

usage: make_say.py OUTPUT
"""
import struct
import sys

RECORD = 422

LINES = [
    "Line one",
    "",
    "  spaced  ",
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL",  # all 38 bytes
    "tab\there",
    "",
    "last but one",
    "",
]

# (byte offset, value) of the 21 conditional values, k = 0..20 at 305 + 2k.
CONDITIONALS = [5, -3, -6, 7, -8, 9, 4, 10, -2, 11, -5, 12, 9, 13, -250, 14, 42, 15, 7, -1, 3]

WORDS = {  # byte offset: value, the little-endian 16-bit fields from byte 364 on
    364: 16,   # CHOICE_TAG 0
    382: -17,  # CHOICE_TAG 1
    384: 18,   # MENU_TAG
    386: 3,    # VERTICAL_OFFSET
    388: 2,    # SHRINK
    390: 15,   # TEXTCOLOR
    392: 1,    # BOXSTYLE
    394: 6,    # BACKDROP
    396: 12,   # MUSIC
    398: 2,    # MENU
    400: 1,    # PORTRAIT_TYPE
    402: 3,    # PORTRAIT_ID
    404: -1,   # PORTRAIT_PAL
    406: 20,   # PORTRAIT_POS x
    408: -4,   # PORTRAIT_POS y
    410: 8,    # SOUND_EFFECT
    412: 9,    # LINE_SOUND
    414: 19,   # GAME_TAG
    416: -1,   # GAME_DELETE
    418: 1000, # GAME_SAVE
    420: -3,   # GAME_LOAD
}

FLAGS = 0x2B  # CHOICE_ENABLED, NO_BOX, RESTORE_MUSIC, STOP_SOUND_AFTER
CHOICES = [(349, b"Yes please"), (367, b"No thanks!!!!!!")]


def record():
    rec = bytearray(RECORD)
    for i, line in enumerate(LINES):
        data = line.encode("latin-1")
        assert len(data) <= 38
        rec[38 * i:38 * i + len(data)] = data
    for k, v in enumerate(CONDITIONALS):
        struct.pack_into("<h", rec, 305 + 2 * k, v)
    rec[348] = FLAGS
    for at, text in CHOICES:
        assert len(text) <= 15
        rec[at:at + len(text)] = text
    for at, v in WORDS.items():
        struct.pack_into("<h", rec, at, v)
    return bytes(rec)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: make_say.py OUTPUT", file=sys.stderr)
        sys.exit(1)
    with open(sys.argv[1], "wb") as f:
        f.write(bytes(RECORD) + record() + bytes(RECORD))
