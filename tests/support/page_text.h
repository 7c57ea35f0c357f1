// Text read back from an 8-bit picture through a font's own glyphs, so that
// a test judges what a screen says by its pixels alone. The font is the
// ".fnt" data (1024 words, glyph c in words 4c..4c+3: word 4c+k holds column
// 2k in its low byte and 2k+1 in its high byte, bit y of a column byte is
// row y); every character is 8 pixels wide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

struct TextRow {
    int32_t y = 0;     // where the pen stood
    std::string text;  // trailing blanks dropped
};

// Every row of text whose pen stands at x (outlined text, font 1, puts its
// ink one pixel right of and below the pen): a row counts when each of its
// 8 x 8 cells, from x up to the right edge or the first cell holding other
// ink, is exactly one glyph in the ink colour (a cell without ink is a
// blank) and it is not all blank; of two rows less than 8 pixels apart the
// longer reading stays. Rows come top down.
std::vector<TextRow> text_rows(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                               int32_t x, uint8_t ink, const std::vector<int32_t>& font, bool outlined);

// The rows' texts joined by single blanks, every run of blanks made one:
// wrapped lines read as the text they came from.
std::string joined_text(const std::vector<TextRow>& rows);
// The same blank rule for an expected text ("\n" counts as a blank).
std::string single_blanks(const std::string& text);

}  // namespace qeltest
