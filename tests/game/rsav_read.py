#!/usr/bin/env python3
"""Reads a save slot (".rsav") through the independent RELOAD decoder
(tests/storage/reload_dump.py) and prints what the save document's node
tables say it holds, one fact a line: a key, then its values separated by
single spaces; a text value comes last and runs to the end of the line.

    root rsav                       the root's name
    groups ver game_client ...      the root's children in document order
    ver 3 / game_client QELMARIN / current_map M
    hero R x y d                    caterpillar rank R (positions as stored)
    random_battle_countdown N / gold N / damage_cap N / level_cap N
    camera x y mode arg1 arg2 arg3 arg4
    playtime days hours minutes seconds
    textbox_backdrop N
    status_char poison stun mute regen
    stat_cap J N
    global ID VALUE                 one per stored global, in document order
    string ID x y col bgcol visible style TEXT
    gameover_script N / loadgame_script N / backdrop N
    suspend NAME ...                the suspend names present
    sprite_layer yes|no
    map M npcs N                    N "npc" children under "npcs"
    tags COUNT HEX / onetime COUNT HEX      the "data" bytes in hex
    slot S noid | slot S id N
    slot S name TEXT / slot S locked
    slot S stat J cur max base
    slot S lev L lev_gain G exp E exp_next N def_wep D
    slot S exp_mult VALUE           (Python's repr of the double)
    slot S hand F x y
    slot S wep|in_battle|walkabout pic pal
    slot S portrait pic|- pal|-     (- when the child is absent); none: no line
    slot S list L spells V / slot S spell L N attack
    slot S level_mp V val / slot S equip E item / slot S element E damage
    inventory_size N / inventory I item num
    shop N slot I stock [orig_type orig_id orig_stock]
    vehicle none | vehicle id active npc old_speed FLAG ...

usage: rsav_read.py FILE
"""
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "storage"))
import reload_dump  # noqa: E402


class Node:
    def __init__(self, name, kind, value):
        self.name, self.kind, self.value, self.children = name, kind, value, []

    def child(self, name):
        for c in self.children:
            if c.name == name:
                return c
        return None

    def all(self, name):
        return [c for c in self.children if c.name == name]

    def int(self, name, missing=0):
        c = self.child(name)
        return missing if c is None or c.kind != "I" else c.value

    def text(self, name):
        c = self.child(name)
        return "" if c is None or c.kind != "S" else c.value.decode("latin-1")


def load(path):
    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "dump.txt")
        reload_dump.main(path, out)
        lines = open(out).read().splitlines()
    stack = []
    root = None
    for line in lines:
        depth, name, kind, value = line.split(" ", 3)
        depth = int(depth)
        if kind == "I":
            v = int(value)
        elif kind == "F":
            v = struct.unpack("<d", struct.pack("<Q", int(value)))[0]
        elif kind == "S":
            v = bytes.fromhex(value)
        else:
            v = None
        node = Node(bytes.fromhex(name).decode("latin-1"), kind, v)
        del stack[depth:]
        if stack:
            stack[-1].children.append(node)
        else:
            root = node
        stack.append(node)
    return root


def state(out, s):
    out.append("current_map %d" % s.int("current_map"))
    for h in s.child("caterpillar").all("hero"):
        out.append("hero %d %d %d %d" % (h.value, h.int("x"), h.int("y"), h.int("d")))
    out.append("random_battle_countdown %d" % s.int("random_battle_countdown"))
    c = s.child("camera")
    out.append("camera " + " ".join(str(c.int(n)) for n in ("x", "y", "mode", "arg1", "arg2", "arg3", "arg4")))
    out.append("gold %d" % s.int("gold"))
    p = s.child("playtime")
    out.append("playtime " + " ".join(str(p.int(n)) for n in ("days", "hours", "minutes", "seconds")))
    out.append("textbox_backdrop %d" % s.child("textbox").int("backdrop"))
    sc = s.child("status_char")
    out.append("status_char " + " ".join(str(sc.int(n)) for n in ("poison", "stun", "mute", "regen")))
    out.append("damage_cap %d" % s.int("damage_cap"))
    out.append("level_cap %d" % s.int("level_cap"))
    for st in s.child("stats").all("stat"):
        out.append("stat_cap %d %d" % (st.value, st.int("cap")))


SUSPEND = ("npcs", "player", "obstruction", "herowalls", "npcwalls", "caterpillar", "randomenemies",
           "boxadvance", "overlay", "ambientmusic")


