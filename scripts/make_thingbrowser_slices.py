#!/usr/bin/env python3
"""Writes the thing browser's engine data files: the browser's layout
"thingbrowser.slice" and the six plank templates "attack_browser_plank.slice",
"enemy_browser_plank.slice", "hero_browser_plank.slice",
"sfx_browser_plank.slice", "song_browser_plank.slice" and
"textbox_browser_plank.slice". Each is a slice tree as a binary RELOAD
document, written node by node as make_prompt_for_string.py describes.

The browser's layout on a 320 x 200 screen, by lookup code:
  -203  the mode text, top left
  -205  the row of buttons under it, holding the back (-202), filter (-206)
        and new (-204) holders, each with one plank (-102008) whose text and
        highlight are marked -102014
  -200  the thing list: a Grid of one row per plank height inside a Scroll
        filling the rest of the screen
  -207  the typed query, bottom left; -208 the filter text, bottom right
A plank template is a Container plank (-102008) holding a hidden highlight
rectangle and a text (both -102014) and a sprite (-201): for attacks,
enemies and heroes a Sprite slice, for sound effects and songs a small play
button; the text box one also holds the box sample (-100016).

usage: make_thingbrowser_slices.py [FOLDER]   (default: data/)
"""
import os
import sys

from make_prompt_for_string import document, slice_node

ALIGN_MIDDLE, ALIGN_RIGHT = 1, 2
FILL_HORIZ = 1
YES = -1
# Colour codes: -1 - n is UI colour n.
UI_BACKGROUND, UI_MENU_ITEM, UI_HIGHLIGHT_A = -1, -2, -8
SPRITE_WALKABOUT = 4


def common(**props):
    """The common properties in the node table's order; w, h and vis always."""
    order = ["lookup", "x", "y", "w", "h", "vis", "alignh", "alignv", "anchorh", "anchorv",
             "padt", "padl", "padr", "padb", "fill", "fillmode", "extra0"]
    props.setdefault("w", 0)
    props.setdefault("h", 0)
    props.setdefault("vis", YES)
    return [(name, props[name]) for name in order if name in props]


def text(s, **props):
    return slice_node(common(**props), "Text", [("s", s), ("col", UI_MENU_ITEM), ("outline", YES)])


def highlight():
    return slice_node(common(lookup=-102014, vis=0, fill=YES), "Rectangle",
                      [("fg", UI_HIGHLIGHT_A), ("bg", UI_HIGHLIGHT_A), ("border", -2)])


def button_plank(caption, wide):
    return slice_node(common(lookup=-102008, w=wide, h=10), "Container", (),
                      [highlight(), text(caption, lookup=-102014, x=2, y=1, w=8 * len(caption), h=10)])


def holder(code, x, caption, wide):
    return slice_node(common(lookup=code, x=x, w=wide, h=10), "Container", (), [button_plank(caption, wide)])


def browser():
    buttons = slice_node(common(lookup=-205, x=4, y=12, w=312, h=10), "Container", (), [
        holder(-202, 0, "Back", 40),
        holder(-206, 48, "Filter", 56),
        holder(-204, 112, "New", 32),
    ])
    thinglist = slice_node(common(lookup=-200, w=304, h=10), "Grid",
                           [("cols", 1), ("rows", 1), ("show", 0)])
    scroll = slice_node(common(x=4, y=26, w=312, h=160), "Scroll", [("style", 0), ("check_depth", 0)],
                        [thinglist])
    return slice_node(common(w=320, h=200, fill=YES), "Container", (), [
        text("", lookup=-203, x=4, y=2, w=8, h=10),
        buttons,
        scroll,
        text("", lookup=-207, x=4, y=-2, w=8, h=10, alignv=ALIGN_RIGHT, anchorv=ALIGN_RIGHT),
        text("", lookup=-208, x=-4, y=-2, w=8, h=10, alignh=ALIGN_RIGHT, alignv=ALIGN_RIGHT,
             anchorh=ALIGN_RIGHT, anchorv=ALIGN_RIGHT),
    ])


def sprite_plank():
    """A picture above its id and name."""
    sprite = slice_node(common(lookup=-201, w=32, h=40, alignh=ALIGN_MIDDLE, anchorh=ALIGN_MIDDLE), "Sprite",
                        [("sprtype", SPRITE_WALKABOUT), ("rec", 0), ("pal", -1), ("trans", YES)])
    label = text("", lookup=-102014, y=40, w=8, h=20, alignh=ALIGN_MIDDLE, anchorh=ALIGN_MIDDLE)
    return slice_node(common(lookup=-102008, w=80, h=60), "Container", (), [highlight(), sprite, label])


def play_plank():
    """A play button left of the id and name."""
    button = slice_node(common(lookup=-201, x=1, y=1, w=10, h=18), "Rectangle",
                        [("fg", UI_MENU_ITEM), ("bg", UI_BACKGROUND), ("border", -1)],
                        [text(">", x=2, y=4, w=8, h=10)])
    label = text("", lookup=-102014, x=14, y=1, w=8, h=20)
    return slice_node(common(lookup=-102008, w=300, h=20), "Container", (), [highlight(), button, label])


def textbox_plank():
    """A sample of the box's colour behind the id and the box's first line."""
    box = slice_node(common(lookup=-100016, x=1, y=1, w=12, h=8), "Rectangle",
                     [("fg", UI_MENU_ITEM), ("bg", UI_BACKGROUND), ("border", -1)])
    label = text("", lookup=-102014, x=16, y=0, w=8, h=10)
    return slice_node(common(lookup=-102008, w=300, h=10), "Container", (), [highlight(), box, label])


FILES = {
    "thingbrowser.slice": browser,
    "attack_browser_plank.slice": sprite_plank,
    "enemy_browser_plank.slice": sprite_plank,
    "hero_browser_plank.slice": sprite_plank,
    "sfx_browser_plank.slice": play_plank,
    "song_browser_plank.slice": play_plank,
    "textbox_browser_plank.slice": textbox_plank,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    for name, make in FILES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(document(make()))


if __name__ == "__main__":
    main()
