#!/usr/bin/env python3
"""The battlefield of a battle's first frames, from the layout rules alone.

Each picture is a rectangle of one colour whose left column is marked in
another colour; they are drawn in the order given, so a later one is in
front where they overlap (the battlefield sorts its slots by the bottom
edge, lowest in front). Colour 0 is transparent in every sprite but the
backdrop, which is drawn first and covers the screen.

    draw_battle_screen.py OUT X Y W H COLOUR MARK [X Y W H COLOUR MARK ...]

writes 320 x 200 bytes, top row first."""
import sys

W, H = 320, 200


def main():
    out = sys.argv[1]
    args = [int(a) for a in sys.argv[2:]]
    page = bytearray(W * H)
    for i in range(0, len(args), 6):
        x0, y0, w, h, colour, mark = args[i:i + 6]
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                c = mark if x == x0 else colour
                if c != 0 and 0 <= x < W and 0 <= y < H:
                    page[y * W + x] = c
    open(out, "wb").write(bytes(page))


main()
