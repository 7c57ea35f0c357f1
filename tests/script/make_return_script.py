#!/usr/bin/env python3
"""Writes the compiled script "return 2 + 3" from the byte layout alone.

Header of 18 bytes, each field a little-endian 16-bit word except the 32-bit
string-table offset at byte 8: HEADERLEN 18, VARS 0, ARGS 0, SCRFORMAT, then
STRTABLE 0, PARENT 0, NESTDEPTH 0, NONLOCALS 0. The words follow from byte 18.

A node is KIND, VALUE, ARGC and then the word index of each argument's node:
    word  0: do       2 0 1 | 4
    word  4: return   2 3 1 | 8
    word  8: add      5 6 2 | 13 16
    word 13: number   1 2 0
    word 16: number   1 3 0

usage: make_return_script.py OUT32 OUT16
"""
import struct
import sys

WORDS = [2, 0, 1, 4,
         2, 3, 1, 8,
         5, 6, 2, 13, 16,
         1, 2, 0,
         1, 3, 0]


def script(scrformat, word_format):
    header = struct.pack("<hhhhihhh", 18, 0, 0, scrformat, 0, 0, 0, 0)
    assert len(header) == 18
    return header + b"".join(struct.pack(word_format, w) for w in WORDS)


with open(sys.argv[1], "wb") as f:
    f.write(script(1, "<i"))   # 32-bit words: 18 + 19 * 4 = 94 bytes
with open(sys.argv[2], "wb") as f:
    f.write(script(0, "<h"))   # 16-bit words: 18 + 19 * 2 = 56 bytes
