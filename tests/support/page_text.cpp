/*
 * Reads text out of a picture by comparing 8 x 8 cells of one ink colour with the shapes of a
 * font's glyphs. text_rows turns the font into a map from shape to character, then tries each
 * pixel row as the top of a line. joined_text flattens the rows it found by the blank rule of
 * single_blanks, so that text read and text expected can be compared as plain strings.
 */
#include "support/page_text.h"

#include <array>
#include <map>

namespace qeltest {

namespace {

using Cell = std::array<uint8_t, 8>;  // one byte a column, bit y row y

// The font must reach word 4 * c + 3, so c up to 255 needs all 1024 words.
Cell glyph(const std::vector<int32_t>& font, int c) {
    Cell cell{};
    for (int k = 0; k < 4; ++k) {
        const uint32_t word = static_cast<uint32_t>(font[4 * c + k]);
        cell[2 * k] = static_cast<uint8_t>(word);
        cell[2 * k + 1] = static_cast<uint8_t>(word >> 8);
    }
    return cell;
}

}  // namespace

std::vector<TextRow> text_rows(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                               int32_t x, uint8_t ink, const std::vector<int32_t>& font, bool outlined) {
    // Printable characters first, so that a glyph drawn twice in a font
    // reads as the character a text would use.
    std::map<Cell, char> chars;
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 0; c < 256; ++c) {
            const bool printable = c >= 32 && c < 127;
            if (printable != (pass == 0)) continue;
            const Cell g = glyph(font, c);
            // The first character with a shape keeps it. Glyphs without ink stay out, since an
            // empty cell is read as a blank before the map is asked.
            if (g != Cell{} && !chars.count(g)) chars[g] = static_cast<char>(c);
        }
    const int32_t shift = outlined ? 1 : 0;
    std::vector<TextRow> rows;
    for (int32_t y = 0; y + shift + 8 <= height; ++y) {
        std::string text;
        for (int32_t left = x + shift; left + 8 <= width; left += 8) {
            Cell cell{};
            for (int32_t cx = 0; cx < 8; ++cx)
                for (int32_t cy = 0; cy < 8; ++cy)
                    if (pixels[static_cast<size_t>(y + shift + cy) * width + left + cx] == ink)
                        cell[cx] |= static_cast<uint8_t>(1 << cy);
            if (cell == Cell{}) {
                text += ' ';
                continue;
            }
            const auto found = chars.find(cell);
            // What stood left of the unknown cell still counts as the row's text.
            if (found == chars.end()) break;
            text += found->second;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.empty()) continue;
        // Two rows less than a glyph apart overlap: the longer reading is the text.
        if (!rows.empty() && y < rows.back().y + 8) {
            // With a row kept at y 20, a reading at 23 competes with it and one at 28 starts a new
            // row. On equal length the earlier one stays.
            if (text.size() > rows.back().text.size()) rows.back() = {y, text};
            continue;
        }
        rows.push_back({y, text});
    }
    return rows;
}

std::string single_blanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n';
        // Newlines enter out as spaces, so testing its last character for a space is enough.
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string joined_text(const std::vector<TextRow>& rows) {
    std::string all;
    for (const TextRow& row : rows) all += row.text + " ";
    return single_blanks(all);
}

}  // namespace qeltest
