#!/usr/bin/env python3
"""The words of an attack animation script, written from the generator's
rules alone: the attacker's movement by its style, then the script of the
attack's animation style, hit by hit, then the ending; each emitter gives
its opcode and then its arguments.

Opcodes: 0 end, 2 setmove, 3 setpos, 5 appear, 6 disappear, 7 setframe,
8 absmove, 9 waitforall, 10 inflict, 11 setz, 13 wait, 14 walktoggle,
15 zmove, 16 sound, 17 align, 18 setcenter, 19 align2, 20 relmove, 21 setdir,
22 skip ahead if targetless, 23 skip to here (+ the marker 1861213935
twice), 24 abszmove, 25 checkpoint.

Placement over a target (an attack sprite counts as 50 x 50): x + (w - 50)
div 2, y + h - 50 + 4, z + (h - 50) div 2 + 4, division truncating toward
zero; with the old positioning x, y + h - 50 + 2, z; 20 further left over a
hero that attacks itself with strike, cast, spin strike or jump. A
projectile starts over the attacker, moved by its width div 2 away from the
other side. Scatter draws RANDINT(150) (the y) and then RANDINT(270) from
the game's generator (tests/foundation/random_reference.py).

    battle_script_words.py SCENE.json...

The scene: "attacker" (slot), "targets" (slots, in order), "slots" (slot
number -> {"x", "y", "w", "h", "z", "never_flinch"}), "hand" (the hero's two
hand positions), "handle" (the weapon's two handle points), "seed", and
"attack": attacker_anim, attack_anim, hits, sound_effect, targ_set,
unreversable, cure, no_flinch, old_positioning. Prints the words of each
scene on a line of its own.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "foundation"))
from random_reference import Generator  # noqa: E402

MARKER = 1861213935


def randint(gen, n):
    """RANDINT(n): floor(RANDO * n)."""
    return int(math.floor(gen.rando() * n))


def tdiv(a, b):
    """Integer division truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def rnd(v):
    """Nearest, ties to even (Python's round)."""
    return int(round(v))


