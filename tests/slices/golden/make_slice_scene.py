#!/usr/bin/env python3
"""Writes the golden page of the slice scene (slice_scene.png) from the
placement and clip rules alone, without the engine.

Each slice fills its screen rectangle with its own colour. A child is placed
in its parent's support rectangle (the parent's rectangle less its padding,
or the screen for a slice attached to the screen): x = support x + X + the
alignment offset (0, half or all of the support's width for left, middle,
right) - the anchor offset (0, half or all of the slice's width), halves
rounded toward zero; then the clamp (left: not left of the support, right:
not right of it), then the fill (support x and width). The same vertically.
An invisible slice draws nothing and none of its descendants. A parent with
Y auto-sort draws its children in order of Y, equal keys in sibling order.
A clipping parent narrows the clip to its padded rectangle for its children.

Usage: make_slice_scene.py OUT.png
"""
import struct
import sys
import zlib

W, H = 320, 200

# The palette of the test (index -> RGB); index 0 is the empty page.
PALETTE = [
    (0, 0, 0), (40, 40, 60), (200, 200, 200), (230, 60, 60), (60, 180, 80),
    (60, 90, 230), (240, 210, 40), (200, 90, 200), (60, 220, 220), (150, 100, 40),
    (250, 140, 60), (120, 120, 120), (255, 255, 255),
]

LEFT, MIDDLE, RIGHT = 0, 1, 2  # also top, middle, bottom
NONE = 1                       # a clamp of 1 does nothing


def slice_(colour, x, y, w, h, **kw):
    s = dict(colour=colour, x=x, y=y, w=w, h=h, alignh=LEFT, alignv=LEFT, anchorh=LEFT,
             anchorv=LEFT, clamph=NONE, clampv=NONE, fill=None, pad=0, clip=False,
             visible=True, ysort=False, screen=False, children=[])
    s.update(kw)
    return s


# The scene, as the test builds it.
SCENE = slice_(1, 0, 0, 320, 200, children=[
    slice_(2, 8, 8, 150, 100, pad=3, ysort=True, children=[
        slice_(3, 0, 1, 0, 6, fill="horiz", alignv=MIDDLE, anchorv=MIDDLE),
        slice_(4, 0, 0, 21, 15, alignh=MIDDLE, alignv=MIDDLE, anchorh=MIDDLE, anchorv=MIDDLE),
        slice_(5, -2, -2, 24, 12, alignh=RIGHT, alignv=RIGHT, anchorh=RIGHT, anchorv=RIGHT),
        slice_(6, -20, 30, 16, 10, alignh=RIGHT, alignv=LEFT, anchorh=MIDDLE, anchorv=RIGHT),
        slice_(7, -30, 90, 30, 20, clamph=LEFT, clampv=RIGHT),
        slice_(8, -4, -4, 20, 10, screen=True, alignh=RIGHT, alignv=RIGHT, anchorh=RIGHT,
               anchorv=RIGHT),
    ]),
    slice_(9, 170, 8, 60, 50, clip=True, pad=2, children=[
        slice_(10, -10, -10, 100, 40),
    ]),
    slice_(11, 240, 8, 40, 40, visible=False, children=[
        slice_(12, 5, 5, 20, 20),
    ]),
])


def half(n):
    return -((-n) // 2) if n < 0 else n // 2


def offset(which, size):
    return {LEFT: 0, MIDDLE: half(size), RIGHT: size}.get(which, 0)


def place_axis(sup_pos, sup_size, pos, align, anchor, clamp, fills, size):
    at = sup_pos + pos + offset(align, sup_size) - offset(anchor, size)
    if clamp == LEFT:
        at = max(at, sup_pos)
    elif clamp == RIGHT:
        at = min(at, sup_pos + sup_size - size)
    if fills:
        at, size = sup_pos, sup_size
    return at, size


def place(s, support):
    sx, sy, sw, sh = support
    s["sx"], s["w"] = place_axis(sx, sw, s["x"], s["alignh"], s["anchorh"], s["clamph"],
                                 s["fill"] in ("full", "horiz"), s["w"])
    s["sy"], s["h"] = place_axis(sy, sh, s["y"], s["alignv"], s["anchorv"], s["clampv"],
                                 s["fill"] in ("full", "vert"), s["h"])


def fill_rect(page, clip, x, y, w, h, colour):
    l, t, r, b = clip
    for yy in range(max(y, t), min(y + h - 1, b) + 1):
        for xx in range(max(x, l), min(x + w - 1, r) + 1):
            page[yy][xx] = colour


def draw(s, parent_support, page, clip):
    support = (0, 0, W, H) if s["screen"] else parent_support
    if not s["visible"]:
        return
    place(s, support)
    fill_rect(page, clip, s["sx"], s["sy"], s["w"], s["h"], s["colour"])
    p = s["pad"]
    inner = (s["sx"] + p, s["sy"] + p, s["w"] - 2 * p, s["h"] - 2 * p)
    children = sorted(s["children"], key=lambda c: c["y"]) if s["ysort"] else s["children"]
    if s["clip"]:
        l, t, r, b = clip
        clip = (max(l, inner[0]), max(t, inner[1]), min(r, inner[0] + inner[2] - 1),
                min(b, inner[1] + inner[3] - 1))
    for c in children:
        draw(c, inner, page, clip)


def write_png(path, page):
    raw = b"".join(b"\0" + bytes(v for i in row for v in PALETTE[i]) for row in page)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    page = [[0] * W for _ in range(H)]
    draw(SCENE, (0, 0, W, H), page, (0, 0, W - 1, H - 1))
    write_png(sys.argv[1], page)


if __name__ == "__main__":
    main()
