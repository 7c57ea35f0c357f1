// Colour matching: the nearest-colour rule and its edge cases (expected
// indices worked out by hand from the distance formula), the sorted search
// against the linear one, Surface quantizing and 8-bit import.
#include "graphics/colormatch.h"

#include <gtest/gtest.h>

#include <random>

#include "graphics/image.h"
#include "image_testing.h"
#include "support/bmp_file.h"
#include "support/fixtures.h"
#include "support/images.h"

namespace {

using qeltest::TempDir;

RGBcolor rgb(int r, int g, int b, int a = 255) {
    RGBcolor c;
    c.r = (uint8_t)r;
    c.g = (uint8_t)g;
    c.b = (uint8_t)b;
    c.a = (uint8_t)a;
    return c;
}

// Every entry a colour far from everything the tests look for.
struct Palette {
    RGBcolor c[256];
    Palette() {
        for (RGBcolor& e : c) e = rgb(0, 255, 255);
    }
};

Surface* surface_of(const std::vector<RGBcolor>& px, int w) {
    const int h = (int)px.size() / w;
    Surface* s = nullptr;
    EXPECT_EQ(0, gfx_surfaceCreate(w, h, SF_32bit, SU_Staging, &s));
    for (int i = 0; i < w * h; i++) s->pixel32(i % w, i / w) = px[i];
    return s;
}

TEST(NearColor, TiesExactMatchesAndLimits) {
    Palette p;
    p.c[5] = rgb(100, 102, 100);  // 4 * 2 * 2 = 16 from (100, 100, 100)
    p.c[7] = rgb(100, 98, 100);   // the same distance
    EXPECT_EQ(5, NEARCOLOR(p.c, 100, 100, 100));
    EXPECT_EQ(7, NEARCOLOR(p.c, 100, 100, 100, 6));
    EXPECT_EQ(7, NEARCOLOR(p.c, 100, 100, 100, 0, -1, 5));  // 5 avoided
    p.c[3] = p.c[9] = rgb(100, 100, 100);
    EXPECT_EQ(3, NEARCOLOR(p.c, 100, 100, 100));
    EXPECT_EQ(9, NEARCOLOR(p.c, 100, 100, 100, 4));
    EXPECT_EQ(0, NEARCOLOR(p.c, 100, 100, 100, 256));
    EXPECT_EQ(0, NEARCOLOR(p.c, 100, 100, 100, 1000));
    EXPECT_EQ(3, NEARCOLOR(p.c, 100, 100, 100, -5));  // nothing before entry 0 is read
    // The hint answers when it holds exactly the colour, even above a twin,
    // and only from FIRSTINDEX on.
    EXPECT_EQ(9, NEARCOLOR(p.c, 100, 100, 100, 0, 9));
    EXPECT_EQ(3, NEARCOLOR(p.c, 100, 100, 100, 0, 5));
    EXPECT_EQ(9, NEARCOLOR(p.c, 100, 100, 100, 4, 3));
    EXPECT_EQ(3, NEARCOLOR(p.c, 100, 100, 100, 0, 300));
    // The index form finds the entry itself or a lower twin.
    EXPECT_EQ(5, NEARCOLOR(p.c, 5, 0));
    EXPECT_EQ(3, NEARCOLOR(p.c, 9, 0));
    EXPECT_EQ(9, NEARCOLOR(p.c, 3, 4));
}

TEST(NearColor, RedAbove255CountsFullyOnlyInTheRedDifference) {
    // Worked out from the formula for (300, 0, 0), rmean from red held to 255:
    // (100,0,0) 107656, (115,0,80) 107732; with rmean from 300 itself the
    // second would win (111250 against 110124).
    Palette a;
    a.c[1] = rgb(100, 0, 0);
    a.c[2] = rgb(115, 0, 80);
    EXPECT_EQ(1, NEARCOLOR(a.c, 300, 0, 0, 1));
    // (100,0,0) 107656 and (105,0,45) 107429 from red 300; from red 255 the
    // first would win (64661 against 65463).
    Palette b;
    b.c[1] = rgb(100, 0, 0);
    b.c[2] = rgb(105, 0, 45);
    EXPECT_EQ(2, NEARCOLOR(b.c, 300, 0, 0, 1));
    EXPECT_EQ(1, NEARCOLOR(b.c, 255, 0, 0, 1));
}

TEST(NearColor, ComponentsFarOutsideTheByteRangeFindNothingNearer) {
    // 4 * 400 * 400 = 640000 is below the starting best of 1000000, 4 * 500 *
    // 500 is not: far-out components answer 0 as the plain formula would, with
    // no overflow on the way (UBSan watches the tests).
    Palette p;
    p.c[7] = rgb(0, 0, 0);
    const struct {
        int32_t r, g, b, want;
    } cases[] = {
        {0, -400, 0, 7},
        {0, -500, 0, 0},
        {0, INT32_MIN, 0, 0},
        {0, INT32_MAX, 0, 0},
        {INT32_MAX, INT32_MAX, INT32_MAX, 0},
        {INT32_MIN, 0, INT32_MIN, 0},
        {-700, 0, 0, 7},  // 2 * 700 * 700 = 980000
        {-708, 0, 0, 0},
        {0, 0, -570, 7},  // (767 * 570 * 570) >> 8 = 973431
        {0, 0, -708, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, NEARCOLOR(p.c, c.r, c.g, c.b)) << c.r << ", " << c.g << ", " << c.b;
}

TEST(NearColor, DistanceAndPaletteMapping) {
    Palette p;
    p.c[0] = rgb(10, 20, 30);
    p.c[1] = rgb(40, 60, 10);
    // rmean (10 + 40) >> 1 = 25: (537 * 900) >> 8 = 1887, 4 * 1600 = 6400,
    // (742 * 400) >> 8 = 1159.
    EXPECT_EQ(1887 + 6400 + 1159, COLOR_DISTANCE(p.c, 0, 1));
    EXPECT_EQ(0, COLOR_DISTANCE(p.c, 1, 1));

    Palette master;
    master.c[0] = rgb(0, 0, 0);
    master.c[4] = rgb(200, 10, 10);
    master.c[8] = rgb(200, 10, 10);
    master.c[6] = rgb(0, 0, 0);
    RGBcolor input[3] = {rgb(0, 0, 0), rgb(190, 12, 8), rgb(1, 2, 3)};
    int32_t mapping[2] = {0, 8};
    FIND_PALETTE_MAPPING(input, 3, master.c, mapping, 2, 1);
    EXPECT_EQ(6, mapping[0]);  // index 0 is below FIRSTINDEX
    EXPECT_EQ(4, mapping[1]);  // the hint 8 is no exact match: the lowest nearest wins
    int32_t hinted[1] = {8};
    RGBcolor exact[1] = {rgb(200, 10, 10)};
    FIND_PALETTE_MAPPING(exact, 1, master.c, hinted, 1, 0);
    EXPECT_EQ(8, hinted[0]);
}

// The grid search must answer exactly what the linear search answers.
TEST(NearColor, GridSearchAgreesWithTheLinearOne) {
    std::mt19937 rng(1234);
    auto byte = [&] { return (int)(rng() & 0xFF); };
    std::vector<Palette> palettes(6);
    for (int i = 0; i < 256; i++) {
        palettes[0].c[i] = rgb(byte(), byte(), byte());
        palettes[1].c[i] = rgb(byte(), 77, byte());                         // one green for all
        palettes[2].c[i] = rgb(i / 16 * 17, i % 16 * 17, (i * 7) % 256);    // a grid
        palettes[3].c[i] = rgb(byte() & 0xF0, byte() & 0xC0, byte() & 0x80);  // many twins
        palettes[4].c[i] = rgb(i, i, i);
        palettes[5].c[i] = rgb(byte() / 2 + 64, byte() / 2 + 64, byte() / 2 + 64);
    }
    for (size_t n = 0; n < palettes.size(); n++) {
        for (int first : {0, 1, 17, 255, 256}) {
            const NearColorSearch search(palettes[n].c, first);
            for (int k = 0; k < 4000; k++) {
                const int r = byte(), g = byte(), b = byte();
                const int near = k % 2 ? byte() : -1;  // a hint, right or wrong, changes nothing
                ASSERT_EQ(NEARCOLOR(palettes[n].c, r, g, b, first), search.find(r, g, b, near))
                    << "palette " << n << " first " << first << " colour " << r << "," << g << ","
                    << b;
            }
        }
    }
}

// ---- Quantizing Surfaces -------------------------------------------------------------------

TEST(QuantizeSurface, TransparencyAlphaAndNearestColours) {
    Palette p;
    p.c[0] = rgb(0, 0, 0);
    p.c[1] = rgb(12, 12, 12);
    p.c[2] = rgb(250, 0, 0);
    p.c[3] = rgb(0, 0, 0);
    const std::vector<RGBcolor> px = {rgb(0, 0, 0), rgb(10, 10, 10), rgb(240, 5, 5),
                                      rgb(240, 5, 5, 0), rgb(0, 0, 0, 7), rgb(12, 12, 12)};
    QUANTIZEOPTIONS opt;
    opt.FIRSTINDEX = 1;
    opt.TRANSPARENCY = rgb(0, 0, 0, 0);
    Surface* s = surface_of(px, 3);
    Frame* f = QUANTIZE_SURFACE(s, p.c, opt);
    EXPECT_EQ(nullptr, s);
    ASSERT_NE(nullptr, f);
    // Pure black is the transparency colour whatever its alpha; alpha 0 is
    // transparent whatever its colour.
    EXPECT_EQ((gfxtest::Rows{{0, 1, 2}, {0, 0, 1}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);

    // A transparency colour with an alpha byte matches nothing.
    opt.TRANSPARENCY = rgb(0, 0, 0, 255);
    s = surface_of(px, 3);
    f = QUANTIZE_SURFACE(s, p.c, opt);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ((gfxtest::Rows{{3, 1, 2}, {0, 3, 1}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);
}

TEST(QuantizeSurface, EightBitSurfacesAreRefusedAndReleased) {
    imgtest::Reports reports;
    Surface* s = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(2, 2, SF_8bit, SU_Staging, &s));
    Palette p;
    EXPECT_EQ(nullptr, QUANTIZE_SURFACE(s, p.c, QUANTIZEOPTIONS{}));
    EXPECT_EQ(nullptr, s);
    EXPECT_TRUE(reports.shown(
        "quantize_surface only works on 32 bit Surfaces (bad image_import_as_frame_quantized call?)"));
}

TEST(QuantizeSurface, DitheringAndItsPitchMismatch) {
    Palette p;
    for (RGBcolor& c : p.c) c = rgb(0, 0, 0);
    p.c[2] = rgb(255, 255, 255);
    std::vector<RGBcolor> grey(8 * 4, rgb(128, 128, 128));
    QUANTIZEOPTIONS opt;
    opt.FIRSTINDEX = 1;
    opt.DITHER = true;
    Surface* s = surface_of(grey, 8);
    Frame* f = QUANTIZE_SURFACE(s, p.c, opt);
    ASSERT_NE(nullptr, f);
    int white = 0;
    for (int i = 0; i < 32; i++) {
        const int v = f->image[i / 8 * f->pitch + i % 8];
        EXPECT_NE(0, v);  // never the transparent index
        white += v == 2;
    }
    EXPECT_GT(white, 8);  // a mix, not one flat colour
    EXPECT_LT(white, 24);
    FRAME_UNLOAD(&f);

    // A view narrower than its rows cannot be dithered: it is reported and
    // converted by nearest colour, no pixel left unset.
    Surface* wide = surface_of(std::vector<RGBcolor>(8 * 2, rgb(200, 200, 200)), 8);
    Surface* view = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreateView(wide, 1, 0, 5, 2, &view));
    gfx_surfaceDestroy(&wide);
    imgtest::Reports reports;
    f = QUANTIZE_SURFACE(view, p.c, opt);
    EXPECT_EQ(nullptr, view);
    ASSERT_NE(nullptr, f);
    EXPECT_TRUE(reports.shown("Can't call dither_image due to pitch mismatch"));
    EXPECT_EQ((gfxtest::Rows{{2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);
}

// ---- 8-bit import --------------------------------------------------------------------------------

TEST(Import8Bit, TrueColourFilesMapFromIndexOne) {
    TempDir dir;
    Palette master;
    master.c[0] = rgb(0, 0, 0);
    master.c[1] = rgb(20, 20, 20);
    master.c[2] = rgb(200, 0, 0);
    qeltest::RGBAImage img{4, 1, {0, 0, 0, 255, 30, 30, 30, 255, 210, 5, 5, 255, 210, 5, 5, 0}};
    const std::string path = dir.file("true.png");
    ASSERT_TRUE(qeltest::write_png(path, img));
    // The PNG's alpha is dropped on the way, so only black turns transparent.
    Frame* f = IMAGE_IMPORT_AS_FRAME_8BIT(path, master.c, true, rgb(0, 0, 0, 0));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ((gfxtest::Rows{{0, 1, 2, 2}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);
    // No transparency colour: black maps to the nearest entry from 1 up.
    f = IMAGE_IMPORT_AS_FRAME_8BIT(path, master.c, false, rgb(255, 255, 255, 255));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ((gfxtest::Rows{{1, 1, 2, 2}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);

    // A 32-bit BMP keeps its alpha: a pixel of alpha 0 gives 0.
    qeltest::BmpLayout l;
    l.width = 2;
    l.bits = 32;
    l.pixels = {5, 5, 210, 0, 5, 5, 210, 255};
    const std::string bmp = dir.file("alpha.bmp");
    qeltest::write_bmp(bmp, l);
    f = IMAGE_IMPORT_AS_FRAME_8BIT(bmp, master.c, true, rgb(255, 255, 255, 255));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ((gfxtest::Rows{{0, 2}}), gfxtest::rows_of(f));
    FRAME_UNLOAD(&f);
}

TEST(Import8Bit, PalettedFilesThroughTheirOwnPalette) {
    TempDir dir;
    Palette master;
    master.c[0] = rgb(0, 0, 0);
    master.c[1] = rgb(1, 1, 1);
    master.c[5] = rgb(0, 0, 250);
    master.c[9] = rgb(255, 255, 0);
    const std::string path = dir.file("pal.png");
    ASSERT_TRUE(qeltest::write_paletted_png(path, 3, 1, {0, 1, 2},
                                            {0xFF000000, 0xFF0000F0, 0xFFF0F010}, 8));
    Frame* keep = IMAGE_IMPORT_AS_FRAME_8BIT(path, master.c, true);
    ASSERT_NE(nullptr, keep);
    EXPECT_EQ((gfxtest::Rows{{0, 5, 9}}), gfxtest::rows_of(keep));
    FRAME_UNLOAD(&keep);
    Frame* all = IMAGE_IMPORT_AS_FRAME_8BIT(path, master.c, false);
    ASSERT_NE(nullptr, all);
    EXPECT_EQ((gfxtest::Rows{{1, 5, 9}}), gfxtest::rows_of(all));
    FRAME_UNLOAD(&all);

    // The same through an 8-bit BMP.
    qeltest::BmpLayout l;
    l.width = 3;
    l.palette = std::vector<uint32_t>(256, 0);
    l.palette[1] = 0x0000F0;
    l.palette[2] = 0xF0F010;
    l.pixels = qeltest::bmp_indexed_rows({{0, 1, 2}}, 8);
    const std::string bmp = dir.file("pal.bmp");
    qeltest::write_bmp(bmp, l);
    all = IMAGE_IMPORT_AS_FRAME_8BIT(bmp, master.c, false);
    ASSERT_NE(nullptr, all);
    EXPECT_EQ((gfxtest::Rows{{1, 5, 9}}), gfxtest::rows_of(all));
    FRAME_UNLOAD(&all);
}

TEST(Import8Bit, UnsupportedFilesGiveNothing) {
    TempDir dir;
    Palette master;
    const std::string wide = dir.file("wide.png");
    ASSERT_TRUE(qeltest::write_paletted_png(wide, 4097, 1, std::vector<uint8_t>(4097, 0),
                                            {0xFF000000, 0xFFFFFFFF}, 1));
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_FRAME_8BIT(wide, master.c));
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_FRAME_8BIT(dir.file("missing.bmp"), master.c));
    EXPECT_EQ(nullptr, IMAGE_IMPORT_AS_FRAME_QUANTIZED(dir.file("missing.jpg"), master.c,
                                                       QUANTIZEOPTIONS{}));
}

}  // namespace
