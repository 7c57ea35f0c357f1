#!/usr/bin/env python3
"""Writes the engine's template game "qelmarin.new": a lump archive that the
upgrader takes vehicle data from when a game has none.

  make_template_game.py OUT

Lumps:
  qelmarin.veh   vehicle records of 40 little-endian 16-bit words each:
                 words 0-7 the name (byte 0 its length, at most 15, bytes
                 1-15 the characters), 8 speed, 9 flag bits, 10 unused,
                 11 random battles, 12 use button, 13 menu button, 14 riding
                 tag, 15 on mount, 16 on dismount, 17 override walls,
                 18 blocked by, 19 mount from, 20 dismount to, 21 elevation,
                 22-39 unused.
Each archive entry is the lump name, a 0 byte, the size as two
little-endian 16-bit halves with the high half first, then the data.
"""
import struct
import sys

# One plain vehicle: speed 4, the use button dismounts, the menu button
# opens the main menu, battles and walls as on foot.
VEHICLES = [
    dict(name="Vehicle", speed=4, flags=0, random_battles=0, use_button=0, menu_button=-1,
         riding_tag=0, on_mount=0, on_dismount=0, override_walls=0, blocked_by=0,
         mount_from=0, dismount_to=0, elevation=0),
]

FIELDS = ["speed", "flags", None, "random_battles", "use_button", "menu_button", "riding_tag",
          "on_mount", "on_dismount", "override_walls", "blocked_by", "mount_from",
          "dismount_to", "elevation"]


def vehicle_record(v):
    name = v["name"].encode("cp1252")[:15]
    head = bytes([len(name)]) + name + bytes(15 - len(name))
    words = [0 if f is None else v[f] for f in FIELDS]
    rec = head + struct.pack("<%dh" % len(words), *words)
    return rec + bytes(80 - len(rec))


def lump(name, data):
    return name.encode("ascii") + b"\0" + struct.pack("<HH", len(data) >> 16, len(data) & 0xFFFF) + data


def main():
    veh = b"".join(vehicle_record(v) for v in VEHICLES)
    with open(sys.argv[1], "wb") as out:
        out.write(lump("qelmarin.veh", veh))


if __name__ == "__main__":
    main()
