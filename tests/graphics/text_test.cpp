/*
 * Checks text from markup to pixels: the layout turns tags into marker bytes and breaks lines, the
 * renderer draws them, and the measuring functions report sizes and positions. The layout tests
 * read back lines through lay_out, while the drawing tests print on the page of a TextWorld, often
 * with solid block glyphs so that a region of the page has one predictable colour. Fonts, colours,
 * clip and hooks are shared state, so tests set what they depend on before they print. The last
 * test draws one page with everything on it and compares it with a separately made picture and a
 * stored one.
 */
#include "graphics/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <cstdlib>
#include <iostream>

#include <set>
#include <string>
#include <vector>

#include "graphics/primitives.h"
#include "graphics_testing.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/images.h"
#include "support/pal_lump.h"
#include "text_testing.h"

using gfxtest::Reports;
using texttest::LaidLine;
using texttest::lay_out;
using texttest::TextWorld;

namespace {

// Builds the seven bytes the layout writes for a state change: the marker, a 16-bit code and a
// 32-bit value, both with the low byte first. The value 17 becomes 11 00 00 00 in hex. The value
// is shifted as unsigned, so negative ones such as -1 split into bytes in the same way.
std::string set_item(int16_t code, int32_t v) {
    std::string s(1, (char)TEXT_MARK_SET);
    s += (char)(code & 0xFF);
    s += (char)((code >> 8) & 0xFF);
    for (int i = 0; i < 4; i++) s += (char)(((uint32_t)v >> (8 * i)) & 0xFF);
    return s;
}

// Font data in which every glyph from 33 on is a solid 8x8 block.
std::vector<int32_t> block_font() {
    // A character has four words of 16 pixels each, 64 in all, so 0xFFFF in the four of them makes
    // a full 8x8 block. Characters up to 32 stay blank, which keeps the space empty.
    std::vector<int32_t> data(FONT_DATA_WORDS, 0);
    for (int c = 33; c < 256; c++)
        for (int k = 0; k < 4; k++) data[4 * c + k] = 0xFFFF;
    return data;
}

// Both corners belong to the area. There is no bounds check, so the area has to lie within the
// frame. Comparing the whole set shows a stray colour as well as a missing one.
std::set<int> colours_in(const Frame* f, int x0, int y0, int x1, int y1) {
    std::set<int> out;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) out.insert(f->image[y * f->pitch + x]);
    return out;
}

TEST(Layout, MarkupBecomesCompactMarkers) {
    TextWorld world;
    const std::string z = "Hello ${K15}world";
    PRINTSTRSTATE st;
    st.THEFONT = st.INITIAL_FONT = GET_FONT(0);
    st.RIGHTMARGIN = 999999;
    int32_t w = 0, h = 0;
    // The layout changes the state it is given, so each call gets a fresh copy of the untouched
    // one.
    PRINTSTRSTATE copy = st;
    const std::string got = LAYOUT_LINE_FRAGMENT(z, (int32_t)z.size(), copy, w, h, 999999, true, true);
    // The tag becomes two markers, and the line ends with the X and character number for the next
    // line. The number is 17, the length of the text with its tag, while the width of 88 counts
    // only the eleven visible characters at 8 pixels.
    const std::string want = "Hello " + set_item(PSF_FGCOLOR, 15) + std::string(1, (char)TEXT_MARK_COLOURS) +
                             "world" + set_item(PSF_X, 0) + set_item(PSF_CHARNUM, 17);
    EXPECT_EQ(got, want);
    EXPECT_EQ(w, 88);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(copy.FGCOLOR, 15) << "the layout's own state follows the tag";
    EXPECT_EQ(st.FGCOLOR, 0) << "the caller's state is untouched";

    copy = st;
    const std::string plain = LAYOUT_LINE_FRAGMENT(z, (int32_t)z.size(), copy, w, h, 999999, false, true);
    // With tags off, the tag stays as ordinary text; only the two closing markers are added.
    EXPECT_EQ(plain, z + set_item(PSF_X, 0) + set_item(PSF_CHARNUM, 17));

    // With character numbers tracked, a tag is followed by its "}" position.
    copy = st;
    const std::string tracked = LAYOUT_LINE_FRAGMENT(z, (int32_t)z.size(), copy, w, h, 999999, true, true, true);
    // Counted from 1, the closing brace is character 12: six for "Hello " and six for the tag
    // itself.
    EXPECT_NE(tracked.find(set_item(PSF_FGCOLOR, 15) + std::string(1, (char)TEXT_MARK_COLOURS) +
                           set_item(PSF_CHARNUM, 12)),
              std::string::npos);
}

TEST(Layout, WhatIsAndIsNotATag) {
    TextWorld world;
    // Sets the highest palette number, so KP2 is a tag while KP4 is left as text.
    text_hooks.last_palette = [] { return 3; };
    struct Case {
        const char* text;
        const char* shown;  // visible characters with tags on
    };
    // A tag with an unknown letter, a missing or malformed number, a number out of range or an
    // empty font slot is shown as typed, not swallowed. That includes a number too large for 32
    // bits. Letters may be lower case, and a lone "$" before a real tag remains visible.
    const Case cases[] = {
        {"${K300}", "${K300}"}, {"${F9}", "${F9}"},   {"${X1}", "${X1}"},       {"${F3}", "${F3}"},
        {"${K}", "${K}"},       {"${K1", "${K1"},     {"${ABCDE1}", "${ABCDE1}"}, {"${K1x}", "${K1x}"},
        {"${K-}", "${K-}"},     {"${KP4}", "${KP4}"}, {"${KP-1}", "${KP-1}"},   {"${K99999999999}", "${K99999999999}"},
        {"a${K5}b", "ab"},      {"${k5}x", "x"},      {"${K-7}x", "x"},         {"${KB3}x", "x"},
        {"${KP2}x", "x"},       {"${F1}x", "x"},      {"${F-1}x", "x"},         {"${LM16}x", "x"},
        {"${RM20}x", "x"},      {"$", "$"},           {"${", "${"},             {"$${K2}x", "$x"},
    };
    for (const Case& c : cases) {
        const std::vector<LaidLine> lines = lay_out(c.text, 999999);
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0].chars, c.shown) << c.text;
        EXPECT_EQ(lay_out(c.text, 999999, false)[0].chars, c.text) << "tags off: " << c.text;
    }
    std::string action;
    int32_t arg = 0;
    // Position 2, counted from 0, is the "k" just after the opening; the result 7 is the index of
    // the closing brace. The action comes back in capitals.
    EXPECT_EQ(PARSE_TAG("${kb-12}", 2, action, arg), 7);
    EXPECT_EQ(action, "KB");
    EXPECT_EQ(arg, -12);
}

