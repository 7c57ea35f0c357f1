// Master palettes in "palettes.bin" and the old ".mas" lump, the built-in
// default palette, and colour strings. Files are written from their byte
// layouts and read back byte by byte.
#include "gamedata/masterpal.h"

#include <gtest/gtest.h>

#include "foundation/debuglog.h"
#include "foundation/util.h"
#include "gamedata/gfxdata_testing.h"
#include "support/help_exit.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// A palette whose every component is its own: colour i is (i, i ^ 0x5A, 255 - i).
MasterColours distinct(int salt) {
    // The salt moves red up and blue down and leaves green alone, so a record read from the wrong
    // place shows. distinct(2) starts with red 2, green 0x5A, blue 253. The sums are unsigned and
    // masked to a byte, so they wrap: colour 255 with salt 2 has red 1 and blue 254.
    MasterColours p{};
    for (uint32_t i = 0; i < 256; i++)
        p[i] = ((i + salt) & 255) << 16 | ((i ^ 0x5A) & 255) << 8 | ((255 - i - salt) & 255);
    return p;
}

// The ASSERTs return from this helper at the first wrong colour, which keeps a shifted palette
// from printing 256 failures; the calling test still goes on. Alpha is checked apart from the
// colour, so a palette with stray alpha fails too.
void expect_palette(const MasterPal& pal, const MasterColours& want, const std::string& what) {
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(rgb_of(pal[i]), want[i]) << what << ", colour " << i;
        ASSERT_EQ(pal[i].a, 0) << what << ", colour " << i;
    }
}

void to_master(const MasterColours& c, MasterPal& pal) {
    // Assigns the packed colour whole. The values of distinct() stay below 2^24, so alpha becomes
    // 0 as expect_palette() wants.
    for (int i = 0; i < 256; i++) pal[i].col = c[i];
}

// 16-bit word k of a BSAVE file (after its 7-byte header).
int bsave_word(const std::vector<uint8_t>& file, size_t k) {
    // Low byte first; the cast brings back the sign, so FF FF reads as -1. Word 767 lies in bytes
    // 1541 and 1542, the last two of a 1543-byte file.
    return (int16_t)(file[7 + 2 * k] | file[8 + 2 * k] << 8);
}

// With "palettes.bin" left out, LOADPALETTE has to turn to the old lump, and has nowhere to go if
// that is missing as well.
FixtureGame without_palettes() {
    FixtureGame g;
    g.omit("palettes.bin");
    return g;
}

}  // namespace

// ---- The old lump --------------------------------------------------------------------

TEST(MasterPalette, OldLumpComponentsWidenToEightBitsAndNarrowBack) {
    FixtureGame g = without_palettes();
    // 256 colours of three components in the order red, green, blue, each 0 to 63.
    std::vector<int16_t> comps(768, 0);
    comps[0] = 0, comps[1] = 1, comps[2] = 62, comps[3] = 63;  // colour 0 and red of colour 1
    g.put(g.lump_name("mas"), mas_lump(comps));
    GfxGame game(g);
    MasterPal pal;
    LOADPALETTE(pal, 5);  // the old lump has only the one palette
    EXPECT_EQ(pal[0].r, 0);
    EXPECT_EQ(pal[0].g, 7);
    EXPECT_EQ(pal[0].b, 251);
    EXPECT_EQ(pal[1].r, 255);

    // Saving the starting palette rewrites the old lump too.
    MasterPal out{};
    // Narrowing divides by 4 and drops the rest: 255 and 252 both give 63, 7 gives 1 and 3 gives
    // 0. Blue of colour 255 is component 255 * 3 + 2 = 767, the last word of the lump.
    out[0].r = 255, out[0].g = 7, out[0].b = 3, out[255].b = 252;
    // Makes palette 0 the starting one, the condition for SAVEPALETTE to write the lump along with
    // "palettes.bin".
    GEN[genMasterPalette] = 0;
    ASSERT_TRUE(SAVEPALETTE(out, 0));
    const std::vector<uint8_t> mas = read_file(GAME + ".mas");
    // The 7-byte BSAVE header, then 768 words of two bytes.
    ASSERT_EQ(mas.size(), 7u + 1536u);
    EXPECT_EQ(mas[0], 0xFD);
    // Bytes 5 and 6 of the header hold the length of the data without the header.
    EXPECT_EQ(mas[5] | mas[6] << 8, 1536);
    EXPECT_EQ(bsave_word(mas, 0), 63);
    EXPECT_EQ(bsave_word(mas, 1), 1);
    EXPECT_EQ(bsave_word(mas, 2), 0);
    EXPECT_EQ(bsave_word(mas, 767), 63);

    // Another palette leaves the lump alone.
    const auto before = read_file(GAME + ".mas");
    ASSERT_TRUE(SAVEPALETTE(out, 1));
    EXPECT_EQ(read_file(GAME + ".mas"), before);
}

