#!/usr/bin/env python3
"""Writes the expected node list of the engine's built-in on-screen keyboard
tree (collection kind 21) from its layout rules, in the form of the slice
tests' tree dump (tests/slices/slice_tree_dump.h): one line per slice in
pre-order, "<row> <parent row> <type> [<lookup name>] | <properties> |
<type data>", properties only where they differ from a new slice's.

The rules: the root fills; a vertical split panel gives a quarter of the
height to the entry frame (fuzzy, padding 4, border none in "Menu item"),
which holds the opaque entry box (border none in "Background") with the
prompt and the entry text; the keyboard area holds the page select (three
pages) and, after it, the function layer. Every slice but the texts fills
its parent. A page is a 4 x 1 grid: row 1 a 1 x 10 grid, rows 2 to 4 row
holders (side padding 16) with a 1 x 9 grid. A key cell has padding 2 and
holds the key rectangle (border none in "Menu item") and its caption (8 x
10, centred, "Text", outlined); the space key's cell reaches 60 pixels (30
on the symbols page) past both sides; a filler has padding 2, a blank none.
The function grid: two blanks and two row holders, row 3 shift, four
fillers, a blank, two fillers, delete; row 4 symbols ... enter. A function
key's cell has padding 2 but -14 on its outer side.

usage: make_keyboard_tree.py OUT
"""
import sys

MENU_ITEM, BACKGROUND, SELECTED_DISABLED, HIGHLIGHT_B, TEXT = -2, -1, -6, -9, -14

lines = []


def add(parent, kind, lookup="", props="", data=""):
    row = len(lines)
    head = "%d %s %s" % (row, "-" if parent is None else parent, kind)
    if lookup:
        head += " " + lookup
    lines.append(head + " |" + (" " + props if props else "") + " |" + (" " + data if data else ""))
    return row


def rect(fg, trans=0):
    return "style -1 bg 0 fg %d border -2 trans %d fuzz 50" % (fg, trans)


def text(s, col, outline):
    return '"%s" col %d outline %d wrap 0 bg 0' % (s, col, outline)


def grid(rows, cols):
    return "rows %d cols %d lines 0" % (rows, cols)


CENTRED = "align centre,middle anchor centre,middle"


def key(parent, caption, side_padding=2):
    cell = add(parent, "Container", props="pad 2,%d,%d,2 fill" % (side_padding, side_padding))
    k = add(cell, "Rectangle", "virtual_keyboard_button", "fill", rect(MENU_ITEM))
    add(k, "Text", "virtual_keyboard_buttontext", "size 8x10 " + CENTRED, text(caption, TEXT, 1))


def filler(parent):
    add(parent, "Container", props="pad 2,2,2,2 fill")


def blank(parent):
    add(parent, "Container", props="fill")


def inset_row(parent):
    holder = add(parent, "Container", props="pad 0,16,16,0 fill")
    return add(holder, "Grid", props="fill", data=grid(1, 9))


# Row 4 of a page: "/" a key, "F" a filler, "B" a blank, "S" the space key.
PAGES = [
    ("qwertyuiop", "asdfghjkl", "zxcvbnm", ["B", "k/", "F", "F", "S", "F", "F", "k.", "B"], 60),
    ("QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM", ["B", "k/", "F", "F", "S", "F", "F", "k.", "B"], 60),
    ("1234567890", "@#$%&-+()", "*\"':;!?", ["B", "k,", "k_", "F", "S", "F", "k\\", "k.", "B"], 30),
]


def page(select, row1, row2, row3, row4, reach):
    p = add(select, "Container", props="fill")
    g = add(p, "Grid", props="fill", data=grid(4, 1))
    r1 = add(g, "Grid", props="fill", data=grid(1, 10))
    for c in row1:
        key(r1, c)
    r2 = inset_row(g)
    for c in row2:
        key(r2, c)
    r3 = inset_row(g)
    blank(r3)
    for c in row3:
        key(r3, c)
    blank(r3)
    r4 = inset_row(g)
    for cell in row4:
        if cell == "B":
            blank(r4)
        elif cell == "F":
            filler(r4)
        elif cell == "S":
            key(r4, " ", -reach)
        else:
            key(r4, cell[1])


def function_key(parent, lookup, outer, border_col, label):
    pad = "pad 2,-14,2,2" if outer == "left" else "pad 2,2,-14,2"
    cell = add(parent, "Container", props=pad + " fill")
    k = add(cell, "Rectangle", lookup, "fill", rect(border_col))
    add(k, "Text", props="size %dx10 %s" % (8 * len(label), CENTRED), data=text(label, 0, 1))


def function_row(grid_row, left, right):
    r = inset_row(grid_row)
    function_key(r, *left)
    for _ in range(4):
        filler(r)
    blank(r)
    filler(r)
    filler(r)
    function_key(r, *right)


def main():
    root = add(None, "Container", props="fill")
    split = add(root, "Panel", props="fill", data="vertical primary 0 pixels 0 percent 0.25 padding 0")
    frame = add(split, "Rectangle", props="pad 4,4,4,4 fill", data=rect(MENU_ITEM, trans=1))
    box = add(frame, "Rectangle", props="fill", data=rect(BACKGROUND))
    add(box, "Text", props="at 0,4 size 72x10 align centre,top anchor centre,top",
        data=text("${PROMPT}", MENU_ITEM, 1))
    add(box, "Text", "virtual_keyboard_entrytext", "at 0,5 size 128x10 " + CENTRED,
        text("This is the text", 0, 0))
    area = add(split, "Container", props="fill")
    select = add(area, "Select", "virtual_keyboard_select", "fill", "index 0 override -1")
    for p in PAGES:
        page(select, *p)
    layer = add(area, "Container", props="fill")
    fgrid = add(layer, "Grid", props="fill", data=grid(4, 1))
    blank(fgrid)
    blank(fgrid)
    function_row(fgrid, ("virtual_keyboard_shift", "left", SELECTED_DISABLED, "SHIFT"),
                 ("virtual_keyboard_del", "right", SELECTED_DISABLED, "DEL"))
    function_row(fgrid, ("virtual_keyboard_symbols", "left", SELECTED_DISABLED, "123"),
                 ("virtual_keyboard_enter", "right", HIGHLIGHT_B, "ENTER"))
    with open(sys.argv[1], "w", encoding="cp1252", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
