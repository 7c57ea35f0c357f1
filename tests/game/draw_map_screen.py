#!/usr/bin/env python3
"""Draws the first frame of map mode from a scene description, by the drawing
rules alone: the page cleared to UI colour 0, the map root's children in their
sort order (layers below the walkabouts, the walkabout layer, the layers above,
the overhead layer), each map layer by the tile-choice and layer-drawing rules,
the leader's walkabout sprite in its tile square, the camera following it and
held inside the map.

Usage: draw_map_screen.py scene.json picture.raw summary.json
The picture is one palette index a pixel, rows from the top. The summary holds
the camera and the leader sprite's screen position, for the test to check
against the numbers it worked out by hand.

The scene (written by the test from the values it gives the game writer):
  screen [w, h]; background (UI colour 0's palette index);
  tiles: a list of tilesets' tiles, each {"fill", "mark"} (one colour, the
    top-left pixel marked) or {"fill", "column": [x, colour]} (one column of
    another colour);
  map: wide, high, layers (lists of wide * high tile numbers, rows from the
    top), pass (the wall map, same size), gmap {"5", "6", "11", "19", "31"};
  start [tile x, tile y]; facing (0 up .. 3 left);
  walkabout: frames (eight lists of w * h colours, 0 clear), w, h,
    palette (16 palette indices);
  wrap_crop_maps (preference bit 37); camera_focus (gen word 228, 0 only).
"""
import json
import sys

TILE = 20


def main():
    scene = json.load(open(sys.argv[1]))
    w, h = scene["screen"]
    m = scene["map"]
    gmap = {int(k): v for k, v in m["gmap"].items()}
    wide, high = m["wide"], m["high"]
    layers = m["layers"]
    n = len(layers)
    assert scene["camera_focus"] == 0, "only the tile square is followed here"

    # Tile pixels: tileset tile t, 20 x 20.
    def tile_pixel(t, x, y):
        look = scene["tiles"][t]
        if "column" in look:
            cx, colour = look["column"]
            return colour if x == cx else look["fill"]
        return look["mark"] if (x, y) == (0, 0) else look["fill"]

    # The edge: crop maps show the default tile (word 6) unless preference bit
    # 37 wraps them, wrap maps wrap, mode 2 shows the default tile.
    edge = gmap.get(5, 0)
    if edge == 1 or (edge == 0 and scene["wrap_crop_maps"]):
        border = -1
    else:
        border = gmap.get(6, 0)

    def read(grid, x, y):
        return grid[y * wide + x]

    def calcblock(layer, x, y, overhead):
        if border == -1:
            x %= wide
            y %= high
        elif not (0 <= x < wide and 0 <= y < high):
            return border if layer == 0 and overhead in (0, 1) else -1
        t = read(layers[layer], x, y)
        if layer > 0 and t == 0:
            return -1
        if overhead > 0:
            over = read(m["pass"], x, y) & 128 != 0
            if over != (overhead == 2):
                return -1
        return t

    page = [scene["background"]] * (w * h)

    def put(x, y, colour):
        if 0 <= x < w and 0 <= y < h:
            page[y * w + x] = colour

    def drawmap(layer, camx, camy, trans, overhead):
        col0, row0 = camx // TILE, camy // TILE  # floor, also below 0
        dx0, dy0 = -(camx % TILE), -(camy % TILE)
        row, dy = row0, dy0
        while dy < h:
            col, dx = col0, dx0
            while dx < w:
                t = calcblock(layer, col, row, overhead)
                assert t < 160, "animated tiles are not drawn here"
                if t >= 0:
                    for py in range(TILE):
                        for px in range(TILE):
                            c = tile_pixel(t, px, py)
                            if not (trans and c == 0):
                                put(dx + px, dy + py, c)
                col, dx = col + 1, dx + TILE
            row, dy = row + 1, dy + TILE

    # The leader's tile square and the camera centred on it, then limited.
    hx, hy = scene["start"][0] * TILE, scene["start"][1] * TILE
    camx = hx + TILE // 2 - w // 2
    camy = hy + TILE // 2 - h // 2
    mw, mh = wide * TILE, high * TILE
    if edge == 0:
        padleft = -(max(0, w - mw) // 2)
        padtop = -(max(0, h - mh) // 2)
        camx = max(min(camx, mw - w), 0) + padleft
        camy = max(min(camy, mh - h), 0) + padtop
    elif edge == 1:
        camx = (camx + w // 2) % mw - w // 2
        camy = (camy + h // 2) % mh - h // 2

    def shown(i):
        return i == 0 or (gmap.get(19, 0) >> (i - 1)) & 1

    k = min(max(gmap.get(31, 0) or 2, 1), n)  # 0 reads as 2 when loaded

    def draw_layer(i):
        if shown(i):
            # Layer 0 opaque, without its overhead tiles; the others transparent.
            drawmap(i, camx, camy, i > 0, 1 if i == 0 else 0)

    for i in range(k):
        draw_layer(i)

    # The walkabout sprite: centred on its square's bottom, raised by the foot
    # offset (word 11); frame direction * 2 + step 0.
    wa = scene["walkabout"]
    frame = wa["frames"][scene["facing"] * 2]
    sx = hx - camx + TILE // 2 - wa["w"] // 2
    sy = hy - camy + TILE - wa["h"] + gmap.get(11, 0)
    for py in range(wa["h"]):
        for px in range(wa["w"]):
            c = frame[py * wa["w"] + px]
            if c:
                put(sx + px, sy + py, wa["palette"][c])

    for i in range(k, n):
        draw_layer(i)
    # The overhead layer: layer 0's overhead tiles, opaque.
    drawmap(0, camx, camy, False, 2)

    open(sys.argv[2], "wb").write(bytes(page))
    json.dump({"camera": [camx, camy], "sprite": [sx, sy]}, open(sys.argv[3], "w"))


if __name__ == "__main__":
    main()