class Scene:
    def __init__(self, d):
        self.words = []
        self.a = d["attacker"]
        self.t = d["targets"]
        self.slots = {int(k): v for k, v in d["slots"].items()}
        self.hand = d.get("hand", [[0, 0], [0, 0]])
        self.handle = d.get("handle", [[0, 0], [0, 0]])
        self.gen = Generator(d.get("seed", 0))
        atk = d["attack"]
        self.aanim = atk["attacker_anim"]
        self.style = atk["attack_anim"]
        self.hits = atk["hits"]
        self.sound_effect = atk.get("sound_effect", 0)
        self.targ_set = atk.get("targ_set", 0)
        self.cure = atk.get("cure", False)
        self.no_flinch = atk.get("no_flinch", False)
        self.old = atk.get("old_positioning", False)
        self.hero = 0 <= self.a <= 3
        enemy = 4 <= self.a <= 11
        self.dir = 1 if enemy and not atk.get("unreversable", False) else 0
        self.count = len(self.t)

    def emit(self, *w):
        self.words.extend(w)

    # The slot's properties at generation time.
    def X(self, s): return self.slots[s]["x"]
    def Y(self, s): return self.slots[s]["y"]
    def W(self, s): return self.slots[s]["w"]
    def H(self, s): return self.slots[s]["h"]
    def Z(self, s): return self.slots[s].get("z", 0)

    # Emitters.
    def end(self): self.emit(0)
    def setmove(self, who, xt, yt, xs, ys): self.emit(2, who, xt, yt, xs, ys)
    def setpos(self, who, x, y, d): self.emit(3, who, x, y, d)
    def appear(self, who): self.emit(5, who)
    def disappear(self, who): self.emit(6, who)
    def setframe(self, who, f): self.emit(7, who, f)
    def absmove(self, who, x, y, xt, yt): self.emit(8, who, x, y, xt, yt)
    def waitforall(self): self.emit(9)
    def inflict(self, who, n): self.emit(10, who, n)
    def setz(self, who, z): self.emit(11, who, z)
    def wait(self, n): self.emit(13, n)
    def walktoggle(self, who): self.emit(14, who)
    def zmove(self, who, zt, zs): self.emit(15, who, zt, zs)
    def sound_op(self, n): self.emit(16, n)
    def align(self, who, t, dire, off): self.emit(17, who, t, dire, off)
    def setcenter(self, who, t, ox, oy): self.emit(18, who, t, ox, oy)
    def align2(self, who, t, ex, ey, ox, oy): self.emit(19, who, t, ex, ey, ox, oy)
    def relmove(self, who, bx, by, xt, yt): self.emit(20, who, bx, by, xt, yt)
    def setdir(self, who, d): self.emit(21, who, d)
    def skip_ahead(self): self.emit(22)
    def skip_here(self): self.emit(23, MARKER, MARKER)
    def abszmove(self, who, z, zt): self.emit(24, who, z, zt)
    def checkpoint(self): self.emit(25)

    # Placement.
    def over(self, s):
        if self.old:
            dx, dy, dz = 0, self.H(s) - 50 + 2, 0
        else:
            dx, dy, dz = tdiv(self.W(s) - 50, 2), self.H(s) - 50 + 4, tdiv(self.H(s) - 50, 2) + 4
        if s == self.a and 0 <= s <= 3 and self.aanim in (0, 1, 3, 4):
            dx -= 20
        return (self.X(s) + dx, self.Y(s) + dy, self.Z(s) + dz)

    def start(self):
        x, y, z = self.over(self.a)
        half = tdiv(self.W(self.a), 2)
        return (x - half if self.hero else x + half, y, z)

    def far(self): return 320 if self.hero else -50
    def own(self): return -50 if self.hero else 320

    # Flinching.
    def flinches(self, who):
        return not self.slots[who].get("never_flinch", False) and not self.no_flinch

    def flinchstart(self, who):
        if not self.flinches(who):
            return
        d = 3 if 0 <= who <= 3 else -3
        self.setmove(who, d, 0, 2, 0)
        if 0 <= who <= 3:
            self.setframe(who, 2 if self.cure else 5)

    def flinchdone(self, who):
        if not self.flinches(who):
            return
        d = 3 if 0 <= who <= 3 else -3
        self.setmove(who, -d, 0, 2, 0)
        self.setframe(who, 0)

    # The attacker's movement.
    def side(self, who): return -1 if 4 <= who <= 11 else 1

    def swing(self, who):
        self.setframe(who, 0)
        self.wait(3)
        self.setframe(who, 2)
        for hand in (0, 1):
            ox = self.hand[hand][0] - self.handle[hand][0]
            oy = self.hand[hand][1] - self.handle[hand][1]
            self.align2(24, who, 0, 0, ox, 16)
            self.setz(24, 16 - oy)
            if hand == 0:
                self.setframe(24, 0)
                self.appear(24)
                self.wait(3)
                self.setframe(who, 3)
            else:
                self.setframe(24, 1)

    def cast(self, who):
        self.setframe(who, 0)
        self.wait(3)
        self.setframe(who, 4)
        self.wait(3)

    def spin(self, who):
        for _ in range(3):
            self.setdir(who, 1)
            self.wait(1)
            self.setdir(who, 0)
            self.wait(1)

    def advance(self):
        who, t0, d = self.a, self.t[0], self.side(self.a)
        if self.aanim in (0, 1, 3, 4):
            if self.hero:
                self.walktoggle(who)
                self.setmove(who, -5, 0, 4, 0)
                self.waitforall()
        elif self.aanim == 2:
            if who != t0:
                self.walktoggle(who)
                self.absmove(who, self.X(t0) + self.W(t0) * d, self.Y(t0) + self.H(t0) - self.H(who) + 2, 6, 6)
                self.waitforall()
        elif self.aanim == 8:
            if who != t0:
                self.setpos(who, self.X(t0) + d * self.W(t0), self.Y(t0) + self.H(t0) - self.H(who), 0)

    def hit_anim(self):
        who, t0, s = self.a, self.t[0], self.aanim
        if self.hero:
            if s in (0, 2, 8, 9):
                self.swing(who)
            elif s in (1, 7):
                self.cast(who)
            elif s == 3:
                self.spin(who)
            elif s == 4:
                self.setframe(who, 4)
                self.relmove(who, -26, 0, 13, 0)
                self.zmove(who, 13, 18)
                self.waitforall()
                self.disappear(who)
                self.setframe(who, 0)
            elif s == 5:
                self.setz(who, 200)
                self.setframe(who, 2)
                self.appear(who)
                self.setcenter(who, t0, 0, 0)
                self.align(who, t0, 2, 0)
                self.zmove(who, -10, 20)
                self.waitforall()
                self.setframe(who, 5)
        else:
            if s in (0, 1):
                self.setz(who, 2)
                self.wait(1)
                self.setz(who, 0)
            elif s == 3:
                self.spin(who)
            elif s == 4:
                self.absmove(who, self.X(who) + 50, self.Y(who), 7, 7)
                self.zmove(who, 10, 20)
                self.waitforall()
                self.disappear(who)
            elif s == 5:
                self.setz(who, 200)
                self.appear(who)
                self.setpos(who, self.X(t0), self.Y(t0), 0)
                self.zmove(who, -10, 20)
                self.waitforall()

    def retreat(self):
        who, s = self.a, self.aanim
        if s in (0, 1):
            if self.hero:
                self.walktoggle(who)
                self.setmove(who, 5, 0, 4, 0)
                self.waitforall()
                self.setframe(who, 0)
        elif s in (2, 5):
            if self.hero:
                self.setframe(who, 0)
                self.walktoggle(who)
            self.setz(who, 0)
            self.absmove(who, self.X(who), self.Y(who), 6, 6)
            self.waitforall()
            if self.hero:
                self.setframe(who, 0)
        elif s in (7, 9):
            if self.hero:
                self.setframe(who, 0)

    def sound(self):
        if self.sound_effect >= 1:
            self.sound_op(self.sound_effect - 1)

    # The styles.
    def spread(self):
        ring, drop, scatter = self.style == 4, self.style == 3, self.style == 6
        for i, t in enumerate(self.t):
            p = self.over(t)
            self.setpos(12 + i, p[0], p[1] - self.W(t) if ring else p[1], self.dir)
            self.setz(12 + i, p[2] + 180 if drop else p[2])
        self.advance()
        for _ in range(self.hits):
            self.hit_anim()
            for i, t in enumerate(self.t):
                self.appear(12 + i)
                p = self.over(t)
                if ring:
                    self.absmove(12 + i, p[0] - self.W(t), p[1], 3, 3)
                elif drop:
                    self.zmove(12 + i, -10, 20)
                elif scatter:
                    y = randint(self.gen, 150)
                    x = randint(self.gen, 270)
                    self.absmove(12 + i, x, y, 6, 6)
            self.sound()
            self.wait(2)
            if drop:
                self.wait(3)
            self.checkpoint()
            self.setframe(self.a, 0)
            self.disappear(24)
            if ring:
                for dx, dy in ((0, 1), (1, 0), (0, -1)):
                    for i, t in enumerate(self.t):
                        p = self.over(t)
                        self.absmove(12 + i, p[0] + dx * self.W(t), p[1] + dy * self.W(t), 3, 3)
                    self.waitforall()
            for t in self.t:
                self.inflict(t, self.count)
                self.flinchstart(t)
            if not ring:
                self.wait(3)
            for i, t in enumerate(self.t):
                self.disappear(12 + i)
                self.flinchdone(t)
            self.wait(2)
            self.skip_ahead()

    def projectile(self):
        start = self.start()
        self.advance()
        for _ in range(self.hits):
            for i, t in enumerate(self.t):
                if self.style == 1:
                    self.setpos(12 + i, start[0], start[1], self.dir)
                    self.setz(12 + i, start[2])
                elif self.style == 2:
                    p = self.over(t)
                    self.setpos(12 + i, p[0], p[1], self.dir)
                    self.setz(12 + i, p[2])
                else:
                    self.setpos(12 + i, self.far(), 100, self.dir)
                    self.setz(12 + i, 180)
            self.hit_anim()
            for i in range(self.count):
                self.appear(12 + i)
            self.wait(1)
            for i, t in enumerate(self.t):
                goal = start if self.style == 2 else self.over(t)
                self.absmove(12 + i, goal[0], goal[1], 6, 6)
                self.abszmove(12 + i, goal[2], 6)
                if self.style == 8:
                    self.zmove(12 + i, -6, 30)
            self.sound()
            self.checkpoint()
            self.wait(8)
            self.checkpoint()
            self.disappear(24)
            self.setframe(self.a, 0)
            for t in self.t:
                self.inflict(t, self.count)
                self.flinchstart(t)
            self.wait(3)
            for i, t in enumerate(self.t):
                self.disappear(12 + i)
                self.flinchdone(t)
            self.wait(3)
            self.skip_ahead()

    def sequential(self):
        self.advance()
        for _ in range(self.hits):
            self.hit_anim()
            start = self.start()
            self.setpos(12, start[0], start[1], self.dir)
            self.setz(12, start[2])
            self.appear(12)
            self.sound()
            for i, t in enumerate(self.t):
                p = self.over(t)
                self.absmove(12, p[0], p[1], 5, 5)
                self.abszmove(12, p[2], 5)
                self.waitforall()
                self.inflict(t, self.count)
                self.flinchstart(t)
                self.wait(3)
                self.flinchdone(t)
                if i == 0:
                    self.disappear(24)
            self.absmove(12, self.own(), 100, 5, 5)
            self.waitforall()
            self.checkpoint()
            self.disappear(12)
            self.skip_ahead()

    def driveby(self):
        self.advance()
        for _ in range(self.hits):
            for i, t in enumerate(self.t):
                p = self.over(t)
                self.setpos(12 + i, self.far(), p[1], self.dir)
                self.setz(12 + i, p[2])
            self.hit_anim()
            for i, t in enumerate(self.t):
                p = self.over(t)
                self.appear(12 + i)
                self.absmove(12 + i, p[0], p[1], 8, 8)
            self.checkpoint()
            self.sound()
            self.wait(4)
            self.disappear(24)
            self.setframe(self.a, 0)
            self.waitforall()
            for i, t in enumerate(self.t):
                p = self.over(t)
                self.inflict(t, self.count)
                self.flinchstart(t)
                self.absmove(12 + i, self.own(), p[1], 5, 7)
            self.waitforall()
            for i, t in enumerate(self.t):
                self.disappear(12 + i)
                self.flinchdone(t)
            self.wait(3)
            self.skip_ahead()

    def ring_one(self):
        t = self.t[0]
        self.advance()
        offsets = [(0, -50), (30, -30), (50, 0), (30, 30), (0, 50), (-30, 30), (-50, 0), (-30, -30)]
        for _ in range(self.hits):
            p = self.over(t)
            for k in range(8):
                self.setz(12 + k, p[2])
            for k, (dx, dy) in enumerate(offsets):
                self.setpos(12 + k, p[0] + dx, p[1] + dy, self.dir)
            self.hit_anim()
            for k in range(8):
                self.appear(12 + k)
                self.absmove(12 + k, p[0], p[1], 4, 4)
            self.sound()
            self.wait(8)
            self.checkpoint()
            self.disappear(24)
            self.setframe(self.a, 0)
            self.inflict(t, self.count)
            self.flinchstart(t)
            self.wait(3)
            for k in range(8):
                self.disappear(12 + k)
            self.flinchdone(t)
            self.wait(3)
            self.skip_ahead()

    def wave(self):
        startx = self.far()
        motion = -24 if self.hero else 24
        p = self.over(self.t[0])
        self.advance()
        for _ in range(self.hits):
            for k in range(12):
                if self.count == 1 and self.targ_set != 1:
                    self.setpos(12 + k, startx, p[1], self.dir)
                    self.setz(12 + k, p[2])
                else:
                    self.setpos(12 + k, startx, 15 * k, self.dir)
                    self.setz(12 + k, 0)
            self.hit_anim()
            self.sound()
            for k in range(12):
                self.appear(12 + k)
                self.setmove(12 + k, motion, 0, 16, 0)
                self.wait(1)
            self.checkpoint()
            self.wait(15)
            self.disappear(24)
            self.setframe(self.a, 0)
            for t in self.t:
                self.inflict(t, self.count)
                self.flinchstart(t)
            self.waitforall()
            for k in range(12):
                self.disappear(12 + k)
            for t in self.t:
                self.flinchdone(t)
            self.wait(2)
            self.skip_ahead()

    def null(self):
        self.advance()
        self.sound()
        for _ in range(self.hits):
            self.hit_anim()
            for t in self.t:
                self.inflict(t, self.count)
            self.checkpoint()
            self.disappear(24)
            self.skip_ahead()

    def centre(self):
        self.advance()
        for _ in range(self.hits):
            self.setpos(12, rnd(160 - self.W(12) / 2), 200, self.dir)
            self.setz(12, rnd(self.H(12) / 2 + 100))
            self.hit_anim()
            self.appear(12)
            self.checkpoint()
            self.sound()
            self.wait(4)
            self.disappear(24)
            self.setframe(self.a, 0)
            for t in self.t:
                self.inflict(t, self.count)
                self.flinchstart(t)
            self.wait(1)
            self.disappear(12)
            for t in self.t:
                self.flinchdone(t)
            self.wait(3)
            self.skip_ahead()

    def script(self):
        s = self.style
        if s in (0, 3, 6) or (s == 4 and self.count >= 2):
            self.spread()
        elif s == 4:
            self.ring_one()
        elif s in (1, 2, 8):
            self.projectile()
        elif s == 7:
            self.sequential()
        elif s == 9:
            self.driveby()
        elif s == 5:
            self.wave()
        elif s == 10:
            self.null()
        elif s == 11:
            self.centre()
        else:
            return self.words
        self.skip_here()
        self.retreat()
        if s not in (7, 10):
            for t in self.t:
                self.setframe(t, 0)
        self.end()
        return self.words


def main():
    for name in sys.argv[1:]:
        with open(name) as f:
            scene = json.load(f)
        print(" ".join(str(w) for w in Scene(scene).script()))


main()
