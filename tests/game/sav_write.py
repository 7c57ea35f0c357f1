#!/usr/bin/env python3
"""Writes an older shared save file (".sav") from the format's word tables:
slot s is record A (15000 little-endian 16-bit words) then record B, at byte
60000 s. The slots come as a JSON file:

    {"slots": 2,                          slots in the file (its length / 60000)
     "slot": {"0": {...}, "1": {...}}}    what each slot holds; absent: zeros

A slot's keys, all optional (words are stored as their low 16 bits):
    version, map, x, y, dir, countdown, camera [x, y]
    money        the text of the money field (25 characters) or a list of codes
    gen          {"n": value}: general data word n at word 34 + n
    npcs         [{"slot", "x", "y", "id", "dir", "frame", "xgo", "ygo"}]
    tags, onetime     the tag and one-time numbers that are set
    heroes       {"slot": stored word}  (hero definition + 1, 0 empty)
    stats        {"slot": {"cur": [12], "lev", "wep_pic", "max": [12], "lev_gain", "wep_pal"}}
    spells       {"slot": [[list, slot, value], ...]}
    lmp          {"slot": [8 values]}
    exp          {"slot": ["current", "next"]}   two texts of 26 characters
    names        {"slot": text or list of codes}  17 characters
    inv_mode     the inventory mode word (0 the 8-bit block, 1 the 16-bit slots)
    inv8         [[slot, item, count]]   slots 0..197 of the 8-bit block
    inv16        [[slot, item, count]]   slots 0..599 (100 and up in record B)
    equip        {"slot": [5 stored words]}  (item + 1, 0 none)
    stock        {"shop": {"slot": value}}
    locks        [hero slots locked]
    cathero      [[x, y, dir]] for followers 1 to 3
    globals      {"id": value} for ids 0..4095
    vstate       {"active", "npc", "flags", "old_speed", "speed", "bits", "words": [11]}
    picpal       {"slot": [battle_pic, battle_pal, def_wep, pic, pal]}; sets the magic 4444
    raw          {"A": {"word": value}, "B": {...}} written last, over everything

usage: sav_write.py SPEC.json OUTPUT
"""
import json
import struct
import sys

WORDS = 15000


def text(rec, at, length, value):
    codes = [ord(c) for c in value] if isinstance(value, str) else value
    for i, c in enumerate(codes[:length]):
        rec[at + i] = c


def record_a(spec):
    a = [0] * WORDS
    a[0] = spec.get("version", 0)
    a[1] = spec.get("map", 0)
    a[2], a[3], a[4] = spec.get("x", 0), spec.get("y", 0), spec.get("dir", 0)
    a[5] = spec.get("countdown", 0)
    a[7], a[8] = spec.get("camera", [0, 0])
    text(a, 9, 25, spec.get("money", ""))
    for n, v in spec.get("gen", {}).items():
        a[34 + int(n)] = v
    for npc in spec.get("npcs", []):
        for k, field in enumerate(("x", "y", "id", "dir", "frame", "xgo", "ygo")):
            a[535 + 300 * k + npc["slot"]] = npc.get(field, 0)
    for t in spec.get("tags", []):
        a[2636 + t // 16] |= 1 << (t % 16)
    for u in spec.get("onetime", []):
        b = 1000 + u
        a[2636 + b // 16] |= 1 << (b % 16)
    for s, v in spec.get("heroes", {}).items():
        a[2763 + int(s)] = v
    for s, st in spec.get("stats", {}).items():
        at = 3305 + 28 * int(s)
        for j, v in enumerate(st.get("cur", [])):
            a[at + j] = v
        a[at + 12], a[at + 13] = st.get("lev", 0), st.get("wep_pic", 0)
        for j, v in enumerate(st.get("max", [])):
            a[at + 14 + j] = v
        a[at + 26], a[at + 27] = st.get("lev_gain", 0), st.get("wep_pal", 0)
    for s, spells in spec.get("spells", {}).items():
        for lst, slot, v in spells:
            a[4699 + 100 * int(s) + 25 * lst + slot] = v
    for s, lmp in spec.get("lmp", {}).items():
        for v, value in enumerate(lmp):
            a[8799 + 8 * int(s) + v] = value
    for s, (cur, nxt) in spec.get("exp", {}).items():
        text(a, 9127 + 52 * int(s), 26, cur)
        text(a, 9127 + 52 * int(s) + 26, 26, nxt)
    for s, name in spec.get("names", {}).items():
        text(a, 11259 + 17 * int(s), 17, name)
    a[11956] = spec.get("inv_mode", 0)
    for slot, item, count in spec.get("inv8", []):
        a[11956 + 3 + slot] = count * 256 + item + 1
    for s, words in spec.get("equip", {}).items():
        for e, v in enumerate(words):
            a[14595 + 5 * int(s) + e] = v
    for slot, item, count in spec.get("inv16", []):
        if slot < 100:
            a[14800 + 2 * slot], a[14800 + 2 * slot + 1] = item, count
    return a


def record_b(spec):
    b = [0] * WORDS
    for shop, slots in spec.get("stock", {}).items():
        for j, v in slots.items():
            b[50 * int(shop) + int(j)] = v
    for i in spec.get("locks", []):
        b[5000 + i // 16] |= 1 << (i % 16)
    for k, (x, y, d) in enumerate(spec.get("cathero", [])):
        b[5004 + 3 * k], b[5005 + 3 * k], b[5006 + 3 * k] = x, y, d
    for g, v in spec.get("globals", {}).items():
        g, v = int(g), v & 0xFFFFFFFF
        low, high = v & 0xFFFF, v >> 16
        if g <= 1024:
            b[5013 + g], b[6513 + g] = low, high
        else:
            b[7538 + 2 * (g - 1025)], b[7538 + 2 * (g - 1025) + 1] = low, high
    vs = spec.get("vstate")
    if vs:
        b[6038] = vs.get("active", 0)
        b[6038 + 5] = vs.get("npc", 0)
        b[6038 + 6] = vs.get("flags", 0)
        b[6038 + 7] = vs.get("old_speed", 0)
        b[6038 + 8] = vs.get("speed", 0)
        b[6038 + 9] = vs.get("bits", 0)
        for w, v in enumerate(vs.get("words", [])):
            b[6038 + 11 + w] = v
    if spec.get("picpal"):
        b[6060] = 4444
        for s, words in spec["picpal"].items():
            for k, v in enumerate(words):
                b[6061 + 6 * int(s) + k] = v
    for slot, item, count in spec.get("inv16", []):
        if slot >= 100:
            b[13680 + 2 * (slot - 100)], b[13680 + 2 * (slot - 100) + 1] = item, count
    return b


def pack(words):
    return b"".join(struct.pack("<H", w & 0xFFFF) for w in words)


def main(spec_file, out):
    spec = json.load(open(spec_file))
    data = bytearray()
    for s in range(spec["slots"]):
        slot = spec.get("slot", {}).get(str(s), {})
        a, b = record_a(slot), record_b(slot)
        for rec, words in (("A", a), ("B", b)):
            for w, v in slot.get("raw", {}).get(rec, {}).items():
                words[int(w)] = v
        data += pack(a) + pack(b)
    open(out, "wb").write(bytes(data))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