def script(out, s):
    for g in s.child("globals").all("global"):
        out.append("global %d %d" % (g.value, g.int("int")))
    strings = s.child("strings")
    for st in strings.all("string") if strings else []:
        out.append("string %d %s %s" % (st.value, " ".join(str(st.int(n)) for n in
                                                          ("x", "y", "col", "bgcol", "visible", "style")),
                                        st.text("str")))
    out.append("gameover_script %d" % s.child("gameover_script").int("id"))
    out.append("loadgame_script %d" % s.child("loadgame_script").int("id"))
    out.append(" ".join(["suspend"] + [c.name for c in s.child("suspend").children if c.name in SUSPEND]))
    out.append("backdrop %d" % s.int("backdrop"))


def party(out, p):
    for sl in p.all("slot"):
        s = sl.value
        out.append("slot %d id %d" % (s, sl.int("id")) if sl.child("id") else "slot %d noid" % s)
        out.append("slot %d name %s" % (s, sl.text("name")))
        if sl.child("locked"):
            out.append("slot %d locked" % s)
        for st in sl.child("stats").all("stat"):
            out.append("slot %d stat %d %d %d %d" % (s, st.value, st.int("cur"), st.int("max"), st.int("base")))
        out.append("slot %d lev %d lev_gain %d exp %d exp_next %d def_wep %d" %
                   (s, sl.int("lev"), sl.int("lev_gain"), sl.int("exp"), sl.int("exp_next"), sl.int("def_wep")))
        out.append("slot %d exp_mult %r" % (s, sl.child("exp_mult").value))
        hand = sl.child("hand")
        for f in hand.all("frame") if hand else []:
            out.append("slot %d hand %d %d %d" % (s, f.value, f.int("x"), f.int("y")))
        for group in ("wep", "in_battle", "walkabout"):
            g = sl.child(group)
            out.append("slot %d %s %d %d" % (s, group, g.int("pic"), g.int("pal")))
        por = sl.child("portrait")
        if por:
            pic, pal = por.child("pic"), por.child("pal")
            out.append("slot %d portrait %s %s" % (s, pic.value if pic else "-", pal.value if pal else "-"))
        for lst in sl.child("spell_lists").all("list"):
            spells = lst.child("spells")
            out.append("slot %d list %d spells %d" % (s, lst.value, spells.value))
            for sp in spells.all("spell"):
                out.append("slot %d spell %d %d %d" % (s, lst.value, sp.value, sp.int("attack")))
        for lev in sl.child("level_mp").all("lev"):
            out.append("slot %d level_mp %d %d" % (s, lev.value, lev.int("val")))
        for eq in sl.child("equipment").all("equip"):
            out.append("slot %d equip %d %d" % (s, eq.value, eq.int("item")))
        el = sl.child("elements")
        for e in el.all("element") if el else []:
            out.append("slot %d element %d %r" % (s, e.value, e.child("damage").value))


def belongings(out, root):
    inv = root.child("inventory")
    out.append("inventory_size %d" % inv.int("size"))
    for sl in inv.child("slots").all("slot"):
        out.append("inventory %d %d %d" % (sl.value, sl.int("item"), sl.int("num")))
    for shop in root.child("shops").all("shop"):
        for sl in shop.child("slots").all("slot"):
            orig = ""
            if sl.child("orig_type"):
                orig = " %d %d %d" % (sl.int("orig_type"), sl.int("orig_id"), sl.int("orig_stock"))
            out.append("shop %d slot %d %d%s" % (shop.value, sl.value, sl.int("stock"), orig))
    v = root.child("vehicle")
    if not v.child("id"):
        out.append("vehicle none")
    else:
        st = v.child("state")
        flags = [n for n in ("mounting", "rising", "falling", "init_dismount", "trigger_cleanup", "ahead")
                 if st.child(n)]
        out.append(" ".join(["vehicle %d %d %d %d" % (v.int("id"), st.int("active"), st.int("npc"),
                                                       st.int("old_speed"))] + flags))


def main(path):
    root = load(path)
    out = ["root " + root.name, "groups " + " ".join(c.name for c in root.children)]
    out.append("ver %d" % root.int("ver"))
    gc = root.child("game_client")
    out.append("game_client " + (gc.value.decode("latin-1") if gc is not None and gc.kind == "S" else ""))
    state(out, root.child("state"))
    script(out, root.child("script"))
    out.append("sprite_layer " + ("yes" if root.child("slices").child("sprite_layer") else "no"))
    for m in root.child("maps").all("map"):
        out.append("map %d npcs %d" % (m.value, len(m.child("npcs").all("npc"))))
    for group in ("tags", "onetime"):
        g = root.child(group)
        out.append("%s %d %s" % (group, g.int("count"), g.child("data").value.hex()))
    party(out, root.child("party"))
    belongings(out, root)
    print("\n".join(out))


if __name__ == "__main__":
    try:
        main(sys.argv[1])
    except reload_dump.Fault as e:
        print("rsav_read: %s" % e, file=sys.stderr)
        sys.exit(1)
