/*
 * Checks how bitmap fonts are built, looked up and refused. Font data goes in as one-bit glyph
 * words or as image files, and the tests read the result back from a layer's CHDATA and SPR
 * pixels, mostly through glyph_ink. LAYERS[1] holds the glyphs themselves and LAYERS[0] an outline
 * or shadow, if the font has one. Tests that call SETFONT fill the global FONTS slots and declare
 * a SlotsGuard first; tests that load images replace the global font_hooks and declare a
 * ScopedHooks first.
 */
#include "graphics/fonts.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics_testing.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/scoped_hooks.h"

using gfxtest::Reports;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The non-zero pixels of one glyph of a layer, in the glyph's own coordinates.
Pixels glyph_ink(const FONTLAYER* layer, int c) {
    // A glyph's rows lie back to back from OFFSET, W pixels each, so W is also the row step. OFFX
    // and OFFY play no part here, and a glyph of size 0 gives an empty set.
    const FONTCHAR& g = layer->CHDATA[c];
    Pixels out;
    for (int y = 0; y < g.H; y++)
        for (int x = 0; x < g.W; x++)
            if (layer->SPR->image[g.OFFSET + y * g.W + x]) out.insert({x, y});
    return out;
}

// Four words per glyph, so glyph c starts at word 4 * c. Word 0 also carries the font type, see
// GET_FONT_TYPE below.
std::vector<int32_t> blank_font_data() { return std::vector<int32_t>(FONT_DATA_WORDS, 0); }

// Frees the slots when a test ends, so each test starts from empty slots.
struct SlotsGuard {
    ~SlotsGuard() {
        // The loop variable is a reference because FONT_UNLOAD sets the pointer it is given to
        // null; with a copy the slots would keep pointers to freed fonts.
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
    }
};

TEST(Fonts, OneBitDataBecomesGlyphPixelsColumnByColumn) {
    struct Case {
        int word;
        int32_t value;
        int glyph;
        Pixels want;
    };
    // Word k of a glyph holds column 2k in its low byte and column 2k + 1 in its high byte, with
    // bit n for row n. Word 260 is 4 * 65 + 0, and 0x0201 has bit 0 in the low byte, pixel (0, 0),
    // and bit 1 in the high byte, pixel (1, 1). Word 263 is k = 3, so 0x8000 is column 7, row 7.
    const Case cases[] = {
        {260, 0x0201, 65, {{0, 0}, {1, 1}}},
        {263, 0x8000, 65, {{7, 7}}},
        {4 * 33 + 1, 0x00FF, 33, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}}},
        {4 * 255 + 2, 0x1000, 255, {{5, 4}}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> data = blank_font_data();
        data[c.word] = c.value;
        FONT* font = FONT_LOADOLD1BIT(data.data());
        EXPECT_EQ(glyph_ink(font->LAYERS[1], c.glyph), c.want) << "word " << c.word;
        // The line height is 10 although the glyph cells are 8 x 8. Blank glyphs such as 32 keep
        // the full width of 8.
        EXPECT_EQ(font->H, 10);
        EXPECT_EQ(font->W[c.glyph], 8);
        EXPECT_EQ(font->W[32], 8);
        EXPECT_EQ(font->LAYERS[0], nullptr);
        FONT_UNLOAD(&font);
        EXPECT_EQ(font, nullptr);
    }
}

