// Image files: kinds and inspection with its one-line description, PNG import
// (checked by pngcheck), JPEG import against djpeg, progressive files through
// jpegtran, and the import dispatch.
#include "graphics/image.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "graphics/image_internal.h"
#include "image_testing.h"
#include "support/fixtures.h"
#include "support/images.h"
#include "support/reports.h"
#include "support/scoped.h"
#include "support/tools.h"

namespace {

using qeltest::Bytes;
using qeltest::RGBAImage;
using qeltest::TempDir;

// The signature and header chunk of a PNG, written from the layout: all that
// inspection reads.
std::vector<uint8_t> png_start(uint32_t w, uint32_t h, uint8_t depth, uint8_t colortype) {
    // The chunk's type letters go into the same buffer as its data because a PNG checksum covers
    // both, while the length in front of them is left out of it.
    Bytes ihdr;
    ihdr.str("IHDR");
    // PNG numbers are big-endian, so the high byte goes first: a width of 320 (0x140) becomes 00
    // 00 01 40.
    for (uint32_t v : {w, h}) ihdr.u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v);
    ihdr.u8(depth).u8(colortype).u8(0).u8(0).u8(0);
    const uint32_t crc = lodepng_crc32(ihdr.data().data(), ihdr.size());
    Bytes png;
    // The length 13 counts the data alone: 4 bytes of width, 4 of height and 5 single bytes. The
    // four letters of IHDR don't count.
    png.bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}).u8(0).u8(0).u8(0).u8(13);
    png.bytes(ihdr.data()).u8(crc >> 24).u8(crc >> 16).u8(crc >> 8).u8(crc);
    return png.data();
}

// A binary PPM (P6) of an image with smooth and sharp parts, for cjpeg.
std::string write_ppm(const std::string& path, int w, int h) {
    std::string data = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Red rises from 0 in the first column to 255 in the last, green likewise by rows. The
            // max() keeps an image one pixel wide or high from dividing by zero, which the 4100*1
            // JPEG test relies on.
            data += (char)(x * 255 / std::max(w - 1, 1));
            data += (char)(y * 255 / std::max(h - 1, 1));
            // Blue is a chequerboard of 4*4 squares of 0 and 200, which gives the sharp edges.
            data += (char)(((x / 4 + y / 4) % 2) * 200);
        }
    qeltest::write_file(path, data);
    return path;
}

// djpeg's own decode of a JPEG ("-pnm": P6 for colour, P5 for grey).
bool djpeg_pixels(const std::string& jpeg, RGBAImage& img) {
    const qeltest::ToolRun run = qeltest::run_tool({"djpeg", "-pnm", jpeg});
    if (run.code != 0) return false;
    char kind = 0;
    int w = 0, h = 0, max = 0, used = 0;
    // %n stores how many characters were read so far and isn't counted in sscanf's result, so a
    // full header gives 4, not 5.
    if (sscanf(run.out.c_str(), "P%c %d %d %d%n", &kind, &w, &h, &max, &used) != 4) return false;
    // One whitespace byte parts the header from the pixels. For "P6\n37 21\n255\n" used is 12 and
    // the pixels start at 13. Skipping more whitespace would eat pixels whose values happen to be
    // 10 or 32.
    const size_t at = (size_t)used + 1, per = kind == '6' ? 3 : 1;
    // The loop below indexes straight into the output, so a short output must be refused here.
    if (max != 255 || run.out.size() < at + (size_t)w * h * per) return false;
    img = {w, h, std::vector<uint8_t>((size_t)w * h * 4)};
    for (size_t i = 0; i < (size_t)w * h; i++) {
        const uint8_t* p = (const uint8_t*)run.out.data() + at + i * per;
        img.rgba[i * 4] = p[0];
        // A grey file has one byte per pixel, which is repeated in green and blue so that it
        // compares with an RGBA picture.
        img.rgba[i * 4 + 1] = p[per == 3 ? 1 : 0];
        img.rgba[i * 4 + 2] = p[per == 3 ? 2 : 0];
        img.rgba[i * 4 + 3] = 255;
    }
    return true;
}

std::string jpeg_from_ppm(const TempDir& dir, const std::string& name, int w, int h,
                          bool grey = false) {
    const std::string ppm = write_ppm(dir.file(name + ".ppm"), w, h);
    const std::string out = dir.file(name + ".jpg");
    std::vector<std::string> args = {"cjpeg", "-quality", "85"};
    if (grey) args.push_back("-grayscale");
    args.insert(args.end(), {"-outfile", out, ppm});
    // ASSERT_EQ can't be used in a function that returns a value, so a failed cjpeg is recorded
    // here and the path is returned all the same.
    EXPECT_EQ(0, qeltest::run_tool(args).code);
    return out;
}

