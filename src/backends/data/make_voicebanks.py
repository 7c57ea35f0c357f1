#!/usr/bin/env python3
"""Turns the voice rows of voicebanks.txt into voicebanks.inc, the two banks
the BAM converter matches instruments against: GM_VOICE (128 rows of 11
bytes, by General MIDI program), IBANK_VOICE (128 rows of 11 bytes) and
IBANK_MAP (the program for each IBANK_VOICE row).

    make_voicebanks.py [voicebanks.txt [voicebanks.inc]]
"""
import os
import sys


def read_banks(path):
    banks, current = {}, None
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("@"):
                current = banks.setdefault(line[1:], {})
                continue
            if current is None:
                sys.exit(f"{path}:{lineno}: a row before the first @bank line")
            words = line.split()
            row = int(words[0])
            voice = [int(w, 16) for w in words[1:12]]
            program = None
            if len(words) > 12 and words[12] == "->":
                program = int(words[13])
            if not 0 <= row <= 127 or row in current or len(voice) != 11 or \
                    any(not 0 <= b <= 255 for b in voice) or \
                    (program is not None and not 0 <= program <= 127):
                sys.exit(f"{path}:{lineno}: bad or repeated row")
            current[row] = (voice, program)
    for name in ("gm", "ibank"):
        if sorted(banks.get(name, {})) != list(range(128)):
            sys.exit(f"{path}: bank {name} must have rows 0..127")
    if any(p is None for _, p in banks["ibank"].values()):
        sys.exit(f"{path}: every ibank row needs its '-> program'")
    return banks


def voice_rows(bank):
    return ["    {" + ", ".join("0x%02X" % b for b in bank[r][0]) + "},"
            for r in range(128)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "voicebanks.txt")
    dst = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "voicebanks.inc")
    banks = read_banks(src)
    lines = ["// Made by make_voicebanks.py from voicebanks.txt; edit the rows there, not this file.",
             "static constexpr uint8_t GM_VOICE[128][11] = {"]
    lines += voice_rows(banks["gm"])
    lines += ["};", "static constexpr uint8_t IBANK_VOICE[128][11] = {"]
    lines += voice_rows(banks["ibank"])
    lines += ["};", "static constexpr uint8_t IBANK_MAP[128] = {"]
    programs = [banks["ibank"][r][1] for r in range(128)]
    for i in range(0, 128, 16):
        lines.append("    " + ", ".join(str(p) for p in programs[i:i + 16]) + ",")
    lines.append("};")
    with open(dst, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