TEST(Fonts, EdgedAndShadowedGlyphsOfOneInkPixel) {
    SlotsGuard guard;
    std::vector<int32_t> data = blank_font_data();
    data[260] = 0x0001;  // glyph 65: one ink pixel at (0, 0)
    // One call fills slots 0, 1 and 2 with the plain, edged and shadowed forms of the same data.
    SETFONT(data.data());
    FONT* plain = GET_FONT(0);
    FONT* edged = GET_FONT(1);
    FONT* shadowed = GET_FONT(2);
    ASSERT_TRUE(plain && edged && shadowed);

    // The outline needs one pixel more on each side: 8 + 2 = 10 each way, drawn from (-1, -1).
    const FONTCHAR& o = edged->LAYERS[0]->CHDATA[65];
    EXPECT_EQ(o.W, 10);
    EXPECT_EQ(o.H, 10);
    EXPECT_EQ(o.OFFX, -1);
    EXPECT_EQ(o.OFFY, -1);
    // In outline coordinates the ink pixel sits at (1, 1). Its four direct neighbours are set,
    // while the diagonals and the pixel itself stay empty.
    EXPECT_EQ(glyph_ink(edged->LAYERS[0], 65), (Pixels{{1, 0}, {0, 1}, {2, 1}, {1, 2}}));
    EXPECT_EQ(edged->LAYERS[0]->SPR->image[o.OFFSET + 1 * 10 + 0], 2) << "outline colour";
    EXPECT_EQ(edged->OUTLINE_COL, 2);
    EXPECT_EQ(edged->COLS, 2);
    EXPECT_EQ(edged->OFFSET.X, 1);
    EXPECT_EQ(edged->OFFSET.Y, 1);
    EXPECT_EQ(edged->H, 10);
    EXPECT_TRUE(glyph_ink(edged->LAYERS[0], 66).empty());
    // Every outline glyph takes 10 * 10 = 100 pixels, blank ones included, so glyph 66 starts at
    // 6600.
    EXPECT_EQ(edged->LAYERS[0]->CHDATA[66].OFFSET, 66 * 100) << "outline glyphs are packed";

    // The shadow is the glyph again, one right and two down, in the outline colour.
    const FONTCHAR& s = shadowed->LAYERS[0]->CHDATA[65];
    // The shadow's ink is still at (0, 0) in its own coordinates; the shift is kept in OFFX and
    // OFFY, not in the pixels.
    EXPECT_EQ(glyph_ink(shadowed->LAYERS[0], 65), (Pixels{{0, 0}}));
    EXPECT_EQ(s.OFFX, 1);
    EXPECT_EQ(s.OFFY, 2);
    EXPECT_EQ(shadowed->LAYERS[0]->SPR->image[s.OFFSET], 2);
    EXPECT_EQ(shadowed->OFFSET.X, 0);
    EXPECT_EQ(shadowed->W[65], 8);

    // One glyph layer serves all three fonts.
    EXPECT_EQ(edged->LAYERS[1], plain->LAYERS[1]);
    EXPECT_EQ(shadowed->LAYERS[1], plain->LAYERS[1]);
    // One reference for each font that uses the layer. A font made from another has to add its
    // own, or unloading one would free glyphs the others still draw.
    EXPECT_EQ(plain->LAYERS[1]->REFCOUNT, 3);
    // The shadow has its own pixels: the plain glyph stays colour 1.
    EXPECT_EQ(plain->LAYERS[1]->SPR->image[65 * 64], 1);
}

TEST(Fonts, SlotLookupAndFallback) {
    SlotsGuard guard;
    std::vector<int32_t> data = blank_font_data();
    SETFONT(data.data());
    struct Case {
        int32_t num;
        int slot;
        bool bad;
    };
    // After SETFONT only 0, 1 and 2 are valid. Any other number here gets the font of slot 0, and
    // a message only when show is true.
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 0, true}, {-1, 0, true}, {4, 0, true}};
    for (const Case& c : cases) {
        for (bool show : {false, true}) {
            // A new Reports for each call, so a message from an earlier call can't be taken for
            // this one.
            Reports reports;
            EXPECT_EQ(GET_FONT(c.num, show), FONTS[c.slot]) << c.num;
            const bool reported = reports.saw("invalid font num " + std::to_string(c.num));
            EXPECT_EQ(reported, show && c.bad) << c.num << " show " << show;
        }
    }
}

TEST(Fonts, TypeWordAndRefusals) {
    std::vector<int32_t> data = blank_font_data();
    {
        Reports reports;
        // An unknown type is reported and read as ASCII rather than refused.
        data[0] = 7;
        EXPECT_EQ(GET_FONT_TYPE(data.data()), FTYPEASCII);
        EXPECT_TRUE(reports.saw("Unknown font type ID 7"));
        EXPECT_EQ(reports.levels(errShowError), 1);
    }
    {
        Reports reports;
        data[0] = 1;
        EXPECT_EQ(GET_FONT_TYPE(data.data()), FTYPELATIN1);
        SET_FONT_TYPE(data.data(), 0);
        EXPECT_EQ(data[0], 0);
        SET_FONT_TYPE(data.data(), 2);
        // The refused type 2 leaves the word at the 0 stored just before.
        EXPECT_EQ(data[0], 0);
        EXPECT_TRUE(reports.saw("SET_FONT_TYPE: bad type 2"));
    }
    Reports reports;
    EXPECT_EQ(FONT_CREATE_EDGED(nullptr), nullptr);
    EXPECT_TRUE(reports.saw("FONT_CREATE_EDGED: NULL font"));
    // A zeroed FONT has no layers, so there is no glyph layer to make a shadow from.
    FONT blank{};
    EXPECT_EQ(FONT_CREATE_SHADOWED(&blank, 1, 2), nullptr);
    EXPECT_TRUE(reports.saw("FONT_CREATE_SHADOWED: blank font"));
    FONT_UNLOAD(nullptr);
    EXPECT_TRUE(reports.saw("FONT_UNLOAD: NULL font"));
    FONTLAYER_UNLOAD(nullptr);
    EXPECT_TRUE(reports.saw("FONTLAYER_UNLOAD: NULL ptr"));
}