TEST(Layout, HiddenSpansAndRawMarkerBytesNeverShow) {
    TextWorld world;
    const std::string hidden = std::string("a") + '\x08' + "{hidden}b";
    // The hidden span is no markup tag, so it disappears whether tags are on or off.
    for (bool tags : {true, false}) EXPECT_EQ(lay_out(hidden, 999999, tags)[0].chars, "ab") << tags;
    // Without a closing brace the byte starts no span, and the whole text is shown.
    EXPECT_EQ(lay_out(std::string("a\x08no close"), 999999)[0].chars, std::string("a\x08no close"));
    for (char raw : {'\x0F', '\x10', '\x11', '\x12'}) {
        const std::string z = std::string("a") + raw + "bc";
        const std::vector<LaidLine> lines = lay_out(z, 999999);
        ASSERT_EQ(lines.size(), 1u);
        // The raw marker byte is dropped together with the character behind it, so "b" disappears
        // as well and two characters, 16 pixels, remain.
        EXPECT_EQ(lines[0].chars, "ac") << (int)raw;
        EXPECT_EQ(lines[0].width, 16);
        // At the very end the layout still stops at the text's end.
        STRINGSIZE s;
        TEXT_LAYOUT_DIMENSIONS(s, std::string("ab") + raw, 999, 999999, GET_FONT(0), true, true);
        // Here no character follows the marker byte, and the skip must not run past the three
        // bytes of the text.
        EXPECT_EQ(s.ENDCHAR, 3);
        EXPECT_EQ(s.W, 16);
    }
}

TEST(Layout, WrappingRules) {
    TextWorld world;
    struct Case {
        const char* what;
        std::string text;
        int32_t wide;
        std::vector<std::string> lines;
        std::vector<int32_t> widths;
    };
    // At 100 pixels twelve characters of 8 fit, so the long word is cut after "ab abcdefghi". At
    // 85 only ten fit, and "world" moves down whole. A margin of 20 in 200 leaves 180, room for 22
    // characters or 176 pixels. A width of 5 is less than one character, yet each line still takes
    // one.
    const Case cases[] = {
        {"a long word breaks inside", "ab abcdefghijklmnopq", 100, {"ab abcdefghi", "jklmnopq"}, {96, 64}},
        {"a short word moves whole", "hello world", 85, {"hello", "world"}, {40, 40}},
        {"a word wider than the line", "abcdefghijklmnop", 40, {"abcde", "fghij", "klmno", "p"}, {40, 40, 40, 8}},
        {"one character wider than the width", "ab", 5, {"a", "b"}, {8, 8}},
        {"the right margin narrows the line", "${RM20}" + std::string(30, 'x'), 200,
         {std::string(22, 'x'), std::string(8, 'x')}, {176, 64}},
        {"newline ends a line", "abc\nde", 999999, {"abc", "de"}, {24, 16}},
        {"the wrapping space is dropped", "aaaa bbbb cccc", 72, {"aaaa bbbb", "cccc"}, {72, 32}},
    };
    for (const Case& c : cases) {
        const std::vector<LaidLine> got = lay_out(c.text, c.wide);
        std::vector<std::string> lines;
        std::vector<int32_t> widths;
        for (const LaidLine& l : got) {
            lines.push_back(l.chars);
            widths.push_back(l.width);
        }
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(widths, c.widths) << c.what;
    }
    // A left margin indents wrapped lines only.
    const std::vector<LaidLine> lm = lay_out("${LM16}aaaa bbbb cccc\ndddd", 80);
    // Nine characters, 72 pixels, fit in the 80 of the first line, which starts at 0 in spite of
    // the margin. The wrap and the newline then make the other two lines.
    ASSERT_EQ(lm.size(), 3u);
    EXPECT_EQ(lm[0].chars, "aaaa bbbb");
    EXPECT_EQ(lm[1].startx, 16) << "after a wrap";
    EXPECT_EQ(lm[1].chars, "cccc");
    EXPECT_EQ(lm[2].startx, 0) << "after a newline";
    // Newlines off: the line feed is an ordinary 8-pixel character.
    EXPECT_EQ(lay_out("abc\nde", 999999, true, false)[0].width, 48);
}

// Margins and positions come from game texts: the pen arithmetic wraps as
// 32-bit integers do instead of overflowing, and every line still takes at
// least one character, so the layout ends.
TEST(Layout, ExtremeMarginsAndPositionsWrapWithoutOverflow) {
    TextWorld world(64, 40);
    const std::string words = "aaaa aaaa aaaa aaaa aaaa aaaa";
    const std::string texts[] = {
        "${LM2147483647}" + words,
        "${LM-2147483648}" + words,
        "${RM-2147483648}" + words,
        "${RM2147483647}" + words,
        "${LM2147483647}${RM-2147483647}" + words + "\n" + words,
    };
    for (const std::string& z : texts) {
        // A width of 40 is five characters, so each word fits until a margin moves the edge. The
        // bound of 100 lines is loose on purpose: it only tells a layout that ends from one that
        // runs away.
        const std::vector<LaidLine> lines = lay_out(z, 40);
        EXPECT_LT(lines.size(), 100u) << z;
        for (const LaidLine& l : lines) EXPECT_FALSE(l.chars.empty()) << z;
        const XYPAIR size = TEXTSIZE(z, 40, 0, true, 0);
        // Measuring must arrive at the same number of lines as the layout, at 10 pixels each.
        EXPECT_EQ(size.Y, 10 * (int32_t)lines.size()) << z;
        STRINGCHARPOS pos;
        FIND_POINT_IN_TEXT(pos, 30, 15, z, 40, INT32_MAX - 4, INT32_MAX - 4);
        FIND_TEXT_CHAR_POSITION(pos, z, 20, 40, 0, true, 0);
        // The start positions lie a few pixels from both ends of the 32-bit range, so adding one
        // glyph or one line already passes the limit.
        for (int32_t at : {INT32_MAX - 3, INT32_MIN + 2}) {
            PRINTSTRSTATE st;
            st.THEFONT = GET_FONT(1);
            st.FGCOLOR = 1;
            RENDER_TEXT(world.page(), st, z, 999999, at, at, 40, true, true);
        }
    }
}

