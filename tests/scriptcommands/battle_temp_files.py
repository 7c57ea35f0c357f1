#!/usr/bin/env python3
"""Reads the run's working copies of the battle data from their byte layouts
and prints one record:

    battle_temp_files.py formation FILE N
        slot I ENEMY X Y       the 8 slots (ENEMY -1 empty), from words 4i..4i+2
        background B frames F ticks T music M
    battle_temp_files.py enemy FILE RECORD_BYTES N I
        word VALUE             word I of enemy record N (signed), and its bytes
        bytes LO HI            in hex, at byte N * RECORD_BYTES + 2 I

Formation records are 40 little-endian 16-bit words: slot i holds enemy + 1,
x and y at words 4i, 4i + 1 and 4i + 2; word 32 the backdrop, 33 the music
+ 1, 34 the backdrop frames - 1, 35 the backdrop ticks.
"""
import struct
import sys


def words(data, at, n):
    return struct.unpack_from("<%dh" % n, data, at)


def formation(path, n):
    data = open(path, "rb").read()
    w = words(data, 80 * n, 40)
    for i in range(8):
        print("slot %d %d %d %d" % (i, w[4 * i] - 1, w[4 * i + 1], w[4 * i + 2]))
    print("background %d frames %d ticks %d music %d" % (w[32], w[34] + 1, w[35], w[33] - 1))


def enemy(path, record_bytes, n, i):
    data = open(path, "rb").read()
    at = n * record_bytes + 2 * i
    print("word %d" % words(data, at, 1)[0])
    print("bytes %02X %02X" % (data[at], data[at + 1]))


if __name__ == "__main__":
    if sys.argv[1] == "formation":
        formation(sys.argv[2], int(sys.argv[3]))
    else:
        enemy(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
