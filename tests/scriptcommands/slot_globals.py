#!/usr/bin/env python3
"""Reads a save slot (".rsav") through the independent RELOAD decoder
(tests/storage/reload_dump.py) and prints what the save document says of its
globals, one fact a line:

    root NAME              the root node's name
    ver N | ver none       the root's "ver" child
    path script globals    when root > "script" > "globals" exists
    global ID VALUE        each "global" under it ("int" child, 0 without)

usage: slot_globals.py FILE
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "storage"))
import reload_dump  # noqa: E402


def tree(path):
    """The document as (name, kind, value, children) tuples."""
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "dump.txt")
        reload_dump.main(path, out)
        lines = open(out).read().splitlines()
    stack, root = [], None
    for line in lines:
        depth, name, kind, value = line.split(" ", 3)
        node = (bytes.fromhex(name).decode("latin-1"), kind, int(value) if kind == "I" else value, [])
        del stack[int(depth):]
        if stack:
            stack[-1][3].append(node)
        else:
            root = node
        stack.append(node)
    return root


def child(node, name):
    for c in node[3] if node else []:
        if c[0] == name:
            return c
    return None


def main(path):
    root = tree(path)
    print("root %s" % root[0])
    ver = child(root, "ver")
    print("ver %s" % (ver[2] if ver and ver[1] == "I" else "none"))
    globs = child(child(root, "script"), "globals")
    if globs is None:
        return
    print("path script globals")
    for g in globs[3]:
        if g[0] == "global":
            value = child(g, "int")
            print("global %d %d" % (g[2], value[2] if value and value[1] == "I" else 0))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except reload_dump.Fault as e:
        print("slot_globals: %s" % e, file=sys.stderr)
        sys.exit(1)
