// Reading BMP files: the header checks and their messages, every depth and
// both run-length codings against what ImageMagick reads from the same
// files, and headers that would make a careless reader allocate or write
// too much.
#include "graphics/bmp.h"

#include <gtest/gtest.h>

#include "graphics/image.h"
#include "image_testing.h"
#include "support/bmp_file.h"
#include "support/fixtures.h"
#include "support/images.h"
#include "storage/filelayer.h"
#include "support/tools.h"

namespace {

using qeltest::BmpLayout;
using qeltest::bmp_indexed_rows;
using qeltest::RGBAImage;
using qeltest::TempDir;

// A small picture with a different colour in every pixel, for ImageMagick
// to turn into BMPs of every kind it writes.
RGBAImage many_colours(int w, int h, int levels) {
    // Colours repeat after `levels` pixels, which bounds the palette a file needs: 13x5 pixels
    // with 2 levels hold just two colours. Up to 256 levels stay distinct, because multiplying by
    // the odd number 37 modulo 256 never gives the same red twice.
    RGBAImage img{w, h, std::vector<uint8_t>((size_t)w * h * 4)};
    for (int i = 0; i < w * h; i++) {
        uint8_t* p = &img.rgba[(size_t)i * 4];
        const int k = i % levels;
        p[0] = (uint8_t)(k * 37 % 256);
        p[1] = (uint8_t)(255 - k * 23 % 256);
        p[2] = (uint8_t)(k * 71 % 256);
        p[3] = 255;
    }
    return img;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    return qeltest::read_file(path);
}

uint32_t le32_at(const std::vector<uint8_t>& b, size_t at) {
    // The caller must make sure that four bytes exist from `at`. The top byte is widened to
    // unsigned before the shift, since shifting an int by 24 could reach its sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// Our import as ImageMagick would show it: a 32-bit Surface through the
// file's own colours.
std::string compare_with_imagemagick(const std::string& path, bool with_alpha) {
    // An empty string means that both readers agree. Failures come back as text too, so a caller's
    // comparison with "" prints the reason instead of a bare false.
    RGBAImage theirs;
    if (!qeltest::imagemagick_txt(path, theirs)) return "ImageMagick could not read " + path;
    Surface* ours = IMAGE_IMPORT_AS_SURFACE(path, true);
    if (!ours) return "we could not read " + path;
    // The difference is worked out before the surface is destroyed, because it reads the surface's
    // pixels.
    const std::string diff = imgtest::first_difference(imgtest::surface_rgba(ours), theirs, with_alpha);
    gfx_surfaceDestroy(&ours);
    return diff;
}

// Each header goes through two entry points that must agree. BMPINFO gives the verdict and
// message, and IMAGE_READ_INFO must show verdict 1 as valid but unsupported and verdict 2 as both
// valid and supported.
TEST(BmpHeader, EveryRefusalHasItsMessageAndVerdict) {
    TempDir dir;
    // Builds a 4x2 file that is sound apart from the fields under test. Indexed depths get a full
    // table of 2^bits colours, and 64 pixel bytes are ample even for 32 bits, which need 4 * 2 * 4
    // = 32.
    auto layout = [](uint32_t header, uint16_t bits, uint32_t compression = 0) {
        BmpLayout l;
        l.header_size = header;
        l.width = 4;
        l.height = 2;
        l.bits = bits;
        l.compression = compression;
        if (bits <= 8) l.palette.assign(1u << bits, 0x123456);
        l.pixels.assign(64, 0);
        return l;
    };
    struct Case {
        const char* name;
        BmpLayout layout;
        int32_t verdict;  // BMPINFO: 0 invalid, 1 unsupported, 2 importable
        const char* message;
    };
    BmpLayout topdown = layout(40, 8);
    // In a BMP a negative height means that rows are stored from the top down.
    topdown.height = -2;
    BmpLayout oddmask = layout(56, 32, 3);
    // 0xF800 covers only five bits, so this red channel is not a whole byte.
    oddmask.masks[0] = 0x0000F800;
    oddmask.masks[1] = 0x0000FF00;
    oddmask.masks[2] = 0x000000FF;
    BmpLayout badalpha = layout(56, 32, 3);
    badalpha.masks[0] = 0x00FF0000;
    badalpha.masks[1] = 0x0000FF00;
    badalpha.masks[2] = 0x000000FF;
    // The alpha mask alone is at fault here: the three colour masks are ordinary whole bytes, but
    // this one has four bits.
    badalpha.masks[3] = 0x0F000000;
    // Verdict 1 is for recognised kinds that are not imported, and verdict 0 for values that are
    // rejected as invalid. So 2 bits per pixel gives 1 and 3 bits gives 0. Masks appear in the
    // messages as hexadecimal without leading zeros, in the order red, green, blue, alpha.
    const Case cases[] = {
        {"plain 8-bit", layout(40, 8), 2, ""},
        {"core header", layout(12, 4), 2, ""},
        {"header of 20 bytes", layout(20, 8), 1, "Unsupported DIB header size 20"},
        {"16 bits", layout(40, 16), 1, "Unsupported bitdepth 16"},
        {"2 bits", layout(40, 2), 1, "Unsupported bitdepth 2"},
        {"3 bits", layout(40, 3), 0, "Unsupported bitdepth 3"},
        {"0 bits", layout(40, 0), 0, "Unsupported bitdepth 0"},
        {"RLE4 at 8 bits", layout(40, 8, 2), 0, "Invalid compression scheme 2 in 8bpp BMP"},
        {"RLE8 at 4 bits", layout(40, 4, 1), 0, "Invalid compression scheme 1 in 4bpp BMP"},
        {"RLE8 at 24 bits", layout(40, 24, 1), 0, "Invalid compression scheme 1 in 24bpp BMP"},
        {"bit fields after a 40-byte header", layout(40, 32, 3), 1,
         "Unsupported BMP RGBA bitmasks 0 0 0 0"},
        {"a 16-bit channel mask", oddmask, 1, "Unsupported BMP RGBA bitmasks F800 FF00 FF 0"},
        {"a 4-bit alpha mask", badalpha, 1, "Unsupported BMP RGBA bitmasks FF0000 FF00 FF F000000"},
        {"bit fields at 24 bits", layout(40, 24, 3), 1,
         "Unsupported compression scheme 3 in 24-bit BMP"},
        {"JPEG inside", layout(40, 8, 4), 1, "Unsupported compression scheme 4 in 8-bit BMP"},
        {"top-down rows", topdown, 1, "Unsupported non-flipped image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("x.bmp");
        qeltest::write_bmp(path, c.layout);
        imgtest::Reports reports;
        BITMAPV3INFOHEADER info{};
        std::string msg;
        EXPECT_EQ(c.verdict, BMPINFO(path, info, msg));
        EXPECT_EQ(c.message, msg);
        // Importable files have an empty message, so there is no log line to look for.
        if (*c.message) {
            EXPECT_TRUE(reports.logged(path + ": " + c.message));
        }
        const IMAGEFILEINFO inspected = IMAGE_READ_INFO(path);
        EXPECT_EQ(c.verdict >= 1, inspected.VALID);
        EXPECT_EQ(c.verdict == 2, inspected.SUPPORTED);
        EXPECT_EQ(c.message, inspected.ERROR);
    }
}

TEST(BmpHeader, FilesThatAreNoBmpOrNotThere) {
    TempDir dir;
    imgtest::Reports reports;
    const std::string text = dir.file("notes.bmp");
    // The text starts with PK instead of the BM signature. The space after \x04 also ends the hex
    // escape, which would otherwise take in any hex digits that follow.
    qeltest::write_file(text, std::string("PK\x03\x04 this is no bitmap"));
    BITMAPV3INFOHEADER info{};
    std::string msg;
    EXPECT_EQ(0, BMPINFO(text, info, msg));
    EXPECT_EQ("Is not a BMP file", msg);

    const std::string missing = dir.file("missing.bmp");
    // The same info and msg are passed again, so the earlier "Is not a BMP file" must be replaced
    // rather than kept or added to.
    EXPECT_EQ(0, BMPINFO(missing, info, msg));
    EXPECT_EQ("Couldn't open file", msg);
    EXPECT_TRUE(reports.logged("open_bmp_and_read_header: couldn't open " + missing));
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_SURFACE(missing, true));
    // The palette pointer is null, so the failed open has to end the call before any colour is
    // stored.
    EXPECT_EQ(0, LOADBMPPAL(missing, nullptr));
}

// The red, green and blue masks occupy header bytes 40 to 51 and alpha 52 to 55. A 52-byte header
// therefore keeps three masks and loses alpha, while 56 bytes or more keep all four.
TEST(BmpHeader, ShorterHeadersKeepOnlyTheMasksTheyHold) {
    TempDir dir;
    struct Case {
        uint32_t header;
        bool rgb_kept, alpha_kept;
    } const cases[] = {{40, false, false}, {52, true, false}, {56, true, true},
                       {108, true, true},  {124, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        BmpLayout l;
        l.header_size = c.header;
        l.bits = 24;
        l.masks[0] = 0x00FF0000;
        l.masks[1] = 0x0000FF00;
        l.masks[2] = 0x000000FF;
        l.masks[3] = 0xFF000000;
        l.pixels.assign(4, 0);
        // After a 40-byte header the file goes on with masks, which are not its.
        if (c.header == 40)
            for (uint32_t m : l.masks)
                for (int i = 0; i < 4; i++) l.extra.push_back((uint8_t)(m >> (8 * i)));
        const std::string path = dir.file("m.bmp");
        qeltest::write_bmp(path, l);
        BITMAPFILEHEADER fh{};
        BITMAPV3INFOHEADER info{};
        std::string msg;
        // On success this returns an open file handle greater than 0, which the caller must close;
        // that happens at the end of the loop body.
        const int32_t bf = OPEN_BMP_AND_READ_HEADER(path, fh, info, msg);
        ASSERT_GT(bf, 0) << msg;
        EXPECT_EQ(c.header, info.biSize);
        EXPECT_EQ(c.rgb_kept ? 0x00FF0000u : 0u, info.biRedMask);
        EXPECT_EQ(c.rgb_kept ? 0x000000FFu : 0u, info.biBlueMask);
        EXPECT_EQ(c.alpha_kept ? 0xFF000000u : 0u, info.biAlphaMask);
        file_close(bf);
    }
}

// The result is the position of the lowest set bit when the mask is exactly eight adjacent bits,
// and -1 otherwise. The run need not start on a byte boundary: 0x000001FE gives 1 and 0x7F800000
// gives 23. Seven bits, two separate runs, all 32 bits and zero all give -1.
TEST(BmpPixels, DecodeBitmaskFindsWholeByteChannelsOnly) {
    struct Case {
        uint32_t mask;
        int32_t shift;
    } const cases[] = {{0x000000FF, 0},  {0x0000FF00, 8},  {0x00FF0000, 16}, {0xFF000000, 24},
                       {0, -1},          {0x0000F800, -1}, {0x000001FE, 1},  {0x00FF00FF, -1},
                       {0xFFFFFFFF, -1}, {0x7F800000, 23}, {0x0000007F, -1}};
    for (const Case& c : cases) EXPECT_EQ(c.shift, DECODE_BMP_BITMASK(c.mask)) << std::hex << c.mask;
}

// ---- Against ImageMagick ----------------------------------------------------------------------

class BmpAgainstImageMagick : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // convert tool.
    void SetUp() override { ASSERT_TRUE(qeltest::need_tool("convert", "imagemagick")); }
    // ImageMagick writes the picture as a BMP of the given kind ("BMP3:").
    std::string convert(const RGBAImage& img, const std::vector<std::string>& options,
                        const std::string& kind, const std::string& name) {
        const std::string src = dir.file(name + ".png");
        // Checks in this helper are EXPECT, because ASSERT can only be used in functions that
        // return void. After a failed conversion the path is still returned, and the caller's own
        // checks fail next.
        EXPECT_TRUE(qeltest::write_png(src, img));
        const std::string out = dir.file(name + ".bmp");
        std::vector<std::string> args = {"convert", src};
        args.insert(args.end(), options.begin(), options.end());
        // The kind is joined to the path as ImageMagick's format prefix, so "BMP3:" selects that
        // variant where the .bmp ending alone would not.
        args.push_back(kind + out);
        const qeltest::ToolRun run = qeltest::run_tool(args);
        EXPECT_EQ(0, run.code) << run.err;
        return out;
    }
    TempDir dir;
};

TEST_F(BmpAgainstImageMagick, EveryKindItWritesReadsTheSame) {
    struct Case {
        const char* name;
        RGBAImage img;
        std::vector<std::string> options;
        const char* kind;
        uint32_t header;
        uint16_t bits;
        uint32_t compression;
    };
    // Several widths force row padding to a multiple of four bytes: 9 pixels at 8 bits take 12
    // bytes, and 5 pixels at 24 bits take 15 plus one. The colour counts fit the depth asked for,
    // such as 9 colours in four bits.
    const Case cases[] = {
        {"one bit", many_colours(13, 5, 2), {"-type", "bilevel"}, "BMP3:", 40, 1, 0},
        {"four bits", many_colours(7, 5, 9), {"-type", "palette", "-compress", "none"}, "BMP3:", 40, 4, 0},
        {"eight bits", many_colours(9, 7, 60), {"-type", "palette", "-compress", "none"}, "BMP3:", 40, 8, 0},
        {"RLE8", many_colours(9, 7, 60), {"-type", "palette", "-compress", "RLE"}, "BMP3:", 40, 8, 1},
        {"24 bits", many_colours(5, 3, 15), {"-type", "truecolor"}, "BMP3:", 40, 24, 0},
        {"core header", many_colours(5, 3, 9), {"-type", "palette"}, "BMP2:", 12, 4, 0},
        {"124-byte header", many_colours(6, 4, 24), {"-type", "truecolor"}, "BMP:", 124, 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = convert(c.img, c.options, c.kind, c.name);
        const std::vector<uint8_t> b = read_bytes(path);
        // The highest field read below is the compression at bytes 30 to 33, so 34 bytes are
        // enough for all of them.
        ASSERT_GE(b.size(), 34u);
        // The file is the kind this case is about.
        EXPECT_EQ(c.header, le32_at(b, 14));
        // The file header takes 14 bytes. The 12-byte core header stores width and height in two
        // bytes each, which puts the bit count at 24 instead of 28, and it has no compression
        // field.
        const size_t bitsat = c.header == 12 ? 24 : 28;
        EXPECT_EQ(c.bits, b[bitsat] | b[bitsat + 1] << 8);
        if (c.header != 12) {
            EXPECT_EQ(c.compression, le32_at(b, 30));
        }
        EXPECT_EQ("", compare_with_imagemagick(path, true));
    }
}

TEST_F(BmpAgainstImageMagick, AlphaBitFieldsReadTheSame) {
    RGBAImage img = many_colours(5, 4, 20);
    // Alpha varies from pixel to pixel: i advances by 4, so the values are 0, 52, 104 and onwards,
    // wrapping at 256.
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 3] = (uint8_t)(i * 13 % 256);
    const std::string path = convert(img, {}, "BMP:", "alpha");
    const std::vector<uint8_t> b = read_bytes(path);
    // No variant is forced here, so these two checks make sure that the file really has 32 bits
    // and bit fields (compression 3). Otherwise the comparison would say nothing about alpha
    // masks.
    ASSERT_EQ(32, b[28]);
    ASSERT_EQ(3u, le32_at(b, 30));
    EXPECT_EQ("", compare_with_imagemagick(path, true));
}

// Files made by hand from the layout: the kinds ImageMagick does not write.
TEST_F(BmpAgainstImageMagick, HandMadeFilesReadTheSame) {
    const std::vector<uint32_t> pal16 = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF,
                                         0xFF00FF, 0x808080, 0x400000, 0x004000, 0x000040, 0x404000,
                                         0x004040, 0x400040, 0xC0C0C0, 0xFFFFFF};
    std::vector<uint32_t> pal256(256);
    // Index 2 becomes 0x020406. Only index 255 passes 24 bits, and the mask cuts it from
    // 0x010100FD to 0x0100FD.
    for (int i = 0; i < 256; i++) pal256[i] = (uint32_t)(i * 0x010203) & 0xFFFFFF;
    const std::vector<std::vector<int>> rows4 = {
        {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}, {15, 0, 1, 2, 3, 4, 5}};

    struct Case {
        const char* name;
        BmpLayout layout;
        bool with_alpha;
    };
    std::vector<Case> cases;
    {
        BmpLayout l;  // RLE4: runs, an absolute run of 3 and one of 5 (padded), a delta
        l.width = 8;
        l.height = 3;
        l.bits = 4;
        l.compression = 2;
        l.palette = pal16;
        // Rows are coded from the bottom up. The bottom row ends after seven of its eight pixels.
        // The next one stops at column 5, from where the delta moves to column 6 of the top row,
        // and B C fill columns 6 and 7.
        l.pixels = {0x04, 0x12,                    // 1 2 1 2
                    0x00, 0x03, 0x34, 0x50,        // absolute 3: 3 4 5, no pad
                    0x00, 0x00,                    // end of line
                    0x00, 0x05, 0x67, 0x89, 0xA0, 0x00,  // absolute 5: 6 7 8 9 A, pad
                    0x00, 0x02, 0x01, 0x01,        // delta right 1, up 1
                    0x02, 0xBC,                    // B C
                    0x00, 0x00, 0x00, 0x01};       // (ImageMagick wants the last row ended)
        cases.push_back({"RLE4", l, false});
    }
    {
        BmpLayout l;  // RLE8 with deltas that skip pixels and rows
        l.width = 6;
        l.height = 4;
        l.bits = 8;
        l.compression = 1;
        l.palette = pal256;
        // In the bottom row, columns 2, 3 and 5 are never coded. The absolute run ends at column 3
        // of the second row, and the delta then leads to column 4 of the top row, so the third row
        // is skipped entirely.
        l.pixels = {0x02, 0x10, 0x00, 0x02, 0x02, 0x00, 0x01, 0x20,  // 16 16, skip 2, 32
                    0x00, 0x00,                                      // next row
                    0x00, 0x03, 0x30, 0x31, 0x32, 0x00,              // absolute 3, pad
                    0x00, 0x02, 0x01, 0x02,                          // right 1, up 2
                    0x01, 0x40, 0x00, 0x00, 0x00, 0x01};
        cases.push_back({"RLE8 with deltas", l, false});
    }
    {
        BmpLayout l;  // plain 4 bits, odd width
        l.width = 7;
        l.height = 3;
        l.bits = 4;
        l.palette = pal16;
        l.pixels = bmp_indexed_rows(rows4, 4);
        cases.push_back({"four bits by hand", l, false});
    }
    {
        BmpLayout l;  // core header, 3-byte colour table entries
        l.header_size = 12;
        l.width = 7;
        l.height = 3;
        l.bits = 4;
        l.palette = pal16;
        l.pixels = bmp_indexed_rows(rows4, 4);
        cases.push_back({"core header by hand", l, false});
    }
    {
        BmpLayout l;  // a 108-byte header, 8 bits, width 3 (one pad byte per row)
        l.header_size = 108;
        l.width = 3;
        l.height = 2;
        l.bits = 8;
        l.palette = pal256;
        l.pixels = bmp_indexed_rows({{10, 200, 30}, {40, 50, 255}}, 8);
        cases.push_back({"108-byte header", l, false});
    }
    {
        BmpLayout l;  // 32 bits with bit fields in an unusual order, 56-byte header
        l.header_size = 56;
        l.width = 3;
        l.height = 2;
        l.bits = 32;
        l.compression = 3;
        // Masks apply to a little-endian value, so the file's bytes come in the order red, blue,
        // alpha, green. The second pixel, 40 3 235 11, is therefore red 40, green 11, blue 3 with
        // alpha 235.
        l.masks[0] = 0x000000FF;  // red in the lowest byte
        l.masks[1] = 0xFF000000;
        l.masks[2] = 0x0000FF00;
        l.masks[3] = 0x00FF0000;
        for (int i = 0; i < 6; i++) l.pixels.insert(l.pixels.end(), {(uint8_t)(i * 40), (uint8_t)(i * 3), (uint8_t)(255 - i * 20), (uint8_t)(i * 11)});
        cases.push_back({"32-bit fields, 56-byte header", l, true});
    }
    {
        BmpLayout l;  // 32 bits plain
        l.width = 2;
        l.height = 2;
        l.bits = 32;
        // Without masks the bytes of a pixel are blue, green, red and a fourth one. That fourth
        // byte is left out of this comparison; ThirtyTwoBitAlpha covers it.
        l.pixels = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
        cases.push_back({"32 bits plain", l, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("hand.bmp");
        qeltest::write_bmp(path, c.layout);
        EXPECT_EQ("", compare_with_imagemagick(path, c.with_alpha));
    }
}

// ---- Our own rules -----------------------------------------------------------------------------

Frame* raw_import(const TempDir& dir, const BmpLayout& l) {
    // Each call overwrites the same file. The caller owns the returned frame and must unload it;
    // null means that the import was refused.
    const std::string path = dir.file("raw.bmp");
    qeltest::write_bmp(path, l);
    return FRAME_IMPORT_BMP_RAW(path);
}

TEST(BmpPixels, RunLengthCodesPlacePixelsExactly) {
    TempDir dir;
    BmpLayout l;
    l.width = 4;
    l.height = 2;
    l.bits = 8;
    l.compression = 1;
    l.palette.assign(256, 0);
    // Three 5s, end of line, two 7s, end of picture. The first coded row is the bottom one, so the
    // 5s show up in the last row of the frame, and pixels that no code reaches stay 0.
    l.pixels = {0x03, 0x05, 0x00, 0x00, 0x02, 0x07, 0x00, 0x01};
    Frame* f = raw_import(dir, l);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ((gfxtest::Rows{{7, 7, 0, 0}, {5, 5, 5, 0}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);

    // RLE4 absolute runs: 3 pixels take 2 bytes and no pad; 5 take 3 and a pad.
    l.bits = 4;
    l.compression = 2;
    l.width = 5;
    l.palette.assign(16, 0);
    l.pixels = {0x00, 0x03, 0x12, 0x30, 0x00, 0x00, 0x00, 0x05, 0x45, 0x67, 0x80, 0x00, 0x00, 0x01};
    f = raw_import(dir, l);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ((gfxtest::Rows{{4, 5, 6, 7, 8}, {1, 2, 3, 0, 0}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);
}

TEST(BmpPixels, RunsOutsideThePictureAndCutFilesAreHarmless) {
    TempDir dir;
    BmpLayout l;
    l.width = 3;
    l.height = 2;
    l.bits = 8;
    l.compression = 1;
    l.palette.assign(256, 0);
    // A run far past the right edge, a delta far above the top, then codes
    // that would land again if the reader did not stop, and a cut-off run.
    l.pixels = {0xFF, 0x09, 0x00, 0x02, 0xFF, 0xFF, 0x03, 0x04, 0x00, 0x09, 0x01};
    // The run of 255 nines fills the three columns of the bottom row, and the rest is dropped, not
    // wrapped into the next row. After the delta of 255 by 255 the position is outside, so the 4s
    // must not appear. The last code announces nine pixels but only one byte follows.
    Frame* f = raw_import(dir, l);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ((gfxtest::Rows{{0, 0, 0}, {9, 9, 9}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);
    // Plain pixels cut short read as zeros.
    l.compression = 0;
    // A row of three 8-bit pixels takes four bytes with padding, but the file holds just two. They
    // land in the bottom row, which is stored first.
    l.pixels = {1, 2};
    f = raw_import(dir, l);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ((gfxtest::Rows{{0, 0, 0}, {1, 2, 0}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);
}

TEST(BmpPixels, IndexedDepthsGiveTheFileIndices) {
    TempDir dir;
    // Nine one-bit pixels spill into a second byte, so both the bit order within a byte and the
    // step to the next are tested.
    const gfxtest::Rows rows1 = {{1, 0, 1, 1, 0, 0, 1, 0, 1}, {0, 1, 0, 0, 1, 1, 0, 1, 0}};
    const gfxtest::Rows rows8 = {{0, 17, 255}, {128, 3, 64}};
    struct Case {
        int bits;
        gfxtest::Rows rows;
    } const cases[] = {{1, rows1}, {4, {{1, 15, 7, 0, 9}, {3, 4, 5, 6, 2}}}, {8, rows8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        BmpLayout l;
        l.width = (int)c.rows[0].size();
        l.height = (int)c.rows.size();
        l.bits = (uint16_t)c.bits;
        // All palette entries are the same black, so the expected values can only come from the
        // indices in the file.
        l.palette.assign(1u << c.bits, 0);
        l.pixels = bmp_indexed_rows(c.rows, c.bits);
        Frame* f = raw_import(dir, l);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(c.rows, gfxtest::rows_of(f));
        FRAME_UNLOAD(&f);
    }
}

TEST(BmpPixels, ThirtyTwoBitAlpha) {
    TempDir dir;
    BmpLayout l;
    l.width = 2;
    l.height = 1;
    l.bits = 32;
    // The first pixel is blue 10, green 20, red 30 with a fourth byte of 0. In a plain 32-bit file
    // that byte is taken as alpha even when it is 0 in every pixel, so the picture comes out fully
    // transparent.
    l.pixels = {10, 20, 30, 0, 40, 50, 60, 0};
    const std::string plain = dir.file("plain.bmp");
    qeltest::write_bmp(plain, l);
    Surface* s = IMAGE_IMPORT_AS_SURFACE(plain, false);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(0, s->pixel32(0, 0).a);
    EXPECT_EQ(0, s->pixel32(1, 0).a);
    EXPECT_EQ(30, s->pixel32(0, 0).r);
    EXPECT_EQ(40, s->pixel32(1, 0).b);
    gfx_surfaceDestroy(&s);
    EXPECT_TRUE(IMAGE_READ_INFO(plain).ALPHA);

    // Bit fields without an alpha mask are opaque whatever the fourth byte.
    l.header_size = 56;
    l.compression = 3;
    l.masks[0] = 0x00FF0000;
    l.masks[1] = 0x0000FF00;
    l.masks[2] = 0x000000FF;
    const std::string fields = dir.file("fields.bmp");
    qeltest::write_bmp(fields, l);
    // The pixel bytes are the same as before, so the change from alpha 0 to 255 comes from the
    // header alone.
    s = IMAGE_IMPORT_AS_SURFACE(fields, false);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(255, s->pixel32(0, 0).a);
    EXPECT_EQ(30, s->pixel32(0, 0).r);
    EXPECT_EQ(10, s->pixel32(0, 0).b);
    gfx_surfaceDestroy(&s);
}

TEST(BmpImport, PalettesAndSurfacesOfIndexedFiles) {
    TempDir dir;
    BmpLayout l;
    l.header_size = 12;
    l.width = 2;
    l.height = 1;
    l.bits = 4;
    l.palette.assign(16, 0);
    l.palette[0] = 0x102030;
    l.palette[5] = 0xA0B0C0;
    l.palette[15] = 0xFFFFFF;
    l.pixels = bmp_indexed_rows({{5, 15}}, 4);
    const std::string path = dir.file("core.bmp");
    qeltest::write_bmp(path, l);

    RGBcolor pal[256];
    // The 0x77 filler shows which bytes the loader touches: colours are replaced or cleared, while
    // the alpha byte must survive in both cases.
    for (RGBcolor& c : pal) c.col = 0x77777777;
    // The return value is the file's bit depth, not the number of colours: 4 here, for a table of
    // 16 entries.
    EXPECT_EQ(4, LOADBMPPAL(path, pal));
    EXPECT_EQ(0x77102030u, pal[0].col);  // alpha left as it was
    EXPECT_EQ(0x77A0B0C0u, pal[5].col);
    EXPECT_EQ(0x77000000u, pal[16].col);  // past the table: cleared
    EXPECT_EQ(4, IMAGE_LOAD_PALETTE(path, pal));

    // With false the surface is 8-bit and holds the file's indices. With true, further down, the
    // palette is applied and alpha is set to 255, so index 5 becomes 0xFFA0B0C0.
    Surface* s8 = SURFACE_IMPORT_BMP(path, false);
    ASSERT_NE(nullptr, s8);
    EXPECT_EQ(SF_8bit, s8->format);
    EXPECT_EQ(5, s8->pixel8(0, 0));
    EXPECT_EQ(15, s8->pixel8(1, 0));
    gfx_surfaceDestroy(&s8);
    Surface* s32 = SURFACE_IMPORT_BMP(path, true);
    ASSERT_NE(nullptr, s32);
    EXPECT_EQ(0xFFA0B0C0u, s32->pixel32(0, 0).col);
    gfx_surfaceDestroy(&s32);

    RGBcolor filepal[256] = {};
    Frame* f = IMAGE_IMPORT_AS_FRAME_PALETTED(path, filepal);
    ASSERT_NE(nullptr, f);
    // This way of importing fills the caller's palette along with the frame, so the indices and
    // their colours arrive together.
    EXPECT_EQ(0xA0u, filepal[5].r);
    FRAME_UNLOAD(&f);
}

TEST(BmpImport, TrueColourFilesAreNoRawFrames) {
    TempDir dir;
    BmpLayout l;
    l.bits = 24;
    l.pixels.assign(4, 9);
    const std::string path = dir.file("t.bmp");
    qeltest::write_bmp(path, l);
    imgtest::Reports reports;
    EXPECT_EQ(nullptr, FRAME_IMPORT_BMP_RAW(path));
    // The raw import of a true colour file puts its message on show and returns null, whereas the
    // palette loader below only has to log one and still returns the depth, 24.
    EXPECT_TRUE(reports.shown("frame_import_bmp_raw should not have been called!"));
    RGBcolor pal[256] = {};
    EXPECT_EQ(24, LOADBMPPAL(path, pal));
    EXPECT_TRUE(reports.logged("loadbmppal shouldn't have been called!"));
}

// Sizes no importer may take, whatever the header says: nothing is allocated
// for them and nothing is written past a block.
TEST(BmpImport, RefusesSizesOutsideOneTo4096) {
    TempDir dir;
    struct Case {
        uint32_t header;
        int32_t w, h;
        uint16_t bits;
    } const cases[] = {
        {40, -5, 2, 8},     {40, 0, 2, 8},        {40, 4097, 1, 8},   {40, 1, 4097, 24},
        {40, 2147483647, 1, 32}, {40, -2147483647 - 1, 1, 4}, {12, -3, 2, 8}, {40, 1, 0, 1},
        {40, 100000, 100000, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.bits));
        BmpLayout l;
        l.header_size = c.header;
        l.width = c.w;
        l.height = c.h;
        l.bits = c.bits;
        if (c.bits <= 8) l.palette.assign(1u << c.bits, 0);
        // Sixteen bytes are far fewer than the larger headers promise, so the refusal has to rest
        // on the stated size.
        l.pixels.assign(16, 1);
        const std::string path = dir.file("big.bmp");
        qeltest::write_bmp(path, l);
        imgtest::Reports reports;
        EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_SURFACE(path, true));
        EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_SURFACE(path, false));
        // The raw import takes indexed files only; deeper ones would be turned away for their
        // depth before proving anything about size.
        if (c.bits <= 8) {
            EXPECT_EQ(nullptr, FRAME_IMPORT_BMP_RAW(path));
        }
        EXPECT_TRUE(reports.logged("can't import an image of")) << path;
    }
    // The largest size is fine, however little of it the file holds.
    BmpLayout l;
    l.width = 4096;
    l.height = 3;
    l.bits = 1;
    l.palette.assign(2, 0);
    // A row of 4096 one-bit pixels needs 512 bytes, yet the file has a single one. Its top bit is
    // the first pixel of the bottom row, which is row 2 of three, hence the read at 2 * pitch.
    l.pixels = {0x80};
    Frame* f = raw_import(dir, l);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(4096, f->w);
    EXPECT_EQ(1, f->image[2 * f->pitch]);
    FRAME_UNLOAD(&f);
}

}  // namespace