TEST(Fonts, BuiltInFontsCoverTheirCharacters) {
    std::vector<int32_t> def = blank_font_data(), browser = blank_font_data();
    GETDEFAULTFONT(def.data());
    GETBROWSERFONT(browser.data());
    EXPECT_EQ(def[0], 1);
    // Tells whether a glyph has no ink. Word 0 is left out for glyph 0, as it holds the type and
    // not pixels.
    auto blank = [](const std::vector<int32_t>& f, int c) {
        for (int k = (c == 0 ? 1 : 0); k < 4; k++)
            if (f[4 * c + k]) return false;
        return true;
    };
    for (int c = 1; c < 256; c++) {
        const bool want_blank = (c >= 11 && c <= 23) || (c >= 28 && c <= 32) || c == 173;
        EXPECT_EQ(blank(def, c), want_blank) << "default glyph " << c;
        for (int k = 0; k < 4; k++) {
            // The browser font may differ from the default one only in these five glyphs; the
            // other words must be equal.
            const bool changed = c == 130 || c == 133 || c == 134 || c == 157 || c == 160;
            if (!changed) {
                EXPECT_EQ(def[4 * c + k], browser[4 * c + k]) << "browser glyph " << c;
            }
        }
    }
    for (int c : {130, 133, 134, 157}) {
        EXPECT_FALSE(blank(browser, c)) << c;
        EXPECT_NE(std::vector<int32_t>(def.begin() + 4 * c, def.begin() + 4 * c + 4),
                  std::vector<int32_t>(browser.begin() + 4 * c, browser.begin() + 4 * c + 4))
            << c;
    }
    // Glyph 160 is the one change that removes ink: the default font draws something there, the
    // browser font nothing. That is why it is not in the loop above.
    EXPECT_TRUE(blank(browser, 160));
    // Every word is a 16-bit value.
    for (int32_t w : def) EXPECT_EQ(w & ~0xFFFF, 0);
}

// Runs the generator again into a temporary directory and compares whole texts. After a change to
// glyphs.txt or make_glyphs.py the checked-in glyphs.inc has to be made anew, or this fails.
TEST(Fonts, CheckedInGlyphWordsAreWhatTheDrawingsMake) {
    const std::string data_dir = std::string(QEL_TEST_SOURCE_DIR) + "/../src/graphics/data";
    qeltest::TempDir tmp;
    const std::string out = tmp.file("glyphs.inc");
    ASSERT_EQ(qeltest::run_program({"/usr/bin/python3", data_dir + "/make_glyphs.py", data_dir + "/glyphs.txt", out},
                                   tmp.path().string()),
              0);
    EXPECT_EQ(qeltest::read_text(out), qeltest::read_text(data_dir + "/glyphs.inc"));
}

// Image files for the BMP fonts: "65.bmp" is a 3x5 image of colour 4, anything else is missing.
Frame* fake_image(const std::string& path) {
    if (path == "/data/font/65.bmp") {
        Frame* f = FRAME_NEW(3, 5, 1, true);
        for (int i = 0; i < 15; i++) f->image[i] = 4;
        return f;
    }
    if (path == "/data/cells.bmp") {  // 16x16 cells of 2x3 pixels; cell c holds c % 5
        Frame* f = FRAME_NEW(32, 48, 1, true);
        // Cell 17 is row 1, column 1 of the grid: for y = 3 and x = 2 this gives (1 * 16 + 1) % 5
        // = 2.
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 32; x++) f->image[y * 32 + x] = (uint8_t)(((y / 3) * 16 + x / 2) % 5);
        return f;
    }
    // 30 pixels don't divide into 16 columns, so this image must be refused.
    if (path == "/data/odd.bmp") return FRAME_NEW(30, 48, 1, true);
    // 200 is more than a signed byte can hold, whose top value is 127.
    if (path == "/data/font/66.bmp") return FRAME_NEW(200, 4, 1, true);
    if (path == "/data/cells126.bmp" || path == "/data/cells128.bmp") {  // inked cells of 126 or 128 by 2
        const int cw = path == "/data/cells126.bmp" ? 126 : 128;
        Frame* f = FRAME_NEW(16 * cw, 32, 1, true);
        for (int i = 0; i < 16 * cw * 32; i++) f->image[i] = 1;
        return f;
    }
    return nullptr;
}

