#!/usr/bin/env python3
"""Decodes a RELOAD file from its byte layout alone and writes its tree, one
node a line: depth, name (hex), kind (N, I, F or S) and value (integers in
decimal, doubles as their 64 bits in decimal, strings in hex). It checks what
a writer must get right: exact record sizes, the narrowest integer codes, the
shortest VLI codings, the string table at the offset in the header and nothing
after it. Exits 1 with a message on the first fault.

usage: reload_dump.py FILE OUTPUT
"""
import struct
import sys


class Fault(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Fault(what)


class Reader:
    def __init__(self, data, pos):
        self.data, self.pos = data, pos

    def take(self, n):
        check(self.pos + n <= len(self.data), "read past the end at %d" % self.pos)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def vli(self):
        start = self.pos
        first = self.take(1)[0]
        negative = bool(first & 0x40)
        m, shift, b = first & 0x3F, 6, first
        while b & 0x80:
            b = self.take(1)[0]
            m |= (b & 0x7F) << shift
            shift += 7
        v = ~m if negative else m
        check(self.pos - start == len(shortest_vli(v)), "VLI at %d is not the shortest coding" % start)
        return v


def shortest_vli(v):
    m = ~v if v < 0 else v
    out = [(m & 0x3F) | (0x40 if v < 0 else 0)]
    m >>= 6
    while m:
        out[-1] |= 0x80
        out.append(m & 0x7F)
        m >>= 7
    return bytes(out)


def narrowest(v):
    for code, bits in ((1, 8), (2, 16), (3, 32)):
        if -(1 << (bits - 1)) <= v < (1 << (bits - 1)):
            return code
    return 4


def main(path, out):
    data = open(path, "rb").read()
    check(data[:4] == b"RELD", "no magic")
    check(data[4] == 1, "version %d" % data[4])
    header, table = struct.unpack_from("<ii", data, 5)
    check(header == 13, "header size %d" % header)

    t = Reader(data, table)
    names = [b""] + [t.take(t.vli()) for _ in range(t.vli())]
    check(t.pos == len(data), "bytes after the string table")

    r = Reader(data, 13)
    lines = []
    # (depth, children left) of the records being read, without recursion.
    stack = []

    def record(depth):
        size = struct.unpack("<i", r.take(4))[0]
        start = r.pos
        name_id = r.vli()
        check(0 <= name_id < len(names), "name id %d" % name_id)
        code = r.take(1)[0]
        if code == 0:
            kind, value = "N", ""
        elif code in (1, 2, 3, 4):
            width = {1: 1, 2: 2, 3: 4, 4: 8}[code]
            v = int.from_bytes(r.take(width), "little", signed=True)
            check(code == narrowest(v), "integer %d written with code %d" % (v, code))
            kind, value = "I", str(v)
        elif code == 5:
            kind, value = "F", str(struct.unpack("<Q", r.take(8))[0])
        elif code == 6:
            kind, value = "S", r.take(r.vli()).hex()
        else:
            raise Fault("type code %d" % code)
        count = r.vli()
        lines.append("%d %s %s %s" % (depth, names[name_id].hex(), kind, value))
        return start + size, count

    end, count = record(0)
    stack.append((0, end, count))
    while stack:
        depth, end, left = stack.pop()
        if left == 0:
            check(r.pos == end, "record ends at %d, its size says %d" % (r.pos, end))
            continue
        stack.append((depth, end, left - 1))
        child_end, child_count = record(depth + 1)
        stack.append((depth + 1, child_end, child_count))
    check(r.pos == table, "the root ends at %d, the string table is at %d" % (r.pos, table))

    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2])
    except Fault as e:
        print("reload_dump: %s" % e, file=sys.stderr)
        sys.exit(1)
