// Image export: BMP files compared byte for byte with files written by hand
// from the layout (and read by ImageMagick), PNG files judged by pngcheck,
// still GIFs read by gifsicle and ImageMagick, and the palette helpers.
#include "graphics/imageexport.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include "graphics/allmodex.h"
#include "graphics/image.h"
#include "image_testing.h"
#include "support/fixtures.h"
#include "support/images.h"
#include "support/tools.h"

namespace {

using qeltest::Bytes;
using qeltest::RGBAImage;
using qeltest::TempDir;

// A master palette where entry i is (i, 255 - i, i * 3).
struct Master {
    // Red and green sum to 255, an odd number, so the two are different in each entry and a
    // swapped channel order can't go unnoticed.
    RGBcolor c[256];
    Master() {
        for (int i = 0; i < 256; i++) {
            c[i].r = (uint8_t)i;
            c[i].g = (uint8_t)(255 - i);
            // The cast keeps the low eight bits, so blue wraps round: entry 86 gives 258, stored
            // as 2.
            c[i].b = (uint8_t)(i * 3);
            c[i].a = 255;
        }
    }
};

// The 54 header bytes of an uncompressed bottom-up BMP, every value given.
Bytes bmp_header(uint32_t size, uint32_t offbits, int32_t w, int32_t h, uint16_t bits,
                 uint32_t imagesize, uint32_t colours) {
    // The calls append in file order, so their sequence is the layout itself. The first line is
    // the 14-byte file header, the next two are the 40-byte info header, and together they make
    // the 54 bytes after which a colour table or the pixels follow.
    Bytes b;
    b.str("BM").le32(size).le16(0).le16(0).le32(offbits);
    b.le32(40).s32(w).s32(h).le16(1).le16(bits).le32(0).le32(imagesize);
    // The two resolution fields come first, then the colours used and the colours that matter.
    // Both colour counts take the same value, which is 0 for a 24-bit file without a table.
    b.le32(2834).le32(2834).le32(colours).le32(colours);
    return b;
}

// Returns the format, width and height as one line. When the tool fails, its error text is
// returned instead, so a comparison against the expected line fails and prints the reason.
std::string identify(const std::string& path) {
    const qeltest::ToolRun run = qeltest::run_tool({"identify", "-format", "%m %w %h", path});
    return run.code == 0 ? run.out : "identify failed: " + run.err;
}

class Export : public testing::Test {
  protected:
    // A failed ASSERT here is fatal, so GoogleTest doesn't run the test body and no test goes on
    // to compare against the output of a tool that isn't there.
    void SetUp() override {
        ASSERT_TRUE(qeltest::need_tool("identify", "imagemagick"));
        ASSERT_TRUE(qeltest::need_tool("convert", "imagemagick"));
    }
    TempDir dir;
    Master master;
};

TEST_F(Export, Bmp24ByteForByte) {
    // Three pixels of three bytes make 9, which isn't a multiple of four, so the padding is
    // exercised. Two padded rows of 12 give 24 image bytes, and 54 + 24 = 78 for the file.
    Surface* s = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(3, 2, SF_32bit, SU_Staging, &s));
    // Each pixel gets its own colour and its three channels differ: pixel 1 is 0x131211, pixel 5
    // is 0x535251. The top byte is 0x80 throughout, and the 24-bit file has no room for it.
    for (int i = 0; i < 6; i++) s->pixel32(i % 3, i / 3).col = 0x80000000u | (uint32_t)(i * 0x101010 + 0x030201);
    const std::string path = dir.file("t.bmp");
    SURFACE_EXPORT_BMP(path, s, master.c);
    // Rows of 9 pixel bytes and 3 zero bytes, the bottom row first; no table.
    Bytes want = bmp_header(78, 54, 3, 2, 24, 24, 0);
    for (int y : {1, 0}) {
        for (int x = 0; x < 3; x++) {
            const RGBcolor c = s->pixel32(x, y);
            want.u8(c.b).u8(c.g).u8(c.r);
        }
        want.zeros(3);
    }
    EXPECT_EQ(want.data(), qeltest::read_file(path));
    // BMP3 is ImageMagick's name for the Windows layout with the 40-byte info header.
    EXPECT_EQ("BMP3 3 2", identify(path));
    RGBAImage theirs;
    // The byte comparison only shows agreement with the expectation built above. Letting another
    // program decode the file shows that the expectation itself is a valid picture.
    ASSERT_TRUE(qeltest::imagemagick_txt(path, theirs));
    EXPECT_EQ("", imgtest::first_difference(imgtest::surface_rgba(s), theirs, false));