// The image hooks serve fake_image and find only the one engine data file
// named; the result is the built-in font to fall back on.
FONT* use_fake_images(const char* found) {
    // Static so that the lambda below can read it without a capture and after this function has
    // returned. Each call replaces the name for the hook set earlier too.
    static std::string only;
    only = found;
    // Maps "font/65.bmp" to "/data/font/65.bmp", the path fake_image knows; an empty string means
    // not found.
    font_hooks.finddatafile = [](const std::string& name) { return name == only ? "/data/" + name : std::string(); };
    font_hooks.load_image_8bit = fake_image;
    std::vector<int32_t> data = blank_font_data();
    GETDEFAULTFONT(data.data());
    // The caller owns this font and has to unload it.
    return FONT_LOADOLD1BIT(data.data());
}

// Glyph sizes are signed bytes: images too large for them are refused, and a
// glyph too large for an outline gets none, instead of pixels written outside
// the outline layer.
TEST(Fonts, GlyphsTooLargeForTheirSizeFields) {
    qeltest::ScopedHooks<FontHooks> fonts{font_hooks};
    FONT* fallback = use_fake_images("font/66.bmp");
    FONT* bmps = FONT_LOADBMPS("font", fallback);
    ASSERT_NE(bmps, nullptr);
    EXPECT_EQ(bmps->W[66], 8) << "a 200-pixel glyph image takes the fallback's glyph";
    EXPECT_EQ(glyph_ink(bmps->LAYERS[1], 66), glyph_ink(fallback->LAYERS[1], 66));
    FONT_UNLOAD(&bmps);
    FONT_UNLOAD(&fallback);

    {
        Reports reports;
        // Cells 128 wide are one past the largest signed byte, so the whole file is refused,
        // unlike the single glyph above.
        EXPECT_EQ(FONT_LOAD_16X16("/data/cells128.bmp"), nullptr);
        EXPECT_TRUE(reports.logged("font_load_16x16: /data/cells128.bmp: bad dimensions"));
    }
    FONT* wide = FONT_LOAD_16X16("/data/cells126.bmp");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->LAYERS[1]->CHDATA[65].W, 126);
    FONT* edged = FONT_CREATE_EDGED(wide);
    ASSERT_NE(edged, nullptr);
    // The glyph's 126 still fits, but its outline would need 126 + 2 = 128. Its outline entry is
    // therefore 0 x 0, while the font keeps the glyph's width for laying out text.
    EXPECT_EQ(edged->LAYERS[0]->CHDATA[65].W, 0);
    EXPECT_EQ(edged->LAYERS[0]->CHDATA[65].H, 0);
    EXPECT_EQ(edged->W[65], 126);
    FONT_UNLOAD(&edged);
    FONT_UNLOAD(&wide);
}

TEST(Fonts, FontsFromImageFiles) {
    qeltest::ScopedHooks<FontHooks> fonts{font_hooks};
    // Only the image for 65 is found, so the other characters have to come from the fallback.
    FONT* fallback = use_fake_images("font/65.bmp");

    FONT* bmps = FONT_LOADBMPS("font", fallback);
    ASSERT_NE(bmps, nullptr);
    EXPECT_EQ(bmps->LAYERS[0], nullptr);
    EXPECT_EQ(bmps->W[65], 3);
    EXPECT_EQ(bmps->LAYERS[1]->CHDATA[65].H, 5);
    // Colour 4 counts as ink throughout, so 3 * 5 = 15 pixels.
    EXPECT_EQ(glyph_ink(bmps->LAYERS[1], 65).size(), 15u);
    EXPECT_EQ(bmps->W[66], 8);
    EXPECT_EQ(glyph_ink(bmps->LAYERS[1], 66), glyph_ink(fallback->LAYERS[1], 66));
    // The line height equals the fallback's 10, not the 5 of the loaded image.
    EXPECT_EQ(bmps->H, 10);
    FONT_UNLOAD(&bmps);
    // Without a fallback nothing is made, even though the image for 65 could be loaded.
    EXPECT_EQ(FONT_LOADBMPS("font", nullptr), nullptr);

    FONT* cells = FONT_LOAD_16X16("/data/cells.bmp");
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->H, 3);
    EXPECT_EQ(cells->W[200], 2);
    // The cells hold c % 5, so the highest colour in the image is 4.
    EXPECT_EQ(cells->COLS, 4);
    const FONTCHAR& g = cells->LAYERS[1]->CHDATA[17];
    // Checks that glyph 17 was cut from the second row of cells and not from a neighbour, which
    // would hold 1 or 3.
    EXPECT_EQ(cells->LAYERS[1]->SPR->image[g.OFFSET], 17 % 5);
    FONT_UNLOAD(&cells);
    {
        Reports reports;
        EXPECT_EQ(FONT_LOAD_16X16("/data/odd.bmp"), nullptr);
        EXPECT_EQ(FONT_LOAD_16X16("/data/none.bmp"), nullptr);
        EXPECT_TRUE(reports.saw("FONT_LOAD_16X16: couldn't load file"));
    }
    FONT_UNLOAD(&fallback);
}

}  // namespace