TEST(Layout, FontTagRaisesTheLine) {
    TextWorld world;
    // A taller font in the spare slot for this test only.
    FONT* tall = FONT_LOADOLD1BIT(std::vector<int32_t>(FONT_DATA_WORDS, 0).data());
    // The glyph data is all zero because only the height matters here; 16 stands out against the
    // 10 of the other fonts.
    tall->H = 16;
    FONTS[3] = tall;
    const std::vector<LaidLine> lines = lay_out("ab${F3}cd${F-1}ef", 999999);
    ASSERT_EQ(lines.size(), 1u);
    // The tallest font used in the line decides its height, even after the text has gone back to
    // the first font.
    EXPECT_EQ(lines[0].height, 16);
    EXPECT_EQ(lines[0].chars, "abcdef");
    STRINGSIZE s;
    // The tag is the last thing in the text: the font counts for the height although no character
    // is drawn in it, and it is handed on as the final font.
    TEXT_LAYOUT_DIMENSIONS(s, "x${F3}", 999, 999999, GET_FONT(0), true, true);
    EXPECT_EQ(s.FINALFONT, tall);
    EXPECT_EQ(s.H, 16);
}

TEST(Render, ColourTagsAndLiteralTags) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(320, 40, data.data());
    TEXTCOLOR(7, 0);
    PRINTSTR("${K15}red${K-1}x", 0, 0, 0, true);
    // Solid glyphs make the three letters one area of colour 15, 24 pixels wide. The tag with -1
    // brings back the 7 set before, so the "x" in columns 24 to 31 has that colour.
    EXPECT_EQ(colours_in(world.page(), 0, 0, 23, 7), (std::set<int>{15}));
    EXPECT_EQ(colours_in(world.page(), 24, 0, 31, 7), (std::set<int>{7}));
    EXPECT_EQ(colours_in(world.page(), 32, 0, 319, 39), (std::set<int>{0}));

    FRAME_CLEAR(world.page());
    // With tags off, the fifteen characters of the text, markup included, take 120 pixels in the
    // plain colour.
    PRINTSTR("${K15}red${K-1}", 0, 10, 0, false);
    EXPECT_EQ(colours_in(world.page(), 0, 10, 119, 17), (std::set<int>{7})) << "15 literal characters";
    EXPECT_EQ(colours_in(world.page(), 120, 10, 319, 17), (std::set<int>{0}));
}

TEST(Render, EdgedTextStartsItsBoxAtThePosition) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(64, 40, data.data());
    // The position is the corner of the outline, so the glyph itself starts one pixel further in:
    // it covers 11 to 18, and its outline reaches from 10 to 19 on both axes.
    EDGEPRINT("A", 10, 10, 9, 0);
    // The print leaves its colour behind as the current text colour.
    EXPECT_EQ(TEXTFG, 9);
    EXPECT_EQ(world.px(11, 11), 9) << "glyph";
    EXPECT_EQ(world.px(18, 18), 9);
    EXPECT_EQ(world.px(10, 11), texttest::OUTLINE) << "outline left";
    EXPECT_EQ(world.px(11, 10), texttest::OUTLINE) << "outline top";
    EXPECT_EQ(world.px(19, 18), texttest::OUTLINE) << "outline right";
    EXPECT_EQ(world.px(18, 19), texttest::OUTLINE) << "outline bottom";
    EXPECT_EQ(world.px(10, 10), 0) << "no corner";
    EXPECT_EQ(colours_in(world.page(), 0, 0, 63, 9), (std::set<int>{0}));
    EXPECT_EQ(colours_in(world.page(), 0, 0, 9, 39), (std::set<int>{0}));
}

TEST(Render, OutlinesOfALineNeverCoverTheLineAbove) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(32, 40, data.data());
    FONTS[1]->H = 8;  // lines touch, so the second line's outline reaches into the first
    PRINTSTRSTATE st;
    st.THEFONT = GET_FONT(1);
    st.FGCOLOR = 9;
    RENDER_TEXT(world.page(), st, "A\nA", 999999, 0, 0, 999999, false, true);
    // The first glyph covers rows 1 to 8 and the second line's outline starts at row 8; the second
    // glyph starts at row 9, where the first outline ends. Both glyphs can only win if the
    // outlines of both lines are drawn before either glyph.
    EXPECT_EQ(world.px(1, 8), 9) << "the first line's glyph stays on top";
    EXPECT_EQ(world.px(1, 9), 9) << "the second line's glyph";
    EXPECT_EQ(world.px(0, 9), texttest::OUTLINE);
}

TEST(Render, OpaqueBackgroundFillsOnlyTheGlyphCells) {
    TextWorld world(64, 20);
    // The built-in glyphs are used here, because block glyphs would cover their cells and hide the
    // background.
    TEXTCOLOR(7, 5);
    PRINTSTR("ab", 0, 0, 0);
    EXPECT_EQ(colours_in(world.page(), 0, 0, 15, 7), (std::set<int>{5, 7}));
    EXPECT_EQ(colours_in(world.page(), 0, 8, 63, 19), (std::set<int>{0})) << "the line gap";
    EXPECT_EQ(colours_in(world.page(), 16, 0, 63, 7), (std::set<int>{0}));
    FRAME_CLEAR(world.page());
    // Background 0 means transparent. The KB tag turns the background on for the "b" alone, and
    // the cells beside it show the bare page.
    TEXTCOLOR(7, 0);
    PRINTSTR("a${KB3}b${KB-1}c", 0, 0, 0, true);
    EXPECT_EQ(colours_in(world.page(), 0, 0, 7, 7), (std::set<int>{0, 7}));
    EXPECT_EQ(colours_in(world.page(), 8, 0, 15, 7), (std::set<int>{3, 7}));
    EXPECT_EQ(colours_in(world.page(), 16, 0, 23, 7), (std::set<int>{0, 7}));
}

