#!/usr/bin/env python3
"""The plain-text lines of the golden text test card, from the glyph drawings
in src/graphics/data/glyphs.txt and the text rules alone, without the engine.

A plain font draws each character's 8x8 glyph with its top-left corner at the
pen, the pen starts at the text's position and moves 8 pixels a character;
ink pixels take the text colour and, with background colour 0, nothing else
is drawn. A raw byte 15 to 18 in a text is never drawn, and the byte after it
is passed over too. The file-browser font is the default font with the glyphs
of the "@browser" section in place of its own.

The card (320x200, filled with colour 0 first) shows every character 1 to
255, 40 to a row, rows 9 pixels apart: the default font in colour 1 from y 0,
the browser font in colour 8 from y 64; and "Plain text 0123" in colour 5 at
(0, 128), which shows as 13 because the card ends by replacing colour 5 with
13. Nothing else is drawn on rows 0 to 126, nor on x 0 to 119 of rows 128 to
135.

    make_text_card.py GLYPHS_TXT OUT_PGM

writes a 320x200 binary PGM of colour indices, 255 where the card holds
something these lines do not decide.
"""
import sys

W, H = 320, 200
UNKNOWN = 255


def read_glyphs(path):
    sections, current, code, rows = {}, None, None, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if code is None and (not line or line.startswith("#")):
                continue
            if line.startswith("@"):
                current = sections.setdefault(line[1:], {})
            elif code is None:
                code = int(line.split()[0])
            else:
                rows.append(line)
                if len(rows) == 8:
                    current[code] = rows
                    code, rows = None, []
    return sections


def laid_out(text):
    """The characters that reach the line: raw marker bytes and the byte after each go."""
    out, i = [], 0
    while i < len(text):
        if 15 <= text[i] <= 18:
            i += 2
            continue
        out.append(text[i])
        i += 1
    return out


def print_plain(card, font, text, x, y, colour):
    for n, c in enumerate(laid_out(text)):
        rows = font.get(c)
        if rows is None:
            continue
        for gy in range(8):
            for gx in range(8):
                if rows[gy][gx] == "#":
                    card[y + gy][x + 8 * n + gx] = colour


def main():
    sections = read_glyphs(sys.argv[1])
    default = sections["default"]
    browser = dict(default)
    browser.update(sections["browser"])
    card = [[UNKNOWN] * W for _ in range(H)]
    for y in range(0, 127):
        card[y] = [0] * W
    for y in range(128, 136):
        card[y][0:120] = [0] * 120
    for font, colour, top in ((default, 1, 0), (browser, 8, 64)):
        for row in range(7):
            text = bytes(c for c in range(row * 40 + 1, row * 40 + 41) if c < 256)
            print_plain(card, font, text, 0, top + row * 9, colour)
    print_plain(card, default, b"Plain text 0123", 0, 128, 13)
    with open(sys.argv[2], "wb") as f:
        f.write(b"P5\n%d %d\n255\n" % (W, H))
        for row in card:
            f.write(bytes(row))


if __name__ == "__main__":
    main()