    // A Frame backed by the Surface goes the same way.
    Frame* f = FRAME_WITH_SURFACE(s);
    const std::string again = dir.file("f.bmp");
    FRAME_EXPORT_IMAGE(f, again, master.c);
    EXPECT_EQ(want.data(), qeltest::read_file(again));
    FRAME_UNLOAD(&f);
    gfx_surfaceDestroy(&s);
}

TEST_F(Export, Bmp8And4ByteForByte) {
    // 255 is the highest index a byte can hold, so the table has to reach its last entry.
    Frame* f = gfxtest::frame_from_rows({{1, 2, 3}, {4, 5, 255}});
    const std::string p8 = dir.file("e.bmp");
    FRAME_EXPORT_BMP(p8, f, master.c);
    // The pixels start at 54 + 256 * 4 = 1078, after a full table of four-byte entries. Two rows
    // of three pixels, each padded to four bytes, add 8.
    Bytes want8 = bmp_header(1078 + 8, 1078, 3, 2, 8, 8, 256);
    // Table entries run blue, green, red and then a reserved zero. The master's alpha of 255 must
    // not end up in that fourth byte.
    for (const RGBcolor& c : master.c) want8.u8(c.b).u8(c.g).u8(c.r).u8(0);
    want8.bytes({4, 5, 255, 0, 1, 2, 3, 0});
    EXPECT_EQ(want8.data(), qeltest::read_file(p8));
    EXPECT_EQ("BMP3 3 2", identify(p8));

    Palette16* pal = PALETTE16_NEW(16);
    // Runs from 200 down to 95 in steps of 7, so none of the 16 indices maps to itself. An export
    // that skipped this palette and took master colours 0 to 15 would write a different table.
    for (int i = 0; i < 16; i++) pal->col[i] = (uint8_t)(200 - i * 7);
    Frame* f4 = gfxtest::frame_from_rows({{1, 2, 3}, {4, 5, 15}});
    const std::string p4 = dir.file("s.bmp");
    // Passing a 16-colour palette is what makes the general BMP export choose 4 bits a pixel.
    FRAME_EXPORT_BMP(p4, f4, master.c, pal);
    // Sixteen four-byte entries put the pixels at 54 + 64 = 118. Three pixels take two bytes,
    // padded to four, so both rows together again need 8.
    Bytes want4 = bmp_header(118 + 8, 118, 3, 2, 4, 8, 16);
    for (int i = 0; i < 16; i++) {
        const RGBcolor c = master.c[pal->col[i]];
        want4.u8(c.b).u8(c.g).u8(c.r).u8(0);
    }
    // The left pixel of a pair sits in the high half of the byte: 4 and 5 become 0x45. The third
    // pixel, 15, has no partner and gives 0xF0.
    want4.bytes({0x45, 0xF0, 0, 0, 0x12, 0x30, 0, 0});
    EXPECT_EQ(want4.data(), qeltest::read_file(p4));
    EXPECT_EQ("BMP3 3 2", identify(p4));
    RGBAImage theirs;
    ASSERT_TRUE(qeltest::imagemagick_txt(p4, theirs));
    // Joins the two lookups, index to palette entry to master colour, into one table, so that the
    // Frame can be turned into colours the way the file's own table does it.
    RGBcolor through[256] = {};
    for (int i = 0; i < 16; i++) through[i] = master.c[pal->col[i]];
    EXPECT_EQ("", imgtest::first_difference(imgtest::frame_rgba(f4, through), theirs, false));

    // Rows are padded to 4 bytes: 5 pixels at 4 bits and 3 at 8 bits take 4.
    Frame* five = gfxtest::frame_from_rows({{1, 2, 3, 4, 5}});
    const std::string p5 = dir.file("five.bmp");
    FRAME_EXPORT_BMP4(p5, five, master.c, pal);
    const std::vector<uint8_t> b5 = qeltest::read_file(p5);
    // This has to be an ASSERT: the slice below starts 118 bytes in, which would be out of range
    // in a shorter file.
    ASSERT_EQ(118u + 4, b5.size());
    EXPECT_EQ((std::vector<uint8_t>{0x12, 0x34, 0x50, 0}),
              std::vector<uint8_t>(b5.begin() + 118, b5.end()));
    EXPECT_EQ("BMP3 5 1", identify(p5));
    for (Frame** fr : {&f, &f4, &five}) FRAME_UNLOAD(fr);
    PALETTE16_UNLOAD(&pal);
}

