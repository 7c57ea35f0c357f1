#!/usr/bin/env python3
"""Writes the graphics lumps of old games straight from their byte layouts,
without the engine's code, so that the tests can check the readers against it.

  make_sprite_lumps.py mxs OUT PAGES [PAGE:X:Y:COLOUR ...]
      PAGES pages of 64000 bytes, every pixel 0 except those listed.
  make_sprite_lumps.py mxs-pattern OUT PAGES
      every pixel (x, y) of page p is (x * 7 + y * 13 + p * 5) % 256.
  make_sprite_lumps.py pt OUT W H FRAMES RECORDS [REC:FRAME:X:Y:COLOUR ...]
      a 4-bit sprite lump of RECORDS records of FRAMES frames of W x H,
      every pixel 0 except those listed.

An MXS page is four planes of 16000 bytes; plane p holds the columns x with
x % 4 == p, 200 rows of 80 bytes from the top, byte i of a row being column
4i + p. A 4-bit frame is W * H / 2 bytes stored column by column from the
left, each byte two pixels of the column: the high nibble row y, the low
nibble row y + 1.
"""
import sys

MXS_W, MXS_H = 320, 200
PAGE = MXS_W * MXS_H


def mxs_offset(page, x, y):
    plane = x % 4
    return page * PAGE + plane * (PAGE // 4) + y * (MXS_W // 4) + x // 4


def write_mxs(out, pages, pixels):
    data = bytearray(pages * PAGE)
    for page, x, y, colour in pixels:
        data[mxs_offset(page, x, y)] = colour
    with open(out, "wb") as f:
        f.write(data)


def write_mxs_pattern(out, pages):
    data = bytearray(pages * PAGE)
    for page in range(pages):
        for y in range(MXS_H):
            for x in range(MXS_W):
                data[mxs_offset(page, x, y)] = (x * 7 + y * 13 + page * 5) % 256
    with open(out, "wb") as f:
        f.write(data)


def write_pt(out, w, h, frames, records, pixels):
    framesize = w * h // 2
    recsize = framesize * frames
    data = bytearray(recsize * records)
    for rec, frame, x, y, colour in pixels:
        at = rec * recsize + frame * framesize + x * (h // 2) + y // 2
        if y % 2 == 0:
            data[at] = (data[at] & 0x0F) | (colour << 4)
        else:
            data[at] = (data[at] & 0xF0) | colour
    with open(out, "wb") as f:
        f.write(data)


def numbers(field):
    return [int(n) for n in field.split(":")]


def main(argv):
    kind = argv[1]
    if kind == "mxs":
        write_mxs(argv[2], int(argv[3]), [numbers(s) for s in argv[4:]])
    elif kind == "mxs-pattern":
        write_mxs_pattern(argv[2], int(argv[3]))
    elif kind == "pt":
        w, h, frames, records = (int(n) for n in argv[3:7])
        write_pt(argv[2], w, h, frames, records, [numbers(s) for s in argv[7:]])
    else:
        sys.exit("unknown kind " + kind)


if __name__ == "__main__":
    main(sys.argv)
