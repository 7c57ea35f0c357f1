/*
 * Moves master palettes between memory, "palettes.bin" and the older ".mas" lump, and turns colour
 * strings into palette indexes. Loading prefers "palettes.bin"; the six-bit lump is used only when
 * that file cannot be opened, while a damaged header leads to the built-in table. Saving the
 * game's starting palette also refreshes the lump, by reading the stored palette back and reducing
 * it. Colour strings are matched against the shared MASTER, so it must be filled before
 * STRING_TO_COLOR can give a useful match.
 */
#include "gamedata/masterpal.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "gamedata/general.h"
#include "gamedata/opengame.h"
#include "graphics/colormatch.h"
#include "storage/filelayer.h"
#include "storage/records.h"

// Starts with every colour black until a loader fills it.
MasterPal MASTER{};

namespace {

// The built-in default palette as 0xRRGGBB, a row of 16 a line. The first
// column is the grey ramp; rows 0, 2, 5, 13 and 15 are fixed by the game
// format, the others are hues chosen so that the default UI colours and box
// styles (uicolors.cpp) sit exactly on their guess colours.
constexpr uint32_t kDefaultPalette[256] = {
    0x000000, 0x232222, 0x312f2b, 0x3f3b34, 0x4c483c, 0x5d5747, 0x716a54, 0x857c61,  // 0
    0x9a8f6d, 0xafa277, 0xc4b581, 0xd8c68b, 0xead694, 0xfdbc3b, 0xfc9d47, 0xfa7d53,
    0x0f110f, 0x001414, 0x002828, 0x003d3d, 0x005151, 0x006666, 0x007a7a, 0x008e8e,  // 16
    0x00a3a3, 0x00b7b7, 0x00cccc, 0x00e0e0, 0x40f0f0, 0x80ffff, 0xb4ffff, 0xe8ffff,
    0x1f221e, 0x0c0e1c, 0x1c203e, 0x2a305e, 0x39407d, 0x495198, 0x5962b1, 0x6975c4,  // 32
    0x8084d0, 0x9793dd, 0xaea2ea, 0xc1b8f1, 0xd3cef7, 0xe2dffc, 0xecebff, 0xf6f6ff,
    0x2f342e, 0x12051c, 0x280f39, 0x3f1956, 0x552272, 0x6c2c8f, 0x8236ac, 0x9245ba,  // 48
    0xa154c8, 0xb063d6, 0xc072e3, 0xd081f1, 0xdf90ff, 0xe7aeff, 0xf0ccff, 0xf8eaff,
    0x3f4644, 0x070f2c, 0x0e2059, 0x153289, 0x194aa2, 0x1d61ba, 0x2179d3, 0x3787d8,  // 64
    0x4d94dd, 0x63a2e2, 0x79b0e7, 0x90bdeb, 0xa6cbf0, 0xbcd9f5, 0xd2e6fa, 0xe8f4ff,
    0x4f595a, 0x170000, 0x340000, 0x500000, 0x6b0000, 0x870000, 0xa30000, 0xbf0000,  // 80
    0xdc2d2d, 0xfa5f5f, 0xff7f7f, 0xff9d9d, 0xffb9b9, 0xffd0d0, 0xffe1e1, 0xfff1f1,
    0x646a70, 0x161000, 0x2d2200, 0x463400, 0x5e4600, 0x765800, 0x8e6b00, 0xa67d00,  // 96
    0xbf8f00, 0xd7a100, 0xe4b510, 0xf2c920, 0xffdd30, 0xffec49, 0xfffc62, 0xfffeb8,
    0x787e88, 0x170717, 0x2f0f2f, 0x471747, 0x5f1f5f, 0x722972, 0x863386, 0x993c99,  // 112
    0xad46ad, 0xc050c0, 0xca69ca, 0xd582d5, 0xe09be0, 0xeab4ea, 0xf4cdf4, 0xffe6ff,
    0x8c8d9c, 0x1c0c0a, 0x3a1a15, 0x582721, 0x76352c, 0x82453c, 0x8f554b, 0x9b655b,  // 128
    0xa8756b, 0xb4857a, 0xc1948a, 0xcda499, 0xdab4a9, 0xe6c4b9, 0xf3d4c8, 0xffe4d8,
    0xa19cb0, 0x201808, 0x302510, 0x413218, 0x513e20, 0x614b28, 0x715830, 0x826538,  // 144
    0x927240, 0xa27f48, 0xb28b50, 0xc39858, 0xd3a560, 0xddbc6e, 0xe7d37b, 0xf1ea89,
    0xbaabc1, 0x0c1804, 0x1d2b10, 0x2d3d1b, 0x3e5026, 0x4e6332, 0x5f753e, 0x708849,  // 160
    0x809b54, 0x91ad60, 0xa1c06c, 0xb2d377, 0xc2e582, 0xd3f88e, 0xe2fcb3, 0xf0ffd8,
    0xc8bccc, 0x0a140b, 0x18281a, 0x263d28, 0x335137, 0x416645, 0x4f7a54, 0x608864,  // 176
    0x709574, 0x81a385, 0x91b095, 0xa2bea5, 0xb2cbb5, 0xc3d9c6, 0xd3e6d6, 0xe4f4e6,
    0xd6cad8, 0x140c0c, 0x302221, 0x4d3836, 0x604944, 0x735a52, 0x856b61, 0x987c6f,  // 192
    0xab8e7d, 0xbe9f8b, 0xd0b09a, 0xe3c1a8, 0xf6d2b6, 0xf9ddc8, 0xfce9da, 0xfff4ec,
    0xe6e0e8, 0x0b230b, 0x0e300e, 0x123d12, 0x154c15, 0x196119, 0x1e771e, 0x228b22,  // 208
    0x379f37, 0x3cb23a, 0x44c53d, 0x65d95d, 0x6beb61, 0x98fa90, 0xccffca, 0xe5ffe9,
    0xf2eff4, 0x1c0e00, 0x351f03, 0x4f2f06, 0x684009, 0x81510d, 0x9a6210, 0xb47213,  // 224
    0xcd8316, 0xd4912f, 0xdba049, 0xe2ae62, 0xeabd7c, 0xf1cb95, 0xf8daaf, 0xffe8c8,
    0xffffff, 0x000000, 0x001d48, 0x002c6f, 0x003b95, 0x004bbc, 0x005ae2, 0x076dff,  // 240
    0x258bff, 0x43a9ff, 0x61c7ff, 0x85d6ff, 0xa8e2ff, 0xc5ebff, 0xdaf2ff, 0xeef9ff,
};

// The lump holds 256 colours of three components, one word each, so 768 words of two bytes make
// the 1536 bytes saved.
constexpr int32_t kMasWords = 768;
constexpr int32_t kMasBytes = 1536;

std::string palettes_bin() {
    return workingdir_file("palettes.bin");
}

std::string mas_lump() {
    return GAME + ".mas";
}

// The two header words of an open "palettes.bin".
struct PalettesHeader {
    int32_t headerlen;
    int32_t reclen;
    // These are lower bounds, not exact sizes: a file with a longer header or longer records is
    // still read, since record_position uses the stored lengths.
    bool usable() const { return headerlen >= PALETTES_BIN_HEADER && reclen >= PALETTE_BYTES; }
    std::string describe() const {
        return "header length " + std::to_string(headerlen) + ", record length " +
               std::to_string(reclen);
    }
};

PalettesHeader read_header(int32_t fh) {
    return {READSHORT(fh, 1), READSHORT(fh, 3)};
}

// Gives a file position counted from 1. With a header of 4 and records of 768 bytes, palette 2
// starts at 1 + 4 + 1536 = 1541. The product is taken in 64 bits so that a large palnum does not
// overflow.
int64_t record_position(const PalettesHeader& h, int32_t palnum) {
    return 1 + (int64_t)h.headerlen + (int64_t)palnum * h.reclen;
}

// The leading integer of text from at (blanks and a sign allowed before the
// digits; 0 without digits), wrapping: only its low bits are wanted.
uint32_t leading_integer_low_bits(const std::string& text, size_t at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) at++;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    // Unsigned arithmetic wraps without undefined behaviour, and wrapping at 32 bits leaves the
    // low 8 bits right however many digits follow. So "300" ends as 44 once cut to a byte, and
    // "-1" as 255.
    uint32_t v = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; at++)
        v = v * 10u + (uint32_t)(text[at] - '0');
    return negative ? 0u - v : v;
}

}  // namespace