TEST_F(Export, BmpRefusals) {
    // Must exist before the first refused call, because the messages are looked up in it
    // afterwards.
    imgtest::Reports reports;
    // These flags give a Frame that has a size but no 8-bit image, which is what both palette
    // exporters must turn down.
    Frame* empty = FRAME_NEW(2, 2, 1, false, false, false, true);
    FRAME_EXPORT_BMP8(dir.file("a.bmp"), empty, master.c);
    EXPECT_TRUE(reports.logged("FRAME_EXPORT_BMP8:  NULL Frame.image"));
    Palette16* pal = PALETTE16_NEW(16);
    FRAME_EXPORT_BMP4(dir.file("b.bmp"), empty, master.c, pal);
    EXPECT_TRUE(reports.logged("FRAME_EXPORT_BMP4:  NULL Frame.image"));
    PALETTE16_UNLOAD(&pal);
    FRAME_UNLOAD(&empty);

    Surface* s8 = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(2, 2, SF_8bit, SU_Staging, &s8));
    SURFACE_EXPORT_BMP(dir.file("c.bmp"), s8, master.c);
    EXPECT_TRUE(reports.shown("surface_export_bmp: SF_8bit not supported"));
    SURFACE_EXPORT_BMP24(dir.file("d.bmp"), s8);
    EXPECT_TRUE(reports.shown("surface_export_bmp24 got 8bit Surface"));
    gfx_surfaceDestroy(&s8);
    // A refusal has to come before the file is created, so not even an empty one may be left
    // behind.
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        EXPECT_FALSE(qeltest::file_exists(dir.file(name))) << name;

    Frame* f = gfxtest::frame_from_rows({{1}});
    // The Frame is fine here and only the folder is missing. The exporter reports the path it
    // couldn't open and doesn't create folders on the way.
    const std::string nowhere = dir.file("no/such/folder/x.bmp");
    FRAME_EXPORT_IMAGE(f, nowhere, master.c);
    EXPECT_TRUE(reports.logged("Error: write_bmp_header: couldn't open " + nowhere));
    FRAME_UNLOAD(&f);
}

TEST_F(Export, UnknownExtensionsWriteNothing) {
    imgtest::Reports reports;
    Frame* f = gfxtest::frame_from_rows({{1, 2}});
    const std::string shot = dir.file("shot.jpg");
    // The extension alone selects the format, so a valid Frame with an unsupported ending must
    // produce a message and no file.
    FRAME_EXPORT_IMAGE(f, shot, master.c);
    EXPECT_FALSE(qeltest::file_exists(shot));
    EXPECT_TRUE(reports.logged("Can't write image: unknown or unsupported file extension: " + shot));
    Surface* s = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(1, 1, SF_32bit, SU_Staging, &s));
    SURFACE_EXPORT_IMAGE(s, dir.file("shot.tga"));
    EXPECT_FALSE(qeltest::file_exists(dir.file("shot.tga")));
    gfx_surfaceDestroy(&s);
    FRAME_UNLOAD(&f);
}

