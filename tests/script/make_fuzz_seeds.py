#!/usr/bin/env python3
"""Writes the seed corpus of fuzz/script_fuzz.cpp from the compiled-script
layout: each seed is the harness's flags byte followed by a script file
(header, words, string table). A node is KIND, VALUE, ARGC and the word
indices of its arguments' nodes, laid out depth first from word 0.

Each family of built-in commands named after the folder (a family of
tests/scriptcommands/command_ids.txt) gets a seed "commands_<family>" too: a
script calling every id of the family in turn with a few arguments, those
that make their script wait last.

usage: make_fuzz_seeds.py OUTPUT_FOLDER [FAMILY...]
"""
import os
import struct
import sys

NUM, FLOW, GLOBAL, LOCAL, MATH, CMD, CALL = 1, 2, 3, 4, 5, 6, 7
WAIT, SUM, TRIGGER, RUN, STRING, KILL, ADVANCE = 1, 2000, 2001, 2002, 2003, 2004, 2005


def n(kind, value, *args):
    return (kind, value, list(args))


def num(v):
    return n(NUM, v)


def layout(node, words):
    at = len(words)
    kind, value, args = node
    words += [kind, value, len(args)] + [0] * len(args)
    for i, a in enumerate(args):
        words[at + 3 + i] = layout(a, words)
    return at


def script(root, vars_=0, args=0, fmt=1, strings=()):
    words = []
    layout(root, words)
    width = 4 if fmt >= 1 else 2
    table = []
    for s in strings:
        b = s.encode("latin-1")
        table.append(len(b))
        b += b"\0" * (-len(b) % 4)
        table += list(struct.unpack("<%dI" % (len(b) // 4), b))
    strtable = 18 + len(words) * width if strings else 0
    header = struct.pack("<hhhhihhh", 18, vars_, args, fmt, strtable, 0, 0, 0)
    code = "<i" if width == 4 else "<h"
    body = b"".join(struct.pack(code, w if width == 4 else ((w + 32768) % 65536) - 32768) for w in words)
    body += b"".join(struct.pack("<I", w) for w in table)
    return header + body


def do(*s):
    return n(FLOW, 0, *s)


seeds = {
    "return_sum": (0, script(do(n(FLOW, 3, n(MATH, 6, num(2), num(3)))))),
    "for_loop": (4, script(do(n(FLOW, 7, num(-1), num(1), num(40), num(1),
                                do(n(MATH, 16, num(7), n(MATH, 6, n(GLOBAL, 7), n(MATH, 2, n(LOCAL, 0), num(3))))),
                                n(CMD, SUM, n(GLOBAL, 7), n(LOCAL, 1)))), 2, 2)),
    "runaway_while": (0, script(do(n(FLOW, 10, num(1), do(n(CMD, ADVANCE, num(1))))))),
    "switch": (0, script(do(n(FLOW, 15, n(LOCAL, 0), num(1), do(n(FLOW, 12, num(1))), num(7),
                              do(n(CMD, SUM, num(1)), n(FLOW, 11, num(1))), do(n(CMD, SUM, num(9))))), 1, 1)),
    "calls": (8, script(do(n(CMD, SUM, n(CALL, 2, num(3), num(4))), n(CMD, RUN, num(5), num(6)),
                          n(CMD, TRIGGER, num(1), num(2)), n(CMD, WAIT, num(2)), n(CMD, KILL)))),
    "strings": (0, script(do(n(CMD, STRING, num(0)), n(CMD, STRING, num(3)), n(CMD, STRING, num(99))),
                          strings=("Hello", "abcd"))),
    "sixteen_bit": (6, script(do(n(FLOW, 4, n(MATH, 12, n(LOCAL, 1), num(0)),
                                   n(FLOW, 5, n(MATH, 17, num(-1), num(5))), n(FLOW, 6, n(FLOW, 13))),
                                n(FLOW, 14, n(MATH, 3, n(LOCAL, 0), n(LOCAL, 1)))), 2, 2, fmt=0)),
    "reload_while_waiting": (128 + 32 + 4, script(do(n(CMD, WAIT, num(3)), n(CMD, SUM, num(1))))),
    # savemapstate and loadmapstate of every part in script store 3, then
    # saveinslot 2 and loadfromslot 2: every map-state and save-slot writer.
    "mapstate_every_part": (4, script(do(n(CMD, 245, num(255), num(3)), n(CMD, 246, num(255), num(3)),
                                         n(CMD, 166, num(2)), n(CMD, 174, num(2))))),
}
# The built-in commands that make their script wait, and the arguments a
# command of the family seeds is given (as many as 2 + id mod 4 of them).
WAITING = {1, 2, 3, 4, 9, 15, 16, 35, 42, 59, 61, 73, 174, 234, 244, 438, 508, 575, 620}
COMMAND_ARGS = [3, -1, 7, 300, 2, 0]


def family_ids(family):
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scriptcommands", "command_ids.txt")
    ids = []
    with open(table) as f:
        for line in f:
            fields = line.split()
            if fields and not line.startswith("#") and fields[2] == family:
                ids.append(int(fields[0]))
    return sorted(ids, key=lambda i: (i in WAITING, i))


for family in sys.argv[2:]:
    calls = [n(CMD, i, *[num(a) for a in COMMAND_ARGS[: 2 + i % 4]]) for i in family_ids(family)]
    seeds["commands_" + family] = (4, script(do(*calls), 2, strings=("key", "%d %s")))

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, (flags, data) in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([flags]) + data)