// ---- Loading and saving -------------------------------------------------------------

void LOADPALETTE(MasterPal& pal, int32_t palnum) {
    // A negative number would place the read ahead of the first record, so it is replaced before
    // any position is worked out.
    if (palnum < 0) {
        DEBUG("loadpalette: invalid palnum " + std::to_string(palnum));
        palnum = 0;
    }
    int32_t fh = 0;
    if (OPENFILE(palettes_bin(), FOR_BINARY | ACCESS_READ, fh) == 0) {
        const PalettesHeader h = read_header(fh);
        if (!h.usable()) {
            file_close(fh);
            DEBUGERROR("palettes.bin is damaged (" + h.describe() +
                       "): using the default master palette");
            LOAD_DEFAULT_MASTER_PALETTE(pal);
            return;
        }
        // Zeroed first, so whatever the file does not supply stays black.
        uint8_t buf[PALETTE_BYTES] = {};
        file_get(fh, record_position(h, palnum), buf, sizeof buf);
        file_close(fh);
        for (int i = 0; i < 256; i++) {
            // Clearing the whole colour first zeroes the alpha byte, which the three component
            // writes do not touch.
            pal[i].col = 0;
            pal[i].r = buf[3 * i];
            pal[i].g = buf[3 * i + 1];
            pal[i].b = buf[3 * i + 2];
        }
        return;
    }
    // Reached only when "palettes.bin" could not be opened. The lump holds a single palette, so
    // palnum plays no part from here on.
    std::vector<int32_t> words(kMasWords, 0);
    XBLOAD(mas_lump(), words, "master palette missing from " + SOURCERPG);
    CONVERTPALETTE(words, pal);
}

