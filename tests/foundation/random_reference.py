#!/usr/bin/env python3
"""The game's random generator, written from its rules alone: MT19937 (624
words, the standard twist with matrix 0x9908B0DF, tempering masks 0x9D2C5680
and 0xEFC60000) seeded by state[0] = seed word, state[i] = state[i-1] *
1664525 + 1013904223 (mod 2^32); the seed word is the seed truncated to a
64-bit integer and cut to its low 32 bits. RANDO is the next tempered word
times 2^-32; RANGE(number, percent) takes A = number / 100 * percent rounded
half to even and gives floor(RANDO * A * 2) + number - A, held to 32 bits.

    random_reference.py SEED...

prints one line per seed: the first 5 words, words 623 to 625 (either side
of the second twist), then after reseeding RANGE(250, 1), RANGE(350, 1),
RANGE(-250, 1), RANGE(1000, 25), RANGE(7, 0) and RANGE(2147483647, 100).
"""
import math
import sys

N, M = 624, 397
MASK = 0xFFFFFFFF


class Generator:
    def __init__(self, seed):
        word = int(seed) & MASK  # int() truncates toward zero
        self.mt = [word]
        for i in range(1, N):
            self.mt.append((self.mt[i - 1] * 1664525 + 1013904223) & MASK)
        self.index = N

    def twist(self):
        mt = self.mt
        for i in range(N):
            y = (mt[i] & 0x80000000) | (mt[(i + 1) % N] & 0x7FFFFFFF)
            mt[i] = mt[(i + M) % N] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
        self.index = 0

    def word(self):
        if self.index >= N:
            self.twist()
        y = self.mt[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y & MASK

    def rando(self):
        return self.word() * 2.0 ** -32

    def range(self, number, percent):
        a = round(number / 100 * percent)  # Python rounds halves to even
        r = math.floor(self.rando() * a * 2) + number - a
        return max(-2**31, min(2**31 - 1, r))


def main():
    for arg in sys.argv[1:]:
        seed = float(arg)
        g = Generator(seed)
        words = [g.word() for _ in range(626)]
        out = words[:5] + words[623:626]
        g = Generator(seed)
        out += [g.range(250, 1), g.range(350, 1), g.range(-250, 1), g.range(1000, 25), g.range(7, 0),
                g.range(2147483647, 100)]
        print(" ".join(str(v) for v in out))


if __name__ == "__main__":
    main()