TEST(Render, AlignmentWrappingAndHooks) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(320, 40, data.data());
    TEXTCOLOR(4, 0);
    // The centre of a 320-pixel page is 160 and the text is 16 wide, so it covers columns 152 to
    // 167.
    PRINTSTR("ab", 10100000 * 4, 0, 0);  // centred on the page
    EXPECT_EQ(world.px(151, 0), 0);
    EXPECT_EQ(world.px(152, 0), 4);
    EXPECT_EQ(world.px(167, 0), 4);
    EXPECT_EQ(world.px(168, 0), 0);

    FRAME_CLEAR(world.page());
    // Five characters fit in 40 pixels, so "bbb" goes to a second line, 10 rows down.
    WRAPPRINT("aaa bbb", 0, 0, 6, 0, 40);
    EXPECT_EQ(world.px(0, 10), 6) << "second line";
    EXPECT_EQ(world.px(24, 0), 0) << "the wrapping space is not drawn";

    // The hook captures nothing and writes to a static string, which is cleared first because it
    // outlives the test.
    static std::string printed;
    printed.clear();
    text_hooks.printchar = [](int32_t ch, int32_t, int32_t, int32_t) { printed += (char)ch; };
    PRINTSTR("hi${K3}!", 0, 20, 0, true);
    // The hook gets the characters that are shown, without the bytes of the tag.
    EXPECT_EQ(printed, "hi!");

    Reports reports;
    PRINTSTR("x", 0, 0, 7);  // no such page
    EXPECT_TRUE(reports.saw("RENDER_TEXT: NULL dest"));
    EXPECT_EQ(FGCOL_TEXT("x", 5), "${K5}x${K-1}");
    EXPECT_EQ(BGCOL_TEXT("x", 5), "${KB5}x${KB-1}");
}

TEST(Render, ThirtyTwoBitPagesGetTheShownColours) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(8, 8, data.data());
    texttest::IntpalGuard keep;
    // The hook hands out a pointer to this table, so it has to be static to outlast the call and
    // to be reachable from a lambda without captures.
    static RGBcolor pal[256];
    // A ramp of greens with a different colour for each index, so a wrong index shows as a wrong
    // pixel.
    for (int i = 0; i < 256; i++) pal[i].col = 0xFF000000u | (uint32_t)i << 8;
    frame_hooks.intpal = [] { return (const RGBcolor*)pal; };
    Frame* page = FRAME_NEW(24, 10, 1, true, false, true);
    PRINTSTRSTATE st;
    st.THEFONT = GET_FONT(0);
    st.FGCOLOR = 9;
    st.BGCOLOR = 3;
    // Needed for the background to be drawn at all; the space has no pixels of its own, so its
    // cell shows colour 3.
    st.NOT_TRANSPARENT = true;
    RENDER_TEXT(page, st, "A ", 999999, 0, 0, 999999, false, false);
    EXPECT_EQ(page->surf->pixel32(0, 0).col, pal[9].col);
    EXPECT_EQ(page->surf->pixel32(8, 0).col, pal[3].col) << "the space's cell is background";
    FRAME_UNLOAD(&page);
}

// A line drawn by a caller of its own, from a state that never went through
// RENDER_TEXT, gets its text palette on first use instead of reading none.
TEST(Render, ALineDrawnDirectlyBuildsItsPalette) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(24, 10, data.data());
    PRINTSTRSTATE st;
    st.THEFONT = st.INITIAL_FONT = GET_FONT(0);
    st.FGCOLOR = 6;
    // Y is the bottom of the line, not its top: with a line height of 10, this puts the glyphs on
    // rows 0 to 7.
    st.Y = 10;
    DRAW_LINE_FRAGMENT(world.page(), st, 1, "AB", true);
    EXPECT_EQ(colours_in(world.page(), 0, 0, 15, 7), (std::set<int>{6}));
    // The pen has moved on by two characters of 8 pixels.
    EXPECT_EQ(st.X, 16);
    ASSERT_NE(st.LOCALPAL, nullptr);
}

// A font marker naming no usable slot is reported and keeps the font in force.
TEST(Render, BadFontMarkersAreReportedAndChangeNothing) {
    TextWorld world;
    // A font marker is five bytes: the marker, then the slot as 32 bits with the low byte first.
    auto font_marker = [](int32_t slot) {
        std::string s(1, (char)TEXT_MARK_FONT);
        for (int i = 0; i < 4; i++) s += (char)(((uint32_t)slot >> (8 * i)) & 0xFF);
        return s;
    };
    const struct {
        int32_t slot;
        const char* message;
    } cases[] = {{-2, "draw_line_fragment: invalid font!"},
                 {4, "draw_line_fragment: invalid font!"},
                 {INT32_MIN, "draw_line_fragment: invalid font!"},
                 {3, "draw_line_fragment: NULL font!"}};
    for (const auto& c : cases) {
        // Measuring goes through the same code with a null page and must report and advance just
        // as drawing does.
        for (bool draw : {false, true}) {
            PRINTSTRSTATE st;
            st.THEFONT = st.INITIAL_FONT = GET_FONT(2);
            Reports reports;
            DRAW_LINE_FRAGMENT(draw ? world.page() : nullptr, st, 1, font_marker(c.slot) + "a", draw);
            // Exactly one report, so the bad slot is not looked at a second time for the letter
            // that follows.
            ASSERT_EQ(reports.all().size(), 1u) << c.slot;
            EXPECT_EQ(reports.all()[0].msg, c.message) << c.slot;
            EXPECT_EQ(reports.all()[0].level, errShowBug) << c.slot;
            EXPECT_EQ(st.THEFONT, GET_FONT(2)) << c.slot;
            // Only the "a" moves the pen. The four slot bytes were consumed with their marker and
            // did not show up as characters.
            EXPECT_EQ(st.X, 8) << c.slot;
        }
    }
}

TEST(Render, TextFollowsTheClipOfItsPage) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(40, 10, data.data());
    Frame* other = FRAME_NEW(8, 8, 1, true);
    TEXTCOLOR(7, 0);
    // The three letters cover columns 0 to 23; the clip lets through 4 to 19, both ends included.
    SETCLIP(4, 0, 19, 9, world.page());
    PRINTSTR("ABC", 0, 0, 0);
    EXPECT_EQ(colours_in(world.page(), 0, 0, 3, 9), (std::set<int>{0}));
    EXPECT_EQ(colours_in(world.page(), 4, 0, 19, 7), (std::set<int>{7}));
    EXPECT_EQ(colours_in(world.page(), 20, 0, 39, 9), (std::set<int>{0}));
    // Drawing elsewhere in between gives the page its whole area back.
    RECTANGLE(other, 0, 0, 1, 1, 1);
    // The same text as before now shows all its 24 columns, because the clip set above did not
    // survive the drawing on the other frame.
    PRINTSTR("ABC", 0, 0, 0);
    EXPECT_EQ(colours_in(world.page(), 0, 0, 23, 7), (std::set<int>{7}));
    FRAME_UNLOAD(&other);
}