TEST_F(Export, SurfaceExportUsesTheShownPalette) {
    // Green and blue both become i and red stays 0, a palette that can't be mistaken for the
    // fixture's master, where entry 9 has a green of 246 and a blue of 27.
    for (int i = 0; i < 256; i++) INTPAL[i].col = 0xFF000000u | (uint32_t)(i * 0x000101);
    Frame* f = gfxtest::frame_from_rows({{7, 9}});
    Surface* view = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreateFrameView(f, &view));
    const std::string path = dir.file("view.bmp");
    // No palette is passed, so the colour table of this 8-bit view has to come from INTPAL.
    SURFACE_EXPORT_IMAGE(view, path);
    const std::vector<uint8_t> b = qeltest::read_file(path);
    // One row of two pixels is padded to four bytes behind the 1078 bytes of headers and table.
    ASSERT_EQ(1078u + 4, b.size());
    EXPECT_EQ(9, b[54 + 4 * 9]);  // entry 9's blue
    EXPECT_EQ(9, b[54 + 4 * 9 + 1]);
    gfx_surfaceDestroy(&view);
    FRAME_UNLOAD(&f);
    // INTPAL is global, so it is cleared again to keep these colours from reaching later tests.
    for (RGBcolor& c : INTPAL) c.col = 0;
}

// ---- PNG ---------------------------------------------------------------------------------

TEST_F(Export, PngPalettesAndDepthsPassPngcheck) {
    ASSERT_TRUE(qeltest::need_tool("pngcheck", "pngcheck"));
    // A view into a wider Frame: rows lie pitch apart.
    Frame* base = gfxtest::frame_from_rows({{0, 1, 2, 3, 9}, {4, 5, 6, 7, 9}, {8, 9, 10, 15, 9}});
    // Leaves out the column of nines. An exporter that took rows to be 4 bytes apart instead of 5
    // would start the second row with 9, 4, 5, 6.
    Frame* f = FRAME_NEW_VIEW(base, 0, 0, 4, 3);
    Palette16* pal = PALETTE16_NEW(16);
    for (int i = 0; i < 16; i++) pal->col[i] = (uint8_t)(i * 5 + 1);
    // Entry 9 changes from 46 to 11, the colour of entry 2. An encoder that merged equal colours
    // would write pixel 9 as 2, and the raw indices read back below would show it.
    pal->col[9] = pal->col[2];  // twins keep their own indices
    // The depth and entries fields are pieces of text that must occur in pngcheck's verbose
    // output. A null palette stands for the full 256-colour master and so for 8 bits.
    struct Case {
        const char* name;
        Palette16* pal;
        const char* depth;
        const char* entries;
    } const cases[] = {
        {"sixteen.png", pal, "4-bit palette", "16 palette entries"},
        {"full.png", nullptr, "8-bit palette", "256 palette entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        EXPECT_TRUE(FRAME_EXPORT_PNG(f, path, master.c, c.pal));
        const qeltest::ToolRun check = qeltest::run_tool({"pngcheck", "-v", path});
        EXPECT_EQ(0, check.code) << check.out;
        EXPECT_NE(std::string::npos, check.out.find(c.depth)) << check.out;
        EXPECT_NE(std::string::npos, check.out.find(c.entries)) << check.out;
        // The indices come back as written (the file's own rows, unconverted).
        LodePNGState st;
        lodepng_state_init(&st);
        // By default lodepng converts what it decodes to RGBA. With this off it hands over the
        // stored samples, so out holds packed palette indices.
        st.decoder.color_convert = 0;
        unsigned char* out = nullptr;
        unsigned w = 0, h = 0;
        const std::vector<uint8_t> bytes = qeltest::read_file(path);
        ASSERT_EQ(0u, lodepng_decode(&out, &w, &h, &st, bytes.data(), bytes.size()));
        const unsigned bits = st.info_png.color.bitdepth;
        gfxtest::Rows rows(3, std::vector<int>(4));
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++) {
                // Position in bits from the start of the picture. For x = 1, y = 1 at 4 bits it is
                // 20, which is byte 2 with a shift of 0, the low half. At 8 bits it is 40, which
                // is the whole of byte 5.
                const unsigned at = (y * 4 + x) * bits;  // 4 pixels of 4 bits are whole bytes
                rows[y][x] = (out[at / 8] >> (8 - bits - at % 8)) & ((1 << bits) - 1);
            }
        EXPECT_EQ((gfxtest::Rows{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 15}}), rows);
        // lodepng allocates the pixel buffer with malloc and leaves it to the caller. Cleaning up
        // the state doesn't release it.
        free(out);
        lodepng_state_cleanup(&st);
        RGBcolor through[256];
        for (int i = 0; i < 256; i++) through[i] = master.c[c.pal ? c.pal->col[i] : i];
        RGBAImage theirs;
        ASSERT_TRUE(qeltest::imagemagick_txt(path, theirs));
        EXPECT_EQ("", imgtest::first_difference(imgtest::frame_rgba(f, through), theirs));
    }
    // The view goes before the Frame whose pixels it looks into.
    FRAME_UNLOAD(&f);
    FRAME_UNLOAD(&base);
    PALETTE16_UNLOAD(&pal);
}