// The jpegtran search starts afresh in each test that depends on it, and the
// temporary folder is the test's own.
class Jpeg : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test's body from running, so a missing tool shows up here
    // by name and not as a puzzling failure later.
    void SetUp() override {
        ASSERT_TRUE(qeltest::need_tool("cjpeg", "libjpeg-turbo-progs"));
        ASSERT_TRUE(qeltest::need_tool("djpeg", "libjpeg-turbo-progs"));
        ASSERT_TRUE(qeltest::need_tool("jpegtran", "libjpeg-turbo-progs"));
        // The importer gets a folder of its own, so that whatever tmp_is_empty() finds there was
        // left behind through TMPDIR.
        std::filesystem::create_directories(tmp.path() / "run");
        old_tmpdir = TMPDIR;
        TMPDIR = tmp.file("run") + "/";
        image_forget_jpegtran();
    }
    void TearDown() override {
        TMPDIR = old_tmpdir;
        // What one test found out about jpegtran must not reach the next: after the test with an
        // empty PATH, a remembered "not installed" would make progressive files fail elsewhere.
        image_forget_jpegtran();
    }
    // jpegtran rearranges the coefficients without loss, so the result decodes to the same pixels
    // as the baseline file. Tests may therefore compare it with djpeg's picture of the baseline.
    std::string progressive(const std::string& baseline, const std::string& name) {
        const std::string out = dir.file(name);
        EXPECT_EQ(0, qeltest::run_tool({"jpegtran", "-progressive", "-outfile", out, baseline}).code);
        return out;
    }
    bool tmp_is_empty() const { return std::filesystem::is_empty(tmp.path() / "run"); }
    TempDir dir, tmp;
    std::string old_tmpdir;
};

// None of these files exist, so the answer can't come from contents. The edge cases are upper
// case, a name without a dot, a name that is nothing but an extension, and a dot that belongs to
// the folder and not to the file.
TEST(ImageFiles, KindComesFromTheExtensionAlone) {
    struct Case {
        const char* name;
        IMAGEFILETYPES want;
    } const cases[] = {
        {"photo.JPEG", IMJPEG}, {"photo.jpg", IMJPEG}, {"a/b/c.JpG", IMJPEG}, {"x.bmp", IMBMP},
        {"X.BMP", IMBMP},       {"anim.gif", IMGIF},   {"shot.png", IMPNG},   {"notes.txt", IMUNKNOWN},
        {"png", IMUNKNOWN},     {".png", IMUNKNOWN},   {"dir.png/file", IMUNKNOWN},
        {"", IMUNKNOWN},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, IMAGE_FILE_TYPE(c.name)) << c.name;
    EXPECT_STREQ("Invalid", IMAGETYPE_NAMES[IMUNKNOWN]);
    EXPECT_STREQ("JPEG", IMAGETYPE_NAMES[IMJPEG]);
}

TEST(ImageFiles, GifIsKnownByNameButNeverRead) {
    TempDir dir;
    const std::string gif = dir.file("anim.gif");
    qeltest::write_file(gif, std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;"));
    imgtest::Reports reports;
    const IMAGEFILEINFO info = IMAGE_READ_INFO(gif);
    EXPECT_EQ(IMGIF, info.IMAGETYPE);
    EXPECT_EQ("GIF", info.IMAGETYPE_NAME);
    EXPECT_FALSE(info.VALID);
    EXPECT_FALSE(info.SUPPORTED);
    EXPECT_EQ("Invalid GIF", info.INFO);
    EXPECT_EQ("File extension not recognised", info.ERROR);
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_SURFACE(gif, true));
    EXPECT_TRUE(reports.logged("image_import_as_surface: Unrecognised: " + gif));
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_FRAME_32BIT(gif));
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_FRAME_RAW(gif));
    // This message goes to the error screen, hence shown(); the messages for Surfaces and palettes
    // are looked for in the log.
    EXPECT_TRUE(reports.shown("image_import_as_frame_paletted: invalid image type " + gif));
    RGBcolor pal[256] = {};
    // 0 tells the caller that no palette was loaded; the sixteen-entry PNG further down gives 8.
    EXPECT_EQ(0, IMAGE_LOAD_PALETTE(gif, pal));
    EXPECT_TRUE(reports.logged("load_image_palette: Unrecognised: " + gif));
}