TEST(MasterPalette, ConvertPaletteTable) {
    // A nonzero v widens to 4v + 3, so 31 gives 127 and 63 reaches the full 255. Zero is a case of
    // its own: it stays 0, or black would turn into a dark grey.
    const struct {
        int32_t in;
        int out;
    } cases[] = {{0, 0}, {1, 7}, {2, 11}, {31, 127}, {62, 251}, {63, 255}};
    for (const auto& c : cases) {
        // The same value in all 768 words lets two components stand for the rest: green of colour
        // 17 is word 52, blue of colour 255 the very last.
        std::vector<int32_t> words(768, c.in);
        MasterPal pal;
        CONVERTPALETTE(words, pal);
        EXPECT_EQ(pal[17].g, c.out) << c.in;
        EXPECT_EQ(pal[255].b, c.out) << c.in;
    }
    // A short array reads as zeros past its end.
    std::vector<int32_t> three = {63, 63, 63};
    MasterPal pal;
    CONVERTPALETTE(three, pal);
    EXPECT_EQ(rgb_of(pal[0]), 0xFFFFFFu);
    EXPECT_EQ(rgb_of(pal[1]), 0u);
}

TEST(MasterPaletteDeathTest, NeitherStoreEndsTheProgram) {
    FixtureGame g = without_palettes();
    GfxGame game(g);
    // The exit message names the game by SOURCERPG, so the path is set by hand after the fixture
    // is opened.
    SOURCERPG = "/games/Lost.rpg";
    MasterPal pal;
    EXPECT_HELP_EXIT(LOADPALETTE(pal, 0), 1, "master palette missing from /games/Lost.rpg");
    // SOURCERPG is global and would carry the path into later tests of this process.
    SOURCERPG = "";
}

// ---- palettes.bin ------------------------------------------------------------------------

TEST(MasterPalette, RecordsFollowTheHeaderAndTheirLength) {
    FixtureGame g;
    // A record of 800 bytes is longer than its 768 of colours, so a reader that steps by 768
    // fails: it would look for palette 2 at byte 1540, inside the colours of palette 1.
    std::vector<uint8_t> file = palettes_bin({distinct(0), distinct(1), distinct(2)}, 4, 800);
    for (size_t i = 4 + 768; i < 4 + 800; i++) file[i] = 0xAA;         // padding of palette 0
    for (size_t i = 4 + 800 + 768; i < 4 + 1600; i++) file[i] = 0xBB;  // padding of palette 1
    g.put("palettes.bin", file);
    GfxGame game(g);
    // Checks the fixture itself before it is used: 4 + 2 * 800 = 1604, and distinct(2) has red 2
    // in colour 0.
    ASSERT_EQ(file[1604], (2 & 255));  // palette 2 starts at byte 1604: red of colour 0
    MasterPal pal;
    LOADPALETTE(pal, 2);
    expect_palette(pal, distinct(2), "palette 2");
    LOADPALETTE(pal, 0);
    expect_palette(pal, distinct(0), "palette 0");
    // Past the last palette: black.
    LOADPALETTE(pal, 9);
    expect_palette(pal, MasterColours{}, "palette 9");

    // Saving palette 1 writes its 800 bytes: 768 of colours and 32 zeros.
    MasterPal out;
    to_master(distinct(7), out);
    // Palette 1 is not the starting palette, so this save must not create the old lump; the last
    // check of the test relies on it.
    GEN[genMasterPalette] = 5;
    ASSERT_TRUE(SAVEPALETTE(out, 1));
    const std::vector<uint8_t> after = read_file(game.file("palettes.bin"));
    ASSERT_EQ(after.size(), file.size());
    // A file of one record in the same layout holds the wanted bytes from byte 4 on, where the
    // saved file has them from 4 + 800 = 804 on.
    const std::vector<uint8_t> want = palettes_bin({distinct(7)}, 4, 800);
    for (size_t i = 0; i < 800; i++) ASSERT_EQ(after[804 + i], want[4 + i]) << "byte " << 804 + i;
    // The padding of palette 1 was filled with 0xBB above, so zeros here prove that the save wrote
    // it and did not skip it.
    for (size_t i = 1572; i < 1604; i++) EXPECT_EQ(after[i], 0) << "byte " << i;
    // The neighbours are untouched.
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 804, file.begin()));
    EXPECT_TRUE(std::equal(after.begin() + 1604, after.end(), file.begin() + 1604));
    EXPECT_FALSE(file_exists(GAME + ".mas"));
}