// PRINTSTR and EDGEPRINT pass over a line that lies wholly above or below
// the clip without laying it out; what they draw must stay what the
// renderer draws, at every height around the clip's edges (and at a height
// given as a position relative to the page), for the plain fonts and for
// fonts whose glyphs hang below or rise above their line.
TEST(Render, PlainTextAroundTheClipDrawsWhatTheRendererDraws) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(48, 60, data.data());
    // Copies row by row, leaving out any padding between the width and the pitch, and by value,
    // since the page is cleared and drawn again before the comparison.
    auto pixels = [&] {
        const Frame* f = world.page();
        std::vector<uint8_t> out;
        for (int y = 0; y < f->h; y++)
            out.insert(out.end(), f->image + y * f->pitch, f->image + y * f->pitch + f->w);
        return out;
    };
    auto fresh_page = [&] {
        // The clip is set anew each time, to rows 20 to 29, so both ways of printing start from
        // the same page and the same clip.
        FRAME_CLEAR(world.page());
        SETCLIP(0, 20, 47, 29, world.page());
    };
    auto through_renderer = [&](int fontnum, int y, int fg, int bg) {
        PRINTSTRSTATE st;
        st.THEFONT = GET_FONT(fontnum);
        st.FGCOLOR = fg;
        st.BGCOLOR = bg;
        // Follows the rule of PRINTSTR that background 0 is transparent.
        st.NOT_TRANSPARENT = bg != 0;
        RENDER_TEXT(world.page(), st, "AB", 999999, 3, y, 999999, false, false);
    };
    auto shift_glyphs = [](int a, int b) {
        // The edged font may share a layer with the plain one: each layer once.
        std::set<FONTLAYER*> layers;
        for (int slot : {0, 1})
            for (FONTLAYER* layer : FONTS[slot]->LAYERS)
                if (layer) layers.insert(layer);
        for (FONTLAYER* layer : layers) {
            layer->CHDATA['A'].OFFY = static_cast<int8_t>(layer->CHDATA['A'].OFFY + a);
            layer->CHDATA['B'].OFFY = static_cast<int8_t>(layer->CHDATA['B'].OFFY + b);
        }
    };
    constexpr int CENTRED = 10100000 * 4;  // the middle of the page
    std::vector<int> heights = {CENTRED};
    for (int y = -60; y <= 90; y++) heights.push_back(y);
    // The large shifts bring glyphs of a line outside the clip into it. With "A" moved down 28, a
    // line at y 0 draws on rows 28 to 35, and two of them are inside. With "B" moved up 40, a line
    // at y 60 draws on rows 20 to 27. Skipping by line height alone would lose both.
    for (const auto& [drop_a, drop_b] : {std::pair{0, 0}, std::pair{12, -12}, std::pair{28, -40}}) {
        shift_glyphs(drop_a, drop_b);
        for (const int y : heights) {
            SCOPED_TRACE("y " + std::to_string(y) + ", glyphs moved " + std::to_string(drop_a) +
                         " and " + std::to_string(drop_b));
            fresh_page();
            TEXTCOLOR(7, 5);
            PRINTSTR("AB", 3, y, 0);
            const std::vector<uint8_t> printed = pixels();
            fresh_page();
            through_renderer(0, y, 7, 5);
            EXPECT_EQ(printed, pixels()) << "PRINTSTR";

            fresh_page();
            EDGEPRINT("AB", 3, y, 9, 0);
            const std::vector<uint8_t> edged = pixels();
            fresh_page();
            through_renderer(1, y, 9, 0);
            EXPECT_EQ(edged, pixels()) << "EDGEPRINT";
        }
        // Undoes the shift before the next pair, so the offsets do not add up.
        shift_glyphs(-drop_a, -drop_b);
    }
    // A backend that prints characters itself is given every line.
    static std::string printed;
    printed.clear();
    text_hooks.printchar = [](int32_t ch, int32_t, int32_t, int32_t) { printed += (char)ch; };
    SETCLIP(0, 20, 47, 29, world.page());
    PRINTSTR("far", 3, -200, 0);
    EDGEPRINT("away", 3, 400, 9, 0);
    // Both lines lie far outside the clip, yet the hook receives each of their characters, in
    // order.
    EXPECT_EQ(printed, "faraway");
}

TEST(Render, GlyphsOfManyColoursGoThroughTheFontPalette) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(16, 10, data.data());
    FONT* font = GET_FONT(0);
    const int row[8] = {1, 2, 0, 3, 1, 1, 0, 2};
    // Glyph images lie one after another, 64 bytes each, so "A" starts at its code times 64. The
    // row is shifted by one pixel on each line, so swapped rows and columns would still match but
    // a wrong offset would not.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) font->LAYERS[1]->SPR->image['A' * 64 + y * 8 + x] = (uint8_t)row[(x + y) % 8];
    // The palette starts with each colour mapped to itself; then 2 and 3 are sent to 20 and 30.
    // Colour 1 is the one the text colour takes over, so it comes out as 7.
    font->PAL = PALETTE16_NEW_IDENTITY(16);
    font->PAL->col[2] = 20;
    font->PAL->col[3] = 30;
    // The page is filled with 9 to tell pixels left alone from pixels drawn in colour 0.
    FRAME_CLEAR(world.page(), 9);
    TEXTCOLOR(7, 0);
    PRINTSTR("A", 0, 0, 0);
    const int want[4] = {9, 7, 20, 30};  // 0 leaves the page as it was
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) EXPECT_EQ(world.px(x, y), want[row[(x + y) % 8]]) << x << "," << y;
}

// Global because the hook that returns this path captures nothing.
std::string g_pal_lump;