TEST(ImageFiles, DescriptionsAndTheSizeLimit) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool valid, supported;
        const char* info;
        // nullptr stands for an error whose wording isn't pinned down: the text must then be
        // non-empty and the log must mention it.
        const char* error;
    };
    // The bit count described is depth times channels: colour type 2 at depth 8 gives 3*8 = 24,
    // type 4 (grey and alpha) at depth 16 gives 2*16 = 32. The limit of 4096 is inclusive and
    // holds for each side by itself; a larger picture stays valid but is not supported.
    const Case cases[] = {
        {"menu.png", png_start(320, 200, 8, 3), true, true, "PNG, 320*200 pixels, 8-bit color, paletted", ""},
        {"square.png", png_start(4096, 4096, 1, 0), true, true, "PNG, 4096*4096 pixels, 1-bit color", ""},
        {"wide.png", png_start(4097, 10, 8, 3), true, false, "PNG, 4097*10 pixels, 8-bit color, paletted",
         "Too large!"},
        {"tall.png", png_start(10, 5000, 8, 2), true, false, "PNG, 10*5000 pixels, 24-bit color",
         "Too large!"},
        {"rgba.png", png_start(3, 2, 8, 6), true, true, "PNG, 3*2 pixels, 32-bit color, alpha", ""},
        {"greyalpha.png", png_start(3, 2, 16, 4), true, true, "PNG, 3*2 pixels, 32-bit color, alpha", ""},
        {"bad.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}, false, false, "Invalid PNG", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        qeltest::write_file(path, c.bytes);
        // Each case gets a fresh log, so a line written for an earlier file can't satisfy the
        // check for this one.
        imgtest::Reports reports;
        const IMAGEFILEINFO info = IMAGE_READ_INFO(path);
        EXPECT_EQ(c.valid, info.VALID);
        EXPECT_EQ(c.supported, info.SUPPORTED);
        EXPECT_EQ(c.info, info.INFO);
        if (c.error) {
            EXPECT_EQ(c.error, info.ERROR);
        } else {
            EXPECT_FALSE(info.ERROR.empty());
            EXPECT_TRUE(reports.logged("PNGINFO: error "));
        }
    }
    // A missing file has the same description as a damaged one, but its ERROR stays empty and the
    // reason is found in the log alone.
    imgtest::Reports reports;
    const std::string missing = dir.file("missing.png");
    const IMAGEFILEINFO none = IMAGE_READ_INFO(missing);
    EXPECT_FALSE(none.VALID);
    EXPECT_EQ("", none.ERROR);
    EXPECT_EQ("Invalid PNG", none.INFO);
    EXPECT_TRUE(reports.logged("Couldn't open " + missing));
}

TEST(ImageFiles, BmpDescriptions) {
    TempDir dir;
    auto bmp = [&](const char* name, uint16_t bits, uint32_t compression = 0) {
        Bytes b;
        // The pixels start after the 14-byte file header, the 40-byte info header and a palette of
        // 4 bytes for each of 2^bits colours: 54 + 1024 = 1078 for 8 bits. The palette zeros
        // written below must keep to the same size.
        b.str("BM").le32(0).le32(0).le32(54 + (bits <= 8 ? 4u << bits : 0));
        b.le32(40).s32(4).s32(2).le16(1).le16(bits).le32(compression).zeros(20);
        if (bits <= 8) b.zeros(4u << bits);
        // 64 bytes are enough for 4*2 pixels at the deepest case, 32 bits, which takes 32.
        b.zeros(64);
        const std::string path = dir.file(name);
        qeltest::write_file(path, b.data());
        return IMAGE_READ_INFO(path).INFO;
    };
    EXPECT_EQ("BMP, 4*2 pixels, 8-bit color, paletted", bmp("p.bmp", 8));
    EXPECT_EQ("BMP, 4*2 pixels, 32-bit color, alpha", bmp("a.bmp", 32));
    EXPECT_EQ("BMP, 4*2 pixels, 24-bit color", bmp("t.bmp", 24));
    // "Unsupported" is a real BMP depth that the importer doesn't take, "Invalid" a depth that the
    // format doesn't have. Both still give the size.
    EXPECT_EQ("Unsupported BMP, 4*2 pixels, 16-bit color", bmp("s.bmp", 16));
    EXPECT_EQ("Invalid BMP, 4*2 pixels, 3-bit color, paletted", bmp("i.bmp", 3));
}

