#!/usr/bin/env python3
"""The majority sampling of a minimap, written from its rule alone: for each
result pixel (x, y) of a zoom x zoom tile, the source block is columns
x*20//zoom .. (x*20+20)//zoom - 1 and the same for rows; it is visited column
by column, top to bottom, with three (colour, count) slots starting at (0, 0)
and a rotating index from slot 0. A pixel whose colour is in a slot (searched
0 to 2) adds 1 there; otherwise the slot at the rotating index loses 1 and,
when that leaves it at 0 or less, becomes (colour, 1); the index then moves
on. The answer is the first slot with the highest count above 0, else the
last pixel's colour.

usage: minimap_majority.py ZOOM  (the tile is the test's pattern; prints
"x y colour" for every result pixel)
"""
import sys


def pattern(x, y):
    if (x + y) % 7 == 0:
        return 0
    return 1 + (x * x + 3 * y + x * y) % 4


def majority(x, y, zoom):
    slots = [[0, 0], [0, 0], [0, 0]]
    rotate = 0
    last = 0
    for sx in range(x * 20 // zoom, (x * 20 + 20) // zoom):
        for sy in range(y * 20 // zoom, (y * 20 + 20) // zoom):
            c = pattern(sx, sy)
            last = c
            hit = next((s for s in slots if s[0] == c), None)
            if hit is not None:
                hit[1] += 1
                continue
            slots[rotate][1] -= 1
            if slots[rotate][1] <= 0:
                slots[rotate] = [c, 1]
            rotate = (rotate + 1) % 3
    best, answer = 0, last
    for colour, count in slots:
        if count > best:
            best, answer = count, colour
    return answer


zoom = int(sys.argv[1])
for x in range(zoom):
    for y in range(zoom):
        print(x, y, majority(x, y, zoom))