TEST(Render, PaletteTagColoursTheFollowingGlyphs) {
    const std::vector<int32_t> data = block_font();
    TextWorld world(64, 20, data.data());
    qeltest::TempDir dir;
    g_pal_lump = dir.file("game.pal");
    std::vector<qeltest::Pal16Colours> pals;
    for (int n = 0; n < 4; n++) pals.push_back(qeltest::numbered_palette(n));
    qeltest::write_file(g_pal_lump, qeltest::pal_lump(pals));
    palette16_hooks.graphics_file = [](const std::string& ext) { return ext == ".pal" ? g_pal_lump : std::string(); };
    // Without this limit the KP2 tag could not be relied on to count as valid; the file holds
    // palettes 0 to 3.
    text_hooks.last_palette = [] { return 3; };
    TEXTCOLOR(7, 0);
    PRINTSTR("${KP2}x${K5}y", 0, 0, 0, true);
    // The glyph's pixels are colour 1, and palette n is numbered from 16 times n, which gives 33
    // for palette 2. The K5 tag then returns the text to a plain colour.
    EXPECT_EQ(colours_in(world.page(), 0, 0, 7, 7), (std::set<int>{2 * 16 + 1})) << "palette 2's colour 1";
    EXPECT_EQ(colours_in(world.page(), 8, 0, 15, 7), (std::set<int>{5}));
    EXPECT_EQ(colours_in(world.page(), 16, 0, 63, 19), (std::set<int>{0}));
    // The cached palettes came from this test's temporary file, so they are dropped before the
    // hook goes.
    PALETTE16_EMPTY_CACHE();
    palette16_hooks.graphics_file = nullptr;
}

TEST(Measure, SizesWidthsAndLineHeights) {
    TextWorld world;
    EXPECT_EQ(TEXTWIDTH("abc"), 24);
    // With newlines off, the line feed counts as a character: six times 8 is 48.
    EXPECT_EQ(TEXTWIDTH("abc\nde", 0, true, false), 48);
    EXPECT_EQ(TEXTWIDTH("${K5}abc"), 24);
    EXPECT_EQ(TEXTWIDTH(""), 0);
    struct Case {
        std::string text;
        int32_t wide, font;
        int32_t w, h;
    };
    // The edged font adds one pixel to the whole text in each direction, so "abc" is 25 by 11, and
    // an empty text is 0 wide but 1 high. An empty line between two newlines takes its full 10
    // pixels.
    const Case cases[] = {
        {"abc", 999999, 0, 24, 10},     {"abc\nde", 999999, 0, 24, 20}, {"abc", 999999, 1, 25, 11},
        {"hello world", 85, 0, 40, 20}, {"", 999999, 1, 0, 1},          {"a\n\nb", 999999, 0, 8, 30},
    };
    for (const Case& c : cases) {
        const XYPAIR got = TEXTSIZE(c.text, c.wide, c.font);
        EXPECT_EQ(got.X, c.w) << c.text << " font " << c.font;
        EXPECT_EQ(got.Y, c.h) << c.text << " font " << c.font;
    }
    EXPECT_EQ(LINEHEIGHT(0), 10);
    Reports reports;
    // Slot 3 is empty; the call reports it and still returns a usable height.
    EXPECT_EQ(LINEHEIGHT(3), 10);
    EXPECT_TRUE(reports.saw("invalid font num 3"));
}

TEST(Measure, CharacterPositionsAndPointLookup) {
    TextWorld world;
    struct CharCase {
        std::string text;
        int32_t charnum, x, y;
    };
    // Characters are counted from 1 here, and 0 gives the start as well. The number of the last
    // character already gives the end of the text: 3 in "abc" is 24, not 16, and larger numbers
    // stay there. In "${K5}abc" the tag takes the first five numbers, so 7 is the "b" at x 8.
    const CharCase chars[] = {
        {"abc", 0, 0, 0}, {"abc", 1, 0, 0}, {"abc", 2, 8, 0}, {"abc", 3, 24, 0},
        {"abc", 9, 24, 0}, {"abc\nde", 5, 0, 10}, {"abc\nde", 6, 16, 10},
        {"ab${K5}", 4, 16, 0}, {"${K5}abc", 7, 8, 0},
    };
    for (const CharCase& c : chars) {
        STRINGCHARPOS pos;
        FIND_TEXT_CHAR_POSITION(pos, c.text, c.charnum, 999999);
        EXPECT_EQ(pos.POS.X, c.x) << c.text << " #" << c.charnum;
        EXPECT_EQ(pos.POS.Y, c.y) << c.text << " #" << c.charnum;
        EXPECT_TRUE(pos.EXACTHIT);
        EXPECT_EQ(pos.H, 10);
    }
    struct PointCase {
        std::string text;
        int32_t x, y, wide;
        int32_t charnum;
        bool exact;
        int32_t posx, posy;
    };
    // Here the result counts from 0. Pixel 9 is in the second 8-pixel cell, so "abc" gives 1, and
    // 6 with a five-character tag in front. A point to the right of a line that ends in a newline
    // or a wrap hits that newline or space exactly. A point past the end of the text, or below it,
    // gives the length and no exact hit.
    const PointCase points[] = {
        {"abc", 9, 5, 999999, 1, true, 8, 0},
        {"abc", 100, 5, 999999, 3, false, 0, 0},
        {"${K5}abc", 9, 5, 999999, 6, true, 8, 0},
        {"abc\nde", 10, 12, 999999, 5, true, 8, 10},
        {"abc\nde", 40, 5, 999999, 3, true, 24, 0},
        {"hello world", 60, 4, 85, 5, true, 40, 0},
        {"abc", 2, 50, 999999, 3, false, 0, 0},
    };
    for (const PointCase& c : points) {
        STRINGCHARPOS pos;
        FIND_POINT_IN_TEXT(pos, c.x, c.y, c.text, c.wide);
        EXPECT_EQ(pos.CHARNUM, c.charnum) << c.text << " at " << c.x << "," << c.y;
        EXPECT_EQ(pos.EXACTHIT, c.exact) << c.text << " at " << c.x << "," << c.y;
        // Without an exact hit only the character number is compared.
        if (c.exact) {
            EXPECT_EQ(pos.POS.X, c.posx) << c.text << " at " << c.x << "," << c.y;
            EXPECT_EQ(pos.POS.Y, c.posy) << c.text << " at " << c.x << "," << c.y;
        }
    }
}