// ---- PNG -----------------------------------------------------------------------------------

TEST(PngImport, SixteenEntryPaletteKeepsItsIndicesAndEntries) {
    ASSERT_TRUE(qeltest::need_tool("pngcheck", "pngcheck"));
    TempDir dir;
    std::vector<uint32_t> palette;
    for (int i = 0; i < 16; i++) palette.push_back(0xFF000000u | (uint32_t)(i * 0x0F0D0B));
    palette[3] = 0x80102030;  // a translucent entry (tRNS)
    // Seven pixels of 4 bits end in the middle of a byte, so unpacking must skip the padding at
    // the end of each row.
    const int w = 7, h = 3;
    std::vector<uint8_t> indices;
    // 5 and 16 share no factor, so the 21 pixels use every one of the 16 entries, the translucent
    // entry 3 included (i = 7 gives 35 % 16 = 3).
    for (int i = 0; i < w * h; i++) indices.push_back((uint8_t)(i * 5 % 16));
    const std::string path = dir.file("sixteen.png");
    ASSERT_TRUE(qeltest::write_paletted_png(path, w, h, indices, palette, 4));
    const qeltest::ToolRun check = qeltest::run_tool({"pngcheck", path});
    EXPECT_EQ(0, check.code) << check.out;

    RGBcolor pal[256];
    // A filler other than 0 proves that the import itself clears entries 16 to 255.
    for (RGBcolor& c : pal) c.col = 0x55555555;
    Frame* f = FRAME_IMPORT_PALETTED_PNG(path, pal);
    ASSERT_NE(nullptr, f);
    for (int i = 0; i < w * h; i++) EXPECT_EQ(indices[i], f->image[(i / w) * f->pitch + i % w]) << i;
    FRAME_UNLOAD(&f);
    // The palette keeps its alpha, so entry 3 must come back as 0x80102030. The 32-bit import
    // below forces it to 0xFF102030.
    for (int i = 0; i < 16; i++) EXPECT_EQ(palette[i], pal[i].col) << i;
    for (int i = 16; i < 256; i++) EXPECT_EQ(0u, pal[i].col) << i;

    RGBcolor again[256] = {};
    EXPECT_EQ(8, IMAGE_LOAD_PALETTE(path, again));
    EXPECT_EQ(palette[15], again[15].col);

    // As a Surface: the indices in 8 bits, or the colours, opaque, in 32.
    Surface* s8 = IMAGE_IMPORT_AS_SURFACE(path, false);
    ASSERT_NE(nullptr, s8);
    EXPECT_EQ(SF_8bit, s8->format);
    EXPECT_EQ(indices[1], s8->pixel8(1, 0));
    gfx_surfaceDestroy(&s8);
    Frame* f32 = IMAGE_IMPORT_AS_FRAME_32BIT(path);
    ASSERT_NE(nullptr, f32);
    ASSERT_NE(nullptr, f32->surf);
    EXPECT_EQ(SF_32bit, f32->surf->format);
    // The Frame must hold the one reference to its Surface; a second one would keep the pixels
    // alive after FRAME_UNLOAD.
    EXPECT_EQ(1, f32->surf->refcount);
    for (int i = 0; i < w * h; i++)
        EXPECT_EQ(palette[indices[i]] | 0xFF000000u, f32->surf->pixel32(i % w, i / w).col) << i;
    FRAME_UNLOAD(&f32);
}

TEST(PngImport, TrueColourDropsAlphaAndDamageIsReported) {
    TempDir dir;
    // The bytes here are in the order r, g, b, a, while col is written as ARGB: the last pixel 9,
    // 8, 7, 255 reads as 0xFF090807. The first pixel is fully transparent and must still keep its
    // red.
    RGBAImage img{2, 2, {255, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255, 9, 8, 7, 255}};
    const std::string path = dir.file("rgba.png");
    ASSERT_TRUE(qeltest::write_png(path, img));
    Surface* s = IMAGE_IMPORT_AS_SURFACE(path, false);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(SF_32bit, s->format);
    EXPECT_EQ(0xFFFF0000u, s->pixel32(0, 0).col);
    EXPECT_EQ(0xFF00FF00u, s->pixel32(1, 0).col);
    EXPECT_EQ(0xFF090807u, s->pixel32(1, 1).col);
    gfx_surfaceDestroy(&s);

    imgtest::Reports reports;
    RGBcolor pal[256] = {};
    // A true-colour file has no indices to give, so the paletted import refuses it and doesn't
    // reduce its colours.
    EXPECT_EQ(nullptr, FRAME_IMPORT_PALETTED_PNG(path, pal));
    EXPECT_TRUE(reports.logged("FRAME_IMPORT_PALETTED_PNG: error "));

    // A damaged pixel chunk: the header inspects fine, the import fails.
    std::vector<uint8_t> bytes = qeltest::read_file(path);
    // Counted from the end, the closing IEND chunk takes 12 bytes and the checksum of the chunk
    // before it 4, so the 20th byte from the end lies in the last four bytes of the pixel chunk's
    // data.
    bytes[bytes.size() - 20] ^= 0xFF;
    const std::string damaged = dir.file("damaged.png");
    qeltest::write_file(damaged, bytes);
    EXPECT_TRUE(IMAGE_READ_INFO(damaged).SUPPORTED);
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_SURFACE(damaged, true));
    EXPECT_TRUE(reports.logged("SURFACE_IMPORT_PNG: error "));
}