TEST(MasterPalette, SavingMakesTheFileWithTheCurrentHeader) {
    FixtureGame g;
    g.omit("palettes.bin");
    GfxGame game(g);
    MasterPal out;
    to_master(distinct(3), out);
    // Any number but the 2 saved below keeps the old lump out of this test.
    GEN[genMasterPalette] = 9;
    ASSERT_TRUE(SAVEPALETTE(out, 2));
    const std::vector<uint8_t> file = read_file(game.file("palettes.bin"));
    // Saving palette 2 into a new file must also make room for palettes 0 and 1 before it, hence
    // three records.
    ASSERT_EQ(file.size(), 4u + 3 * 768u);
    EXPECT_EQ(file[0] | file[1] << 8, 4);
    EXPECT_EQ(file[2] | file[3] << 8, 768);
    MasterPal back;
    LOADPALETTE(back, 2);
    expect_palette(back, distinct(3), "saved palette 2");
}

TEST(MasterPalette, DamagedHeadersAreRefusedOnSavingAndGiveTheDefaultOnLoading) {
    struct Case {
        int16_t header, reclen;
    };
    // In turn: a record too short for 768 bytes of colours, a header too short for its own two
    // words, zeros, and a negative value in either word.
    const Case cases[] = {{4, 500}, {2, 768}, {0, 0}, {-4, 768}, {4, -768}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.header) + "/" + std::to_string(c.reclen));
        FixtureGame g;
        g.put("palettes.bin", palettes_bin({distinct(0), distinct(1)}, 4, 768));
        GfxGame game(g);
        // Damage only the two header words.
        std::vector<uint8_t> file = read_file(game.file("palettes.bin"));
        // Low byte first. The shift keeps the sign, so -768 is stored as 00 FD.
        file[0] = (uint8_t)c.header, file[1] = (uint8_t)(c.header >> 8);
        file[2] = (uint8_t)c.reclen, file[3] = (uint8_t)(c.reclen >> 8);
        write_file(game.file("palettes.bin"), file);

        ReportCatcher reports;
        MasterPal out;
        to_master(distinct(5), out);
        EXPECT_FALSE(SAVEPALETTE(out, 1));
        // A refused save must leave the file as it was, byte for byte.
        EXPECT_EQ(read_file(game.file("palettes.bin")), file);
        EXPECT_EQ(reports.logged("ERROR: Could not save master palette 1: palettes.bin is damaged"),
                  1)
            << reports.all();

        MasterPal pal, def;
        LOADPALETTE(pal, 1);
        LOAD_DEFAULT_MASTER_PALETTE(def);
        for (int i = 0; i < 256; i++) ASSERT_EQ(pal[i].col, def[i].col) << i;
        // Two reports: one from the refused save, one from the load that fell back to the default
        // palette.
        EXPECT_EQ(
            reports.logged("palettes.bin is damaged (header length " + std::to_string(c.header) +
                           ", record length " + std::to_string(c.reclen) + ")"),
            2)
            << reports.all();
    }
}

TEST(MasterPalette, NegativeNumbers) {
    FixtureGame g;
    g.put("palettes.bin", palettes_bin({distinct(0), distinct(1)}));
    GfxGame game(g);
    ReportCatcher reports;
    MasterPal pal;
    // A negative number is reported and palette 0 is loaded in its place, unlike a number past the
    // end, which gives black.
    LOADPALETTE(pal, -3);
    expect_palette(pal, distinct(0), "palette -3");
    EXPECT_EQ(reports.logged("loadpalette: invalid palnum -3"), 1) << reports.all();

    // Saving one would write into the header.
    const auto before = read_file(game.file("palettes.bin"));
    // With a 4-byte header and 768-byte records, palette -1 would cover bytes -764 to 3, and the
    // last four of these are the header.
    EXPECT_FALSE(SAVEPALETTE(pal, -1));
    EXPECT_EQ(read_file(game.file("palettes.bin")), before);
    EXPECT_EQ(reports.logged("Could not save master palette -1"), 1) << reports.all();
}