// Texts come from game files, so any bytes at all must lay out, draw and
// measure without reading past their ends or looping, and no raw marker byte
// may ever show up as a character.
TEST(Layout, AnyBytesLayOutDrawAndMeasureSafely) {
    TextWorld world(64, 40);
    text_hooks.last_palette = [] { return 1; };
    // The last string is separate because a hex escape takes as many hex digits as follow: joined
    // up, the "ab" would become part of the escape before it.
    const char alphabet[] = "${}{}$KFBPLMR-0123459 \n\x08\x0f\x10\x11\x12" "ab";
    // A fixed seed makes each run produce the same texts, so the round number in a failure message
    // is enough to find the text again.
    uint32_t seed = 12345;
    // A linear congruential generator that wraps at 32 bits. Its low bits repeat after short
    // periods, so the callers shift down and use the upper half.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 400; round++) {
        std::string z;
        const int len = (int)(next() >> 16) % 48;
        // One is taken off the size to leave out the string's closing zero byte.
        for (int i = 0; i < len; i++) z += alphabet[(next() >> 16) % (sizeof alphabet - 1)];
        // Widths run from 0 to 89, so lines narrower than one character are among them.
        const int32_t wide = (int32_t)((next() >> 16) % 90);
        for (const LaidLine& l : lay_out(z, wide)) {
            // Values 15 to 18 are the four marker bytes, which the layout must have turned into
            // markers or dropped.
            for (char c : l.chars) EXPECT_FALSE(c >= 15 && c <= 18) << "round " << round;
        }
        PRINTSTRSTATE st;
        st.THEFONT = GET_FONT((int32_t)(next() >> 16) % 3);
        st.FGCOLOR = 1;
        // Starting at -4,-3 cuts glyphs at the top and left, and the 40-row page cuts long texts
        // at the bottom.
        RENDER_TEXT(world.page(), st, z, 999999, -4, -3, wide, true, true);
        const XYPAIR size = TEXTSIZE(z, wide);
        EXPECT_GE(size.X, 0);
        // Runs to one past the length, so the search is also asked for a character that does not
        // exist.
        for (int32_t n = 0; n <= len + 1; n++) {
            STRINGCHARPOS pos;
            FIND_TEXT_CHAR_POSITION(pos, z, n, wide);
            EXPECT_LE(pos.POS.Y, size.Y) << "round " << round;
        }
        STRINGCHARPOS hit;
        FIND_POINT_IN_TEXT(hit, (int32_t)(next() >> 16) % 80, (int32_t)(next() >> 16) % 60, z, wide);
        EXPECT_LE(hit.CHARNUM, len);
    }
}

// ---- The test card ---------------------------------------------------------------------
// One page with every primitive, plain, edged and shadowed text, colour
// markup, a wrapped paragraph and both built-in fonts' whole character sets,
// checked against a picture that was looked at by eye once. Its plain-text
// lines are also drawn by golden/make_text_card.py from glyphs.txt and the
// text rules alone, and every pixel that maker decides must agree, in our
// page and in the picture. Set QEL_UPDATE_GOLDEN=1 to write the picture anew
// (then look at it); it is written only when the maker agrees.

constexpr int kW = 320, kH = 200;

// Master palette: 0 navy, 1..15 bright colours, the rest a grey ramp.
const uint32_t* card_master() {
    static uint32_t pal[256];
    const uint32_t cols[] = {0xFF101828, 0xFFFFFFFF, 0xFFE03030, 0xFF30C050, 0xFF4070F0, 0xFFF0D020,
                             0xFF000000, 0xFFF080C0, 0xFF40E0E0, 0xFFA06020, 0xFF808080, 0xFF404858,
                             0xFFFFA040, 0xFF90F090, 0xFF202020, 0xFFC0C0FF};
    // The grey ramp is written over the whole table first and the sixteen named colours replace
    // its start, so the order of the two loops matters.
    for (int i = 0; i < 256; i++) pal[i] = 0xFF000000u | (uint32_t)i * 0x010101u;
    for (size_t i = 0; i < sizeof cols / sizeof cols[0]; i++) pal[i] = cols[i];
    return pal;
}

// Every character 1..255, 40 to a row, rows 9 pixels apart.
void character_set(int page, int y) {
    // Forty characters of 8 pixels fill the 320-pixel page. Seven rows hold 280, so the last one
    // stops early with 241 to 255.
    for (int row = 0; row < 7; row++) {
        std::string line;
        for (int c = row * 40 + 1; c <= row * 40 + 40 && c < 256; c++) line += (char)c;
        PRINTSTR(line, 0, y + row * 9, page);
    }
}

void draw_card(Frame* page) {
    // Background first, then text, then shapes. Several later calls work on pixels already on the
    // page, so the order of the calls is part of the picture.
    RECTANGLE(page, 0, 0, kW, kH, 0);
    TEXTCOLOR(1, 0);
    character_set(0, 0);
    std::vector<int32_t> browser(FONT_DATA_WORDS), def(FONT_DATA_WORDS);
    GETBROWSERFONT(browser.data());
    GETDEFAULTFONT(def.data());
    SETFONT(browser.data());
    TEXTCOLOR(8, 0);
    character_set(0, 64);
    // Goes back to the default font, which the samples below are meant to show.
    SETFONT(def.data());

    // Text samples on the left half.
    TEXTCOLOR(5, 0);
    PRINTSTR("Plain text 0123", 0, 128, 0);
    EDGEPRINT("Edged text", 0, 138, 1, 0);
    PRINTSTR("Shadowed", 88, 140, 0, false, 2);
    TEXTCOLOR(1, 0);
    PRINTSTR("${K2}red ${K3}green ${K4}blue${K-1} ${KB11}back${KB-1}", 0, 150, 0, true);
    WRAPPRINT("A wrapped paragraph: the quick brown fox jumps, ${K12}twice${K-1}.", 0, 161, 13, 0, 156);

    // Primitives on the right half.
    RECTANGLE(page, 160, 128, 20, 12, 2);
    DRAWBOX(page, 184, 128, 20, 12, 3, 2);
    FUZZYRECT(page, 208, 128, 20, 12, 4, 50);
    FUZZYRECT(page, 232, 128, 20, 12, 5, 25, false, 2);
    DRAWANTS(page, 256, 128, 20, 12);
    int32_t scroll = 0;
    DRAW_BACKGROUND(page, BGCHEQUER, scroll, 280, 128, 39, 12);
    DRAWLINE(page, 160, 144, 200, 160, 7);
    DRAWLINE(page, 160, 162, 200, 146, 8, 4, 2);
    ELLIPSE(page, 214, 153, 8, 1, 9);
    ELLIPSE(page, 240, 153, 10, 12, -1, 4, 0.6);
    DRAWCUBE(page, RECTTYPE{256, 144, 12, 10}, XYPAIR{5, -3}, 13);
    RECTANGLE(page, 282, 144, 36, 18, 10);
    TRANS_RECTANGLE(page, RECTTYPE{290, 148, 20, 10}, RGBcolor{0xFFFF0000u}, 0.5);
    // The box and the two lines form four quarters. The paint calls below start in the upper left
    // and the lower right one, and need the borders drawn before them.
    DRAWBOX(page, 160, 166, 40, 30, 15);
    DRAWLINE(page, 160, 181, 199, 181, 15);
    DRAWLINE(page, 180, 166, 180, 195, 15);
    PAINTAT(page, 170, 170, 3);
    PAINTAT(page, 190, 188, 12);
    for (int i = 0; i < 8; i++) PUTPIXEL(page, 204 + 2 * i, 168 + i, 1);
    RECTANGLE(page, 224, 166, 30, 30, 4);
    ELLIPSE(page, 238, 180, 10, 2, 5);
    // Replaces colour 5 by 13 in what has been drawn so far, so the ellipse with colour 5 has to
    // come before it.
    REPLACECOLOR(page, 5, 13);
    DRAWBOX(page, 258, 166, 60, 30, 8, 1);
    WRAPPRINT("${F1}F1 ${F2}F2${F-1} x", 262, 170, 1, 0, 56);
}

