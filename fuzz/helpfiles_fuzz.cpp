// Help pages and a game's font from any bytes. A help page reads as its
// lines, each without its line feed and a carriage return at its end, and
// followed by one LF; saving it writes the text without trailing blanks,
// CRs and LFs and then one LF. The ".fnt" lump becomes the three font slots:
// every character 8 pixels wide and lines 10 apart, the plain glyphs the
// lump's bits, the edged font's outline exactly the pixels beside an ink
// pixel. The first byte says which; the rest is the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/folders.h"
#include "fuzz/fuzz_scratch.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "storage/records.h"
#include "ui/helpviewer.h"

namespace {


// The page's text by the rule of its lines.
std::string as_lines(const std::string& file) {
    std::string text;
    size_t start = 0;
    while (start < file.size()) {
        size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        std::string line = file.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line + "\n";
        start = end + 1;
    }
    return text;
}

void help_page(const uint8_t* data, size_t size) {
    DOCUMENTS_DIR = fuzzscratch::fresh_folder("docs");
    fuzzscratch::fresh_folder("docs/qelhelp");
    fuzzscratch::write_input("docs/qelhelp/fuzz.txt", data, size);
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::string text = LOAD_HELP_FILE("fuzz");
    if (text != as_lines(file)) __builtin_trap();
    SAVE_HELP_FILE("fuzz", text);
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\r' || trimmed.back() == '\n'))
        trimmed.pop_back();
    const std::string saved = fuzzscratch::read_file(DOCUMENTS_DIR + "/qelhelp/fuzz.txt");
    if (saved != trimmed + "\n") __builtin_trap();
    if (LOAD_HELP_FILE("fuzz") != as_lines(saved)) __builtin_trap();
}

bool ink(const std::vector<int32_t>& words, int c, int x, int y) {
    const uint32_t word = static_cast<uint32_t>(words[4 * c + x / 2]);
    return (word >> (8 * (x % 2) + y) & 1) != 0;
}

void font(const uint8_t* data, size_t size) {
    // What XBLOAD refuses ends the program: not this reader's work here.
    if (size < 7 || data[0] != 0xFD || (data[6] & 0x80)) return;
    const std::string path = fuzzscratch::write_input("fuzz.fnt", data, size);
    std::vector<int32_t> words(FONT_DATA_WORDS, 0);
    XBLOAD(path, words, "font missing");
    SETFONT(words.data());
    const FONT* plain = FONTS[0];
    const FONT* edged = FONTS[1];
    if (!plain || !edged || !FONTS[2] || plain->H != 10 || edged->H != 10) __builtin_trap();
    const Frame* glyphs = plain->LAYERS[1]->SPR;
    const FONTLAYER* outline = edged->LAYERS[0];
    for (int c = 0; c < 256; ++c) {
        if (plain->W[c] != 8 || edged->W[c] != 8) __builtin_trap();
        const FONTCHAR& g = plain->LAYERS[1]->CHDATA[c];
        const FONTCHAR& o = outline->CHDATA[c];
        if (g.W != 8 || g.H != 8 || o.W != 10 || o.H != 10) __builtin_trap();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if ((glyphs->image[g.OFFSET + y * 8 + x] != 0) != ink(words, c, x, y)) __builtin_trap();
        // Outline pixel (x, y) covers glyph pixel (x - 1, y - 1).
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                bool next_to_ink = false;
                for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int gx = x - 1 + dx, gy = y - 1 + dy;
                    next_to_ink = next_to_ink || (gx >= 0 && gx < 8 && gy >= 0 && gy < 8 && ink(words, c, gx, gy));
                }
                const uint8_t px = outline->SPR->image[o.OFFSET + y * 10 + x];
                if (px != (next_to_ink ? edged->OUTLINE_COL : 0)) __builtin_trap();
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzscratch::folder();
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    error_hooks.notification = [](const std::string&, bool) { return 0; };
    if (data[0] & 1)
        font(data + 1, size - 1);
    else
        help_page(data + 1, size - 1);
    return 0;
}