bool SAVEPALETTE(const MasterPal& pal, int32_t palnum) {
    if (palnum < 0) {
        showerror("Could not save master palette " + std::to_string(palnum) +
                  ": there is no such palette");
        return false;
    }
    int32_t fh = 0;
    if (OPENFILE(palettes_bin(), FOR_BINARY | ACCESS_READ_WRITE, fh) != 0) {
        showerror("Could not save master palette " + std::to_string(palnum) + ": " +
                  palettes_bin() + " cannot be written");
        return false;
    }
    PalettesHeader h{PALETTES_BIN_HEADER, PALETTE_BYTES};
    // A file too short for its two header words gets a fresh header at positions 1 and 3.
    // Otherwise the stored lengths are kept, so palettes already in the file stay where their
    // header says they are.
    if (file_lof(fh) < 4) {
        WRITESHORT(fh, 1, (int32_t)h.headerlen);
        WRITESHORT(fh, 3, (int32_t)h.reclen);
    } else {
        h = read_header(fh);
    }
    // A record shorter than a palette would be written over the next one.
    if (!h.usable()) {
        file_close(fh);
        showerror("Could not save master palette " + std::to_string(palnum) +
                  ": palettes.bin is damaged (" + h.describe() + ")");
        return false;
    }
    // The usable() check guarantees at least 768 bytes here, so the highest index written below,
    // 767, fits. Bytes beyond that go out as zero, and the whole record is written at once.
    std::vector<uint8_t> record((size_t)h.reclen, 0);
    for (int i = 0; i < 256; i++) {
        record[3 * i] = pal[i].r;
        record[3 * i + 1] = pal[i].g;
        record[3 * i + 2] = pal[i].b;
    }
    const bool written = file_put(fh, record_position(h, palnum), record.data(), record.size());
    file_close(fh);
    if (!written) showerror("Could not save master palette " + std::to_string(palnum));
    // Must follow file_close, because UNCONVERTPALETTE opens the file again and reads the palette
    // from there rather than from pal.
    if (palnum == GEN[genMasterPalette]) UNCONVERTPALETTE();
    return written;
}

void CONVERTPALETTE(std::span<const int32_t> oldwords, MasterPal& pal) {
    auto component = [&](size_t i) -> uint8_t {
        // The mask keeps each component within 0..63, even for a negative or oversized word.
        const int32_t v = i < oldwords.size() ? (oldwords[i] & 63) : 0;
        // Maps six bits onto eight with both ends kept: 0 stays 0, 1 becomes 7 and 63 becomes 255.
        // Shifting right by 2, as UNCONVERTPALETTE does, gives the six-bit value back.
        return (uint8_t)(v == 0 ? 0 : 4 * v + 3);
    };
    for (size_t i = 0; i < 256; i++) {
        pal[i].col = 0;
        pal[i].r = component(3 * i);
        pal[i].g = component(3 * i + 1);
        pal[i].b = component(3 * i + 2);
    }
}

