#!/usr/bin/env python3
"""Reads general-data lumps straight from their byte layouts, without the
engine's code, so that the tests can check the fixture writer and the
engine's readers against it.

  read_gamedata.py gen FILE      the words of a ".gen" lump, space-separated
  read_gamedata.py binsize FILE  the record sizes of "binsize.bin"

A ".gen" lump is a BSAVE file: the byte 0xFD, a 16-bit segment, a 16-bit
offset and the 16-bit byte length (1000), then 500 signed 16-bit
little-endian words. "binsize.bin" is up to 13 signed 16-bit words; an odd
last byte is ignored. Exits 1 with a message when the layout is wrong.
"""
import struct
import sys


def fail(msg):
    print("read_gamedata: " + msg, file=sys.stderr)
    sys.exit(1)


def words(data):
    return list(struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2]))


def gen(path):
    data = open(path, "rb").read()
    if len(data) < 7 or data[0] != 0xFD:
        fail("%s is no BSAVE file" % path)
    length = struct.unpack_from("<H", data, 5)[0]
    if length != 1000:
        fail("%s holds %d bytes, not 1000" % (path, length))
    if len(data) != 7 + length:
        fail("%s is %d bytes long, its header says %d" % (path, len(data), 7 + length))
    return words(data[7:])


def binsize(path):
    data = open(path, "rb").read()
    return words(data)[:13]


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("gen", "binsize"):
        fail("usage: read_gamedata.py gen|binsize FILE")
    values = gen(sys.argv[2]) if sys.argv[1] == "gen" else binsize(sys.argv[2])
    print(" ".join(str(v) for v in values))