// ---- The built-in palette ----------------------------------------------------------------

TEST(MasterPalette, DefaultPaletteRowsOfTheFormat) {
    const struct {
        int first;
        uint32_t colours[16];
    } rows[] = {
        {0,
         {0x000000, 0x232222, 0x312f2b, 0x3f3b34, 0x4c483c, 0x5d5747, 0x716a54, 0x857c61, 0x9a8f6d,
          0xafa277, 0xc4b581, 0xd8c68b, 0xead694, 0xfdbc3b, 0xfc9d47, 0xfa7d53}},
        {32,
         {0x1f221e, 0x0c0e1c, 0x1c203e, 0x2a305e, 0x39407d, 0x495198, 0x5962b1, 0x6975c4, 0x8084d0,
          0x9793dd, 0xaea2ea, 0xc1b8f1, 0xd3cef7, 0xe2dffc, 0xecebff, 0xf6f6ff}},
        {80,
         {0x4f595a, 0x170000, 0x340000, 0x500000, 0x6b0000, 0x870000, 0xa30000, 0xbf0000, 0xdc2d2d,
          0xfa5f5f, 0xff7f7f, 0xff9d9d, 0xffb9b9, 0xffd0d0, 0xffe1e1, 0xfff1f1}},
        {208,
         {0xe6e0e8, 0x0b230b, 0x0e300e, 0x123d12, 0x154c15, 0x196119, 0x1e771e, 0x228b22, 0x379f37,
          0x3cb23a, 0x44c53d, 0x65d95d, 0x6beb61, 0x98fa90, 0xccffca, 0xe5ffe9}},
        {240,
         {0xffffff, 0x000000, 0x001d48, 0x002c6f, 0x003b95, 0x004bbc, 0x005ae2, 0x076dff, 0x258bff,
          0x43a9ff, 0x61c7ff, 0x85d6ff, 0xa8e2ff, 0xc5ebff, 0xdaf2ff, 0xeef9ff}},
    };
    MasterPal pal;
    LOAD_DEFAULT_MASTER_PALETTE(pal);
    for (const auto& row : rows)
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(pal[row.first + i].col, row.colours[i]) << "colour " << row.first + i;

    // The layout of the rest: greys down the first column from black to
    // white, each row a ramp from dark to light.
    auto light = [&](int i) { return pal[i].r + pal[i].g + pal[i].b; };
    // Row 0 is left out: it has no row before it, and its brightness falls from 596 to 500 between
    // columns 12 and 13. The table above checks it exactly.
    for (int row = 1; row < 16; row++) {
        EXPECT_GT(light(row * 16), light((row - 1) * 16)) << "grey of row " << row;
        const RGBcolor g = pal[row * 16];
        // The greys may be tinted: 0x4f595a in row 5 has components 11 apart.
        EXPECT_LE(std::max({g.r, g.g, g.b}) - std::min({g.r, g.g, g.b}), 24) << "grey " << row;
        // Starts at column 2, since column 0 belongs to the greys. In row 15 the grey is white and
        // column 1 is black, so comparing those two would fail.
        for (int col = 2; col < 16; col++)
            EXPECT_GE(light(row * 16 + col), light(row * 16 + col - 1))
                << "row " << row << " column " << col;
    }
}

// ---- Developer aids -------------------------------------------------------------------------

TEST(MasterPalette, HexDumpWrapsPast88Characters) {
    LogSandbox log;
    const int32_t values[] = {0x1, 0xABCDEF, -1, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};
    // 10 is the indent of the continued line and 6 the least number of digits: 0x10 is padded to
    // 0x000010, while -1 takes eight. The first line has 82 characters after seven values and 91
    // after the eighth.
    DUMP_INTEGER_ARRAY_AS_HEX("int32_t x[11]", values, 10, 6);
    const auto lines = log_lines(log.log());
    ASSERT_EQ(lines.size(), 2u) << log.log();
    // 17 characters of declaration, then 9 a value (11 for -1, wider than 6
    // digits): the line passes 88 with the eighth value.
    EXPECT_TRUE(ENDS_WITH(lines[0],
                          "int32_t x[11] = {0x000001,0xABCDEF,0xFFFFFFFF,0x000010,"
                          "0x000020,0x000030,0x000040,0x000050,"))
        << lines[0];
    EXPECT_TRUE(ENDS_WITH(lines[1], "          0x000060,0x000070,0x000080};")) << lines[1];
}