TEST_F(Export, PngOfTrueColourAndItsFailures) {
    ASSERT_TRUE(qeltest::need_tool("pngcheck", "pngcheck"));
    Surface* s = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(6, 4, SF_32bit, SU_Staging, &s));
    // The product stays within 24 bits, so the top byte remains 0x7F. For pixel 23 blue is 276,
    // which leaves 20 and carries one into green, making it 254.
    for (int i = 0; i < 24; i++) s->pixel32(i % 6, i / 6).col = 0x7F000000u | (uint32_t)(i * 0x0A0B0C);
    // The fast setting may change how the data is packed but not the picture, so both files are
    // held to the same pixels.
    for (bool fast : {false, true}) {
        const std::string path = dir.file(fast ? "fast.png" : "rgb.png");
        EXPECT_TRUE(SURFACE_EXPORT_PNG(s, path, master.c, nullptr, fast));
        EXPECT_EQ(0, qeltest::run_tool({"pngcheck", path}).code);
        RGBAImage theirs;
        ASSERT_TRUE(qeltest::imagemagick_txt(path, theirs));
        // Alpha is dropped: ImageMagick reads it opaque.
        RGBAImage ours = imgtest::surface_rgba(s);
        for (size_t i = 3; i < ours.rgba.size(); i += 4) ours.rgba[i] = 255;
        EXPECT_EQ("", imgtest::first_difference(ours, theirs));
    }
    imgtest::Reports reports;
    EXPECT_FALSE(SURFACE_EXPORT_PNG(s, dir.file("no/such/x.png"), master.c));
    // 79 is lodepng's own code for a file it can't open for writing.
    EXPECT_TRUE(reports.logged("SURFACE_EXPORT_PNG: error 79"));
    gfx_surfaceDestroy(&s);
}

// ---- GIF ---------------------------------------------------------------------------------