// Takes its colours through LOADPALETTE, so it reflects what is stored and not an unsaved palette
// in memory. The two low bits of each component are lost: 200 is saved as 50 and would load from
// the lump as 203.
void UNCONVERTPALETTE() {
    MasterPal pal;
    LOADPALETTE(pal, GEN[genMasterPalette]);
    std::vector<int32_t> words(kMasWords);
    for (int i = 0; i < 256; i++) {
        words[3 * i] = pal[i].r >> 2;
        words[3 * i + 1] = pal[i].g >> 2;
        words[3 * i + 2] = pal[i].b >> 2;
    }
    XBSAVE(mas_lump(), words, kMasBytes);
}

void LOAD_DEFAULT_MASTER_PALETTE(MasterPal& pal) {
    // Assigning the whole colour also sets alpha to 0, since the table's entries leave the top
    // byte clear.
    for (int i = 0; i < 256; i++) pal[i].col = kDefaultPalette[i];
}

// ---- Developer aids -----------------------------------------------------------------------

void DUMP_INTEGER_ARRAY_AS_HEX(const std::string& declaration, std::span<const int32_t> values,
                               int32_t lastindex, int32_t digits) {
    // An empty span makes this -1, so the loop is skipped and only the opening and closing text is
    // logged.
    lastindex = std::min<int64_t>(lastindex, (int64_t)values.size() - 1);
    digits = std::clamp(digits, 1, 8);
    std::string line = declaration + " = {";
    for (int32_t i = 0; i <= lastindex; i++) {
        // Room for "0x", the eight digits an unsigned value can need, and the terminating zero.
        // The digit count is a minimum: a negative value prints all eight even when fewer were
        // asked for.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%0*X", digits, (unsigned)values[i]);
        line += hex;
        if (i != lastindex) line += ",";
        // Checked after a value is added, so a line may run a little past 88 characters but a
        // value is never split.
        if (line.size() > 88) {
            DEBUGINFO(line);
            line = "        ";
        }
    }
    DEBUGINFO(line + "};");
}

void DUMP_MASTER_PALETTE_AS_HEX(const MasterPal& pal) {
    int32_t codes[256];
    for (int i = 0; i < 256; i++) codes[i] = pal[i].r << 16 | pal[i].g << 8 | pal[i].b;
    DUMP_INTEGER_ARRAY_AS_HEX("int32_t colorcodes[256]", codes, 255, 6);
}

// ---- Colour strings --------------------------------------------------------------------

std::string RGB_TO_STRING(RGBcolor col) {
    return "rgb(" + std::to_string(col.r) + "," + std::to_string(col.g) + "," +
           std::to_string(col.b) + ")";
}

bool STRING_TO_RGB(const std::string& text, RGBcolor& col) {
    if (!STARTS_WITH(LCASE_ASCII(text.substr(0, 4)), "rgb(")) return false;
    // Components are stored as they are read, so a text failing at a later comma has already
    // changed the earlier ones. "rgb(300, -1,7)" gives 44, 255 and 7.
    uint8_t* components[3] = {&col.r, &col.g, &col.b};
    size_t at = 4;
    for (int i = 0; i < 3; i++) {
        *components[i] = (uint8_t)leading_integer_low_bits(text, at);
        // Leaves at on the start of the third number, so the search for ")" below begins there and
        // an earlier bracket does not count.
        if (i == 2) break;
        const size_t comma = text.find(',', at);
        if (comma == std::string::npos) return false;
        at = comma + 1;
    }
    return text.find(')', at) != std::string::npos;
}

// Parses into a local colour, so components set by a failed "rgb(" text are dropped. Such a text
// then goes on to the integer test and ends at the default.
int32_t STRING_TO_COLOR(const std::string& text, int32_t default_col) {
    RGBcolor col{};
    if (STRING_TO_RGB(text, col)) return NEARCOLOR(MASTER, col.r, col.g, col.b, 1);
    int32_t n = 0;
    if (PARSE_INT(text, &n) && n >= 0 && n <= 255) return n;
    DEBUGINFO("invalid color string " + text);
    return default_col;
}
