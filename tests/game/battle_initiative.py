#!/usr/bin/env python3
"""The turn-based mode's initiative orders, written from its rules: each
valid unit, in slot order 0 to 11, draws a key of max(SPD, 0) * 100 +
RANDINT(100) (RANDINT(n) = floor(RANDO * n) of the game's generator,
tests/foundation/random_reference.py); the twelve slots are sorted by key,
ascending, keeping slot order among equal keys; walking from the highest key
down gives the orders 0, 1, 2, ... and stops at the first invalid unit (key
-1). Invalid units keep order 0.

    battle_initiative.py SEED SPD...      the orders under SEED
    battle_initiative.py --tie SPD...     the first seed from 1 on under which
                                          two valid units of equal speed draw
                                          the same key, then its orders

A speed is an integer, or "-" for a unit that is not valid.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "foundation"))
from random_reference import Generator  # noqa: E402


def keys_for(seed, speeds):
    gen = Generator(seed)
    keys = []
    for spd in speeds:
        if spd is None:
            keys.append(-1)
        else:
            keys.append(max(spd, 0) * 100 + int(math.floor(gen.rando() * 100)))
    return keys


def orders(keys):
    ranked = sorted(range(len(keys)), key=lambda i: keys[i])  # stable
    out = [0] * len(keys)
    place = 0
    for unit in reversed(ranked):
        if keys[unit] == -1:
            break
        out[unit] = place
        place += 1
    return out


def has_tie(keys, speeds):
    valid = [i for i, s in enumerate(speeds) if s is not None]
    return any(speeds[a] == speeds[b] and keys[a] == keys[b] for a in valid for b in valid if a < b)


def main():
    args = sys.argv[1:]
    tie = args[0] == "--tie"
    if tie:
        args = args[1:]
    else:
        seed, args = int(args[0]), args[1:]
    speeds = [None if a == "-" else int(a) for a in args]
    if tie:
        seed = 1
        while not has_tie(keys_for(seed, speeds), speeds):
            seed += 1
        print(seed)
    print(" ".join(str(o) for o in orders(keys_for(seed, speeds))))


if __name__ == "__main__":
    main()