TEST(ExportPalettes, BitDepthNeededAndGifPalettes) {
    // The answer is the smallest number of bits whose power of two covers n: 16 still fits 4 bits,
    // 17 needs 5. Zero and one colour need none.
    struct Case {
        int32_t n, bits;
    } const cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {16, 4}, {17, 5}, {255, 8}, {256, 8}, {257, 9}};
    for (const Case& c : cases) EXPECT_EQ(c.bits, BITDEPTH_NEEDED(c.n)) << c.n;

    Master master;
    GIFPALETTE g;
    GIFPALETTE_FROM_PAL(g, master.c);
    EXPECT_EQ(8, g.bitDepth);
    for (int i = 0; i < 256; i++) EXPECT_EQ(master.c[i].col, g.colors[i].col);

    Palette16* pal = PALETTE16_NEW(16);
    for (int i = 0; i < 16; i++) pal->col[i] = (uint8_t)(100 + i);
    // The same g is filled a second time on purpose, so entries left over from the full palette
    // would be noticed.
    GIFPALETTE_FROM_PAL(g, master.c, pal);
    // Sixteen colours plus the twin of colour 0 make 17 entries, one too many for 4 bits.
    EXPECT_EQ(5, g.bitDepth);
    for (int i = 0; i < 16; i++) EXPECT_EQ(master.c[100 + i].col, g.colors[i].col);
    EXPECT_EQ(master.c[100].col, g.colors[16].col);  // colour 0's twin
    // The first call had put master colour 17 here, with its alpha of 255, so a zero shows that
    // the unused rest is cleared.
    EXPECT_EQ(0u, g.colors[17].col);
    PALETTE16_UNLOAD(&pal);
    // No colours at all still makes a palette GIF can hold (two entries).
    Palette16* none = PALETTE16_NEW(0);
    GIFPALETTE_FROM_PAL(g, master.c, none);
    // BITDEPTH_NEEDED gives 0 for so few entries, so the depth has to be raised to 1 separately.
    EXPECT_EQ(1, g.bitDepth);
    PALETTE16_UNLOAD(&none);
}

class GifExport : public Export {
  protected:
    void SetUp() override {
        // The override replaces the base version, so without this call the ImageMagick tools would
        // go unchecked.
        Export::SetUp();
        ASSERT_TRUE(qeltest::need_tool("gifsicle", "gifsicle"));
    }
    // The exit code is ignored. If gifsicle fails, the text searched for is missing and the
    // caller's check prints what did come out.
    std::string info(const std::string& path) {
        return qeltest::run_tool({"gifsicle", "--info", path}).out;
    }
};

TEST_F(GifExport, SpriteThroughItsPalette16) {
    Palette16* pal = PALETTE16_NEW(16);
    for (int i = 0; i < 16; i++) pal->col[i] = (uint8_t)(10 + i * 3);
    Frame* f = gfxtest::frame_from_rows({{0, 1, 2, 3}, {15, 0, 7, 0}});
    const std::string opaque = dir.file("opaque.gif"), clear = dir.file("clear.gif");
    FRAME_EXPORT_IMAGE(f, opaque, master.c, pal);
    FRAME_EXPORT_GIF(f, clear, master.c, pal, true);
    for (const std::string& path : {opaque, clear}) {
        const std::string text = info(path);
        EXPECT_NE(std::string::npos, text.find("logical screen 4x2")) << text;
        // The 17 entries, twin included, round up to a table of 32.
        EXPECT_NE(std::string::npos, text.find("global color table [32]")) << text;
        EXPECT_EQ(std::string::npos, text.find("loop")) << text;
    }
    RGBcolor through[256] = {};
    for (int i = 0; i < 16; i++) through[i] = master.c[pal->col[i]];
    RGBAImage want = imgtest::frame_rgba(f, through), theirs;
    // Colour 0 is written as its twin and stays opaque.
    ASSERT_TRUE(qeltest::imagemagick_txt(opaque, theirs));
    EXPECT_EQ("", imgtest::first_difference(want, theirs));
    // With transparency index 0 is see-through; every other pixel is as before.
    ASSERT_TRUE(qeltest::imagemagick_txt(clear, theirs));
    for (int i = 0; i < 8; i++) {
        // Steps by pitch and not by width, as rows need not be adjacent. Pixel 5 is row 1, column
        // 1, which holds 0, so pixels 0, 5 and 7 are the clear ones.
        const bool see_through = f->image[i / 4 * f->pitch + i % 4] == 0;
        EXPECT_EQ(see_through ? 0 : 255, theirs.rgba[i * 4 + 3]) << i;
        if (see_through) continue;
        for (int c = 0; c < 3; c++) EXPECT_EQ(want.rgba[i * 4 + c], theirs.rgba[i * 4 + c]) << i;
    }
    FRAME_UNLOAD(&f);
    PALETTE16_UNLOAD(&pal);
}

