#!/usr/bin/env python3
"""Turns the glyph drawings of glyphs.txt into glyphs.inc, the font words the
engine carries: 1024 16-bit words per font, word 4c+k holding column 2k of
glyph c in its low byte and column 2k+1 in its high byte, bit y of a column
being row y. Word 0 is the font type (1: Latin-1).

    make_glyphs.py [glyphs.txt [glyphs.inc]]
"""
import os
import sys


def read_sections(path):
    sections, current, code, rows = {}, None, None, []
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#") and code is None:
                continue
            if line.startswith("@"):
                current = sections.setdefault(line[1:], {})
                continue
            if code is None:
                code = int(line.split()[0])
                if not 0 <= code <= 255 or code in current:
                    sys.exit(f"{path}:{lineno}: bad or repeated code {code}")
                continue
            if len(line) != 8 or set(line) - set(".#"):
                sys.exit(f"{path}:{lineno}: a row is 8 of '.' and '#'")
            rows.append(line)
            if len(rows) == 8:
                current[code] = rows
                code, rows = None, []
    if code is not None:
        sys.exit(f"{path}: glyph {code} is cut short")
    return sections


def glyph_words(rows):
    cols = [sum(1 << y for y in range(8) if rows[y][x] == "#") for x in range(8)]
    return [cols[2 * k] | cols[2 * k + 1] << 8 for k in range(4)]


def font_words(glyphs):
    words = [0] * 1024
    for code, rows in glyphs.items():
        words[4 * code:4 * code + 4] = glyph_words(rows)
    words[0] = 1
    return words


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "glyphs.txt")
    dst = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "glyphs.inc")
    sections = read_sections(src)
    default = font_words(sections["default"])
    out = ["// Made by make_glyphs.py from glyphs.txt; edit the drawings there, not this file.",
           "static constexpr uint16_t DEFAULT_FONT_WORDS[1024] = {"]
    for i in range(0, 1024, 8):
        out.append("    " + " ".join(f"0x{w:04X}," for w in default[i:i + 8]))
    out.append("};")
    out.append("// Glyphs in which the file-browser font differs: code, then its four words.")
    browser = sections["browser"]
    out.append(f"static constexpr uint16_t BROWSER_FONT_GLYPHS[{len(browser)}][5] = {{")
    for code in sorted(browser):
        words = glyph_words(browser[code])
        out.append(f"    {{{code}, " + ", ".join(f"0x{w:04X}" for w in words) + "},")
    out.append("};")
    with open(dst, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