TEST(PngImport, RefusesSizesAbove4096BeforeDecoding) {
    TempDir dir;
    const std::string path = dir.file("wide.png");
    ASSERT_TRUE(qeltest::write_paletted_png(path, 4097, 1, std::vector<uint8_t>(4097, 1),
                                            {0xFF000000, 0xFFFFFFFF}, 1));
    imgtest::Reports reports;
    EXPECT_FALSE(IMAGE_READ_INFO(path).SUPPORTED);
    RGBcolor pal[256] = {};
    // Both importers are called directly, as each must check the size by itself and not count on
    // the caller having looked at SUPPORTED.
    EXPECT_EQ(nullptr, FRAME_IMPORT_PALETTED_PNG(path, pal));
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_SURFACE(path, true));
    EXPECT_TRUE(reports.logged(path + ": can't import an image of 4097*1 pixels"));
}

// ---- JPEG ------------------------------------------------------------------------------------

TEST_F(Jpeg, BaselineMatchesDjpegPixelForPixel) {
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        // Neither 37 nor 21 is a multiple of 8, so the blocks at the right and bottom edges are
        // only partly shown and must be cropped.
        const std::string path = jpeg_from_ppm(dir, grey ? "grey" : "colour", 37, 21, grey);
        const IMAGEFILEINFO info = IMAGE_READ_INFO(path);
        EXPECT_TRUE(info.SUPPORTED);
        EXPECT_EQ(grey ? "JPEG, 37*21 pixels, 8-bit color" : "JPEG, 37*21 pixels, 24-bit color",
                  info.INFO);
        RGBAImage theirs;
        ASSERT_TRUE(djpeg_pixels(path, theirs));
        Surface* ours = IMAGE_IMPORT_AS_SURFACE(path, false);
        ASSERT_NE(nullptr, ours);
        // There is no tolerance: a decoder that rounds or enlarges the colour channels differently
        // from djpeg fails here. The grey file must also arrive as 32-bit pixels, since
        // surface_rgba() reads those.
        EXPECT_EQ("", imgtest::first_difference(imgtest::surface_rgba(ours), theirs));
        gfx_surfaceDestroy(&ours);
    }
}

TEST_F(Jpeg, ProgressiveFilesGoThroughJpegtran) {
    const std::string baseline = jpeg_from_ppm(dir, "base", 40, 24);
    RGBAImage theirs;
    ASSERT_TRUE(djpeg_pixels(baseline, theirs));
    // Names that a shell would take apart, and one that looks like an option.
    const std::string names[] = {"progressive.jpg", "we\"ird; $(touch pwned) `touch pwned2`.jpg"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = progressive(baseline, name);
        const IMAGEFILEINFO info = IMAGE_READ_INFO(path);
        EXPECT_TRUE(info.SUPPORTED);
        EXPECT_EQ("JPEG, 40*24 pixels, 24-bit color, Progressive", info.INFO);
        imgtest::Reports reports;
        Surface* ours = IMAGE_IMPORT_AS_SURFACE(path, true);
        ASSERT_NE(nullptr, ours);
        EXPECT_EQ("", imgtest::first_difference(imgtest::surface_rgba(ours), theirs));
        gfx_surfaceDestroy(&ours);
        EXPECT_TRUE(reports.logged("jpeg_convert_to_baseline"));
        EXPECT_TRUE(tmp_is_empty()) << "the jpegtran_ file stayed";
    }
    // A shell that expanded the second name would run touch and leave these files, either beside
    // the pictures or in the current folder. Both are looked at before the current folder changes
    // below.
    for (const char* name : {"pwned", "pwned2"}) {
        EXPECT_FALSE(qeltest::file_exists(dir.file(name)));
        EXPECT_FALSE(qeltest::file_exists(name));
    }
    // A relative name that starts with "-" is a file, not an option.
    qeltest::InFolder here(dir.path());
    // The bare name is needed for the import: dir.file() would put the folder in front and the
    // name would no longer start with "-".
    progressive(baseline, "-progressive.jpg");
    Surface* dashed = IMAGE_IMPORT_AS_SURFACE("-progressive.jpg", true);
    EXPECT_NE(nullptr, dashed);
    gfx_surfaceDestroy(&dashed);
}

