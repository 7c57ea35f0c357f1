#!/usr/bin/env python3
"""Builds and reads lump archives straight from the byte layout, without the
engine's code, so that the tests can check the engine against it.

  make_archive.py build OUT FILE...   each FILE becomes a lump named by its
                                       upper-cased base name
  make_archive.py list ARCHIVE         prints "name size sha1" for each lump

Each entry is the name, a 0 byte, the size as two little-endian 16-bit halves
with the high half first (70000 = 01 00 70 11), then the data.
"""
import hashlib
import os
import struct
import sys


def size_bytes(n):
    return struct.pack("<HH", n >> 16, n & 0xFFFF)


def build(out, files):
    with open(out, "wb") as archive:
        for path in files:
            with open(path, "rb") as f:
                data = f.read()
            archive.write(os.path.basename(path).upper().encode("ascii") + b"\0")
            archive.write(size_bytes(len(data)))
            archive.write(data)


def list_lumps(path):
    with open(path, "rb") as f:
        raw = f.read()
    at = 0
    while at < len(raw):
        end = raw.index(b"\0", at)
        name = raw[at:end].decode("ascii")
        high, low = struct.unpack_from("<HH", raw, end + 1)
        size = (high << 16) | low
        data = raw[end + 5:end + 5 + size]
        if len(data) != size:
            sys.exit("cut short: " + name)
        print(name, size, hashlib.sha1(data).hexdigest())
        at = end + 5 + size


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "build":
        build(sys.argv[2], sys.argv[3:])
    elif len(sys.argv) == 3 and sys.argv[1] == "list":
        list_lumps(sys.argv[2])
    else:
        sys.exit(__doc__)
