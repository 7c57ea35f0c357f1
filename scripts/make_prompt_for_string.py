#!/usr/bin/env python3
"""Writes the engine data file "prompt_for_string.slice": the layout of the
one-line text prompt, a slice tree as a binary RELOAD document.

RELOAD binary form: "RELD", version byte 1, the header length (13) and the
string table's offset as little-endian 32-bit words, the root node, then the
string table (a count and that many names, each a length and its bytes;
names are numbered from 1 in table order, 0 is the empty name). A node is a
32-bit byte length of what follows, the name's number, a type byte (0 none,
1/2/3/4 integers of 1/2/4/8 bytes, 5 a double, 6 a string: a length and its
bytes), the value, the child count and the children. Lengths, counts and
name numbers are variable-length integers: 6 bits and a sign bit in the
first byte, 7 bits in each further byte, the top bit saying another follows.

A slice node holds its common properties as named children in a fixed order
("lookup", "x", "y", "w", "h", "vis", ... "padt", "padl", "padr", "padb",
..., "fill", "fillmode", ... "type"), then its type's own ("style", "bg",
"fg" of a rectangle, "s", "col", "wrap" of a text), then "children" holding
one unnamed node per child. Properties left at their defaults are left out,
except "w", "h" and "vis", which are always written.

The layout: a box (box style 1) centred on the screen, whose width the
prompt sets every tick; the caption (lookup -301) centred at its top; below
it a field of the background colour with an edge in the menu-item colour,
holding the edited text (lookup -300). Colours are UI colour codes: -1
"Background", -2 "Menu item", 0 in a text the UI colour "Text".

usage: make_prompt_for_string.py [FILE]   (default: data/prompt_for_string.slice)
"""
import os
import struct
import sys

ALIGN_CENTRE = 1
FILL_HORIZ = 1


def vli(v):
    neg = v < 0
    m = ~v if neg else v
    out = [(m & 0x3F) | (0x40 if neg else 0)]
    m >>= 6
    while m:
        out[-1] |= 0x80
        out.append(m & 0x7F)
        m >>= 7
    return bytes(out)


class Node:
    def __init__(self, name="", value=None, children=()):
        self.name, self.value, self.children = name, value, list(children)


def prop(name, value):
    return Node(name, value)


def encode_value(value):
    if value is None:
        return b"\x00"
    if isinstance(value, str):
        raw = value.encode("cp1252")
        return b"\x06" + vli(len(raw)) + raw
    for code, fmt in ((1, "<b"), (2, "<h"), (3, "<i"), (4, "<q")):
        try:
            return bytes([code]) + struct.pack(fmt, value)
        except struct.error:
            continue
    raise ValueError(value)


def encode(node, names):
    body = vli(names.index(node.name) + 1 if node.name else 0) + encode_value(node.value)
    body += vli(len(node.children)) + b"".join(encode(c, names) for c in node.children)
    return struct.pack("<I", len(body)) + body


def collect(node, names):
    if node.name and node.name not in names:
        names.append(node.name)
    for c in node.children:
        collect(c, names)


def document(root):
    names = []
    collect(root, names)
    tree = encode(root, names)
    table = vli(len(names)) + b"".join(vli(len(n)) + n.encode("ascii") for n in names)
    return b"RELD\x01" + struct.pack("<II", 13, 13 + len(tree)) + tree + table


def slice_node(common, typename, own=(), children=()):
    """common: (name, value) pairs in the table's order, w, h and vis included."""
    kids = [prop(n, v) for n, v in common] + [prop("type", typename)] + [prop(n, v) for n, v in own]
    if children:
        kids.append(Node("children", None, children))
    return Node("", None, kids)


def layout():
    edited_text = slice_node([("lookup", -300), ("x", 3), ("y", 2), ("w", 8), ("h", 10), ("vis", -1)],
                             "Text", [("s", "")])
    field = slice_node([("y", 14), ("w", 0), ("h", 14), ("vis", -1), ("fill", -1), ("fillmode", FILL_HORIZ)],
                       "Rectangle", [("fg", -2), ("bg", -1)], [edited_text])
    caption = slice_node([("lookup", -301), ("w", 8), ("h", 10), ("vis", -1), ("alignh", ALIGN_CENTRE),
                          ("anchorh", ALIGN_CENTRE)], "Text", [("s", "")])
    box = slice_node([("w", 0), ("h", 0), ("vis", -1), ("padt", 6), ("padl", 8), ("padr", 8), ("padb", 6),
                      ("fill", -1)], "Rectangle", [("style", 1)], [caption, field])
    return slice_node([("w", 300), ("h", 42), ("vis", -1), ("alignh", ALIGN_CENTRE), ("alignv", ALIGN_CENTRE),
                       ("anchorh", ALIGN_CENTRE), ("anchorv", ALIGN_CENTRE)], "Container", (), [box])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "prompt_for_string.slice")
    with open(path, "wb") as f:
        f.write(document(layout()))


if __name__ == "__main__":
    main()