TEST_F(Jpeg, WithoutJpegtranProgressiveFilesAreValidButUnsupported) {
    // The file has to be made first, because progressive() itself needs jpegtran from the real
    // PATH.
    const std::string path = progressive(jpeg_from_ppm(dir, "base", 16, 8), "p.jpg");
    TempDir nothing;
    qeltest::ScopedEnv path_env("PATH", nothing.path().c_str());
    qeltest::ReportCatcher reports;
    const IMAGEFILEINFO info = IMAGE_READ_INFO(path);
    EXPECT_TRUE(info.VALID);
    EXPECT_FALSE(info.SUPPORTED);
    EXPECT_EQ("Progressive, jpegtran not installed", info.ERROR);
    EXPECT_EQ("Unsupported JPEG", info.INFO);
    // The file is tried three times here, twice by inspection and once by import, yet the count
    // below must stay at 1.
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_SURFACE(path, true));
    IMAGE_READ_INFO(path);
    // The user is told once per run.
    EXPECT_EQ(1, reports.logged("Can only read progressive JPEGs when the jpegtran program is "
                                "installed (part of libjpeg-progs)"));
    EXPECT_TRUE(tmp_is_empty());
}

TEST_F(Jpeg, BrokenFilesAndTheirMessages) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool valid;
        const char* error;
    };
    std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', '\n'};
    // Start of image, then a reserved marker (0x02) with its length.
    std::vector<uint8_t> unknown = {0xFF, 0xD8, 0xFF, 0x02, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9};
    // A frame kind this decoder lacks (0xC8, the reserved JPG extension).
    std::vector<uint8_t> lacking = {0xFF, 0xD8, 0xFF, 0xC8, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9};
    // A quantisation table marker whose two-byte length breaks off after one byte.
    std::vector<uint8_t> cut = {0xFF, 0xD8, 0xFF, 0xDB, 0x00};
    // VALID separates a file that is no JPEG or is cut short from one that is sound so far but
    // uses something the decoder lacks. For an unknown marker the error text shows its two bytes,
    // FF02.
    const Case cases[] = {
        {"x.jpg", text, false, "Not a JPEG file"},
        {"empty.jpg", {}, false, "Not a JPEG file"},
        {"unknown.jpg", unknown, true, "Error code FF02"},
        {"lacking.jpg", lacking, true, "Error code 8"},
        {"cut.jpg", cut, false, "Error code 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        qeltest::write_file(path, c.bytes);
        const IMAGEFILEINFO info = IMAGE_READ_INFO(path);
        EXPECT_EQ(c.valid, info.VALID);
        EXPECT_FALSE(info.SUPPORTED);
        EXPECT_EQ(c.error, info.ERROR);
        // Created after the inspection, so that the message found in the log comes from the
        // import.
        imgtest::Reports reports;
        EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_SURFACE(path, true));
        EXPECT_TRUE(reports.logged("ujDecodeFile error "));
    }
    // Unlike a missing PNG, a missing JPEG does fill in ERROR.
    EXPECT_EQ("Could not read file, IO error", IMAGE_READ_INFO(dir.file("missing.jpg")).ERROR);
}

TEST_F(Jpeg, RefusesSizesAbove4096BeforeDecoding) {
    const std::string path = jpeg_from_ppm(dir, "wide", 4100, 1);
    const IMAGEFILEINFO info = IMAGE_READ_INFO(path);
    EXPECT_EQ("Too large!", info.ERROR);
    EXPECT_FALSE(info.SUPPORTED);
    imgtest::Reports reports;
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_SURFACE(path, true));
    EXPECT_TRUE(reports.logged(path + ": can't import an image of 4100*1 pixels"));
}

}  // namespace
