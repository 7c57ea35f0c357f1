#!/usr/bin/env python3
"""Writes a ".qelkeys" input recording from key holds, from the recording
format's layout alone: the 12-byte magic "QELMARINkeys", the format version
(signed 32-bit, 4), the seed (IEEE double), then a record for each tick in
which a key changed or was down: tick (signed 32-bit), ms (byte), the number
of changed keys (byte), (scancode, state) byte pairs in scancode order, the
typed text's length (byte) and the text. A key reads 7 on the tick it goes
down, 1 while held and 0 on the tick after it is let go. With "idle=N", N
ticks with no key down follow, from the tick the last key is let go; a record
naming no key marks the last of them when no other record does.

usage: make_replay.py OUT SEED [idle=N] TICK:SCANCODE:TICKS ...
"""
import struct
import sys


def main():
    out, seed = sys.argv[1], float(sys.argv[2])
    args = sys.argv[3:]
    idle = 0
    if args and args[0].startswith("idle="):
        idle = int(args.pop(0)[len("idle="):])
    holds = [tuple(int(v) for v in a.split(":")) for a in args]
    data = bytearray(b"QELMARINkeys") + struct.pack("<i", 4) + struct.pack("<d", seed)
    last = max((t + n for t, _, n in holds), default=0)
    before = [0] * 128
    written = -1
    for tick in range(last + 1):
        now = [0] * 128
        for t, sc, n in holds:
            if t <= tick < t + n:
                now[sc] = 7 if tick == t else 1
        changed = [(sc, now[sc]) for sc in range(128) if now[sc] != before[sc]]
        if not changed and not any(now):
            continue
        data += struct.pack("<iBB", tick, 55, len(changed))
        for sc, state in changed:
            data += bytes((sc, state))
        data += b"\x00"
        before = now
        written = tick
    if idle > 0 and last + idle - 1 > written:
        data += struct.pack("<iBBB", last + idle - 1, 55, 0, 0)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