TEST_F(GifExport, TrueColourSurfacesAndRefusals) {
    Surface* s = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(7, 3, SF_32bit, SU_Staging, &s));
    const uint32_t cols[] = {0xFF102030, 0xFFF0E0D0, 0xFF00FF00, 0xFF808080};
    for (int i = 0; i < 21; i++) s->pixel32(i % 7, i / 7).col = cols[i % 4];
    const std::string path = dir.file("true.gif");
    SURFACE_EXPORT_IMAGE(s, path);
    // Four colours fit the palette exactly.
    RGBAImage theirs;
    ASSERT_TRUE(qeltest::imagemagick_txt(path, theirs));
    EXPECT_EQ("", imgtest::first_difference(imgtest::surface_rgba(s), theirs));
    const std::string dithered = dir.file("dithered.gif");
    // Dithering spreads the error between wanted and available colours. All four colours are in
    // the palette, so there is no error and the pixels must come out unchanged.
    SURFACE_EXPORT_GIF(s, dithered, true);
    ASSERT_TRUE(qeltest::imagemagick_txt(dithered, theirs));
    EXPECT_EQ("", imgtest::first_difference(imgtest::surface_rgba(s), theirs));

    imgtest::Reports reports;
    SURFACE_EXPORT_GIF(nullptr, dir.file("a.gif"));
    EXPECT_TRUE(reports.logged("Error: SURFACE_EXPORT_GIF: NULL Surface"));
    Surface* view = nullptr;
    // The view is 3 pixels wide inside rows of 7, so its pixels aren't contiguous and the exporter
    // must refuse it.
    ASSERT_EQ(0, gfx_surfaceCreateView(s, 1, 0, 3, 3, &view));
    SURFACE_EXPORT_GIF(view, dir.file("b.gif"));
    EXPECT_TRUE(reports.logged("Error: SURFACE_EXPORT_GIF: pitch doesn't match width"));
    gfx_surfaceDestroy(&view);
    Surface* s8 = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(2, 2, SF_8bit, SU_Staging, &s8));
    SURFACE_EXPORT_GIF(s8, dir.file("c.gif"));
    EXPECT_TRUE(reports.logged("Error: SURFACE_EXPORT_GIF: 8bit Surface"));
    gfx_surfaceDestroy(&s8);
    for (const char* name : {"a.gif", "b.gif", "c.gif"})
        EXPECT_FALSE(qeltest::file_exists(dir.file(name))) << name;

    Frame* tall = gfxtest::frame_from_rows({{1}, {2}});
    Frame* tallview = FRAME_NEW_VIEW(tall, 0, 0, 1, 2);
    FRAME_EXPORT_GIF(tallview, dir.file("ok.gif"), master.c);  // pitch 1 is its width
    EXPECT_TRUE(qeltest::file_exists(dir.file("ok.gif")));
    Frame* wide = gfxtest::frame_from_rows({{1, 2, 3}, {4, 5, 6}});
    // Two columns out of three give a pitch of 3 and a width of 2. Together with the accepted
    // one-column view this shows that the gap between rows is the reason for refusal, not being a
    // view.
    Frame* wideview = FRAME_NEW_VIEW(wide, 1, 0, 2, 2);
    FRAME_EXPORT_GIF(wideview, dir.file("d.gif"), master.c);
    EXPECT_TRUE(reports.shown("FRAME_EXPORT_GIF: pitch doesn't match width"));
    EXPECT_FALSE(qeltest::file_exists(dir.file("d.gif")));
    const std::string nowhere = dir.file("no/such/e.gif");
    FRAME_EXPORT_GIF(tall, nowhere, master.c);
    EXPECT_TRUE(reports.logged("GifWriter(" + nowhere + ") failed"));
    // Each view is listed ahead of the Frame it was made from, and the loop keeps that order.
    for (Frame** fr : {&tallview, &tall, &wideview, &wide}) FRAME_UNLOAD(fr);
    gfx_surfaceDestroy(&s);
}

}  // namespace