// The master colours are fed to the palette blend of TRANS_RECTANGLE.
const RGBcolor* card_intpal() { return reinterpret_cast<const RGBcolor*>(card_master()); }

// A binary PGM ("P5", maxval 255) of w x h bytes; false when it is not one.
bool read_pgm(const std::string& path, int w, int h, std::vector<uint8_t>& px) {
    const std::vector<uint8_t> file = qeltest::read_file(path);
    const std::string head = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    // The header must match byte for byte, so a comment or other spacing in it is refused. For 320
    // by 200 the header has 15 bytes and the file must have 64015. The size is tested first, so
    // the comparison cannot run past a short file, and px changes only on success.
    if (file.size() != head.size() + size_t(w) * h || !std::equal(head.begin(), head.end(), file.begin())) return false;
    px.assign(file.begin() + static_cast<long>(head.size()), file.end());
    return true;
}

TEST(TestCard, EveryPrimitiveAndTextKindMatchesThePicture) {
    texttest::TextWorld world(kW, kH);
    texttest::IntpalGuard keep;
    // Fixes the interface colours that the shapes look up, so the picture does not depend on a
    // game's settings.
    primitive_hooks.uicolor = [](int32_t slot) { return slot == 14 ? 6 : slot == 2 ? 11 : slot == 0 ? 14 : 12; };
    frame_hooks.intpal = card_intpal;
    palette16_hooks.intpal = card_intpal;
    draw_card(world.page());
    const Frame* page = world.page();

    // The maker's verdict on the plain-text lines: 255 where it has none.
    qeltest::TempDir dir;
    const std::string src = std::string(QEL_TEST_SOURCE_DIR);
    // The maker is a separate program that reads the glyph list itself, so a fault in the renderer
    // is not repeated in the expected picture.
    ASSERT_EQ(qeltest::run_program({"/usr/bin/python3", src + "/graphics/golden/make_text_card.py",
                                    src + "/../src/graphics/data/glyphs.txt", dir.file("card.pgm")},
                                   dir.path().string()),
              0)
        << "the maker needs python3";
    std::vector<uint8_t> made;
    ASSERT_TRUE(read_pgm(dir.file("card.pgm"), kW, kH, made));
    const uint32_t* master = card_master();
    const qeltest::RGBAImage got = qeltest::image_from_indices(page->image, kW, kH, page->pitch, master);
    auto rgba_of = [&](uint8_t index) {
        const uint32_t c = master[index];
        // Takes red, green and blue out of the palette word in the byte order of the image, with
        // full alpha. Comparing colours instead of indexes lets the same check run on the stored
        // picture.
        return std::array<uint8_t, 4>{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255};
    };
    auto disagreements = [&](const qeltest::RGBAImage& img) {
        long n = 0, decided = 0;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                const uint8_t want = made[size_t(y) * kW + x];
                // Pixels without a verdict are passed over; they are covered only by the
                // comparison with the stored picture.
                if (want == 255) continue;
                decided++;
                const auto px = rgba_of(want);
                n += !std::equal(px.begin(), px.end(), img.rgba.begin() + (size_t(y) * kW + x) * 4);
            }
        // The top 127 rows alone are 40640 pixels, so a maker that decided next to nothing cannot
        // pass by having no disagreements.
        EXPECT_GT(decided, 40000) << "the maker decides the character sets and the plain line";
        return n;
    };
    const long ours_off = disagreements(got);
    EXPECT_EQ(ours_off, 0) << "pixels of the plain-text lines unlike the maker's";
    // ImageMagick compares the top 127 rows, all the maker's, from the files.
    std::vector<uint8_t> made_top(made.begin(), made.begin() + 127 * kW);
    // A 255 left in these rows would be written out as a real colour and fail the file comparison
    // for the wrong reason.
    ASSERT_TRUE(std::find(made_top.begin(), made_top.end(), 255) == made_top.end());
    const std::string ours_file = dir.file("ours_top.png"), made_file = dir.file("made_top.png");
    ASSERT_TRUE(qeltest::write_png(ours_file, qeltest::image_from_indices(page->image, kW, 127, page->pitch, master)));
    ASSERT_TRUE(qeltest::write_png(made_file, qeltest::image_from_indices(made_top.data(), kW, 127, kW, master)));
    // A negative count means the tool could not be run, which is told apart from a count of
    // differing pixels.
    const long ae = qeltest::imagemagick_ae(ours_file, made_file);
    ASSERT_GE(ae, 0) << "ImageMagick's compare is missing (scripts/packages.sh installs imagemagick)";
    EXPECT_EQ(0, ae);

    const std::string golden = src + "/graphics/golden/text_test_card.png";
    if (getenv("QEL_UPDATE_GOLDEN")) {
        // EXPECT above let the test go on, so this has to stop it before a wrong card replaces the
        // stored picture.
        ASSERT_EQ(ours_off, 0) << "not writing " << golden << ": its maker disagrees with our card";
        ASSERT_TRUE(qeltest::write_png(golden, got));
    }
    qeltest::RGBAImage want;
    // Read back from disk even after an update, so a freshly written picture passes through the
    // same two checks.
    ASSERT_TRUE(qeltest::read_png(golden, want)) << golden;
    EXPECT_EQ(disagreements(want), 0) << golden << " disagrees with the maker";
    EXPECT_EQ(0, qeltest::count_differing_pixels(got, want));
}

}  // namespace
