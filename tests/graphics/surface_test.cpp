/*
 * Checks the software surfaces: creating, viewing, filling, copying, scaling and converting blocks
 * of 8-bit or 32-bit pixels. Most tests make small surfaces with a known fill, run one operation
 * and compare single pixels with values worked out by hand. Surfaces are reference counted and a
 * view holds its base, so the tests also follow refcount and the number of registered surfaces,
 * and destroy what they made. Failing calls return -1 or null, and the tests that collect reports
 * check the message as well.
 */
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "graphics/frame.h"
#include "graphics/palette16.h"
#include "graphics/surface_internal.h"
#include "graphics_testing.h"

namespace {

// The caller owns the result and must destroy it. A failure is recorded with EXPECT because ASSERT
// may only be used in functions returning void. The fill is a colour index for 8-bit surfaces and
// a whole alpha, red, green, blue word for 32-bit ones.
Surface* make(int w, int h, SurfaceFormat fmt, uint32_t fill = 0) {
    Surface* s = nullptr;
    EXPECT_EQ(0, gfx_surfaceCreate(w, h, fmt, SU_Source, &s));
    gfx_surfaceFill(fill, nullptr, s);
    return s;
}

RGBcolor rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // The channels are set by name, so callers need not know their order within the 32-bit word.
    RGBcolor c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

TEST(Surface, ViewsAreClippedToTheirBase) {
    struct Case {
        int x, y, w, h, want_w, want_h, want_px, want_py;
    };
    // Asking for 10x10 at -5,-5 leaves the 5x5 part that overlaps. Starting at 25, past the
    // 20-pixel base, gives width 0, and so does a start at -30, where the view would end before
    // column 0. The two axes are clipped apart, so a view can be 0 wide and still 10 high.
    const Case cases[] = {
        {-5, -5, 10, 10, 5, 5, 0, 0},   {15, 15, 10, 10, 5, 5, 15, 15},
        {25, 25, 10, 10, 0, 0, 20, 20}, {2, 3, 4, 5, 4, 5, 2, 3},
        {25, 3, 10, 10, 0, 10, 20, 3},  {-30, 0, 10, 10, 0, 10, 0, 0},
    };
    Surface* base = make(20, 20, SF_8bit);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) base->pixel8(x, y) = (uint8_t)(x + 20 * y);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        Surface* v = nullptr;
        ASSERT_EQ(0, gfx_surfaceCreateView(base, c.x, c.y, c.w, c.h, &v));
        EXPECT_EQ(c.want_w, v->width);
        EXPECT_EQ(c.want_h, v->height);
        // A view walks the memory of its base, so it keeps the base's pitch whatever its own
        // width.
        EXPECT_EQ(20, v->pitch);
        EXPECT_TRUE(v->isview);
        // A view without columns has no first pixel whose address could be compared.
        if (c.want_w > 0) {
            EXPECT_EQ(&base->pixel8(c.want_px, c.want_py), &v->pixel8(0, 0));
        }
        // The view counts as one more holder of the base until it is destroyed.
        EXPECT_EQ(2, base->refcount);
        gfx_surfaceDestroy(&v);
        EXPECT_EQ(nullptr, v);
        EXPECT_EQ(1, base->refcount);
    }
    gfx_surfaceDestroy(&base);
}

TEST(Surface, ViewKeepsItsBaseAliveAndRegistryEmptiesAgain) {
    const int before = surface_registry_count();
    Surface* base = make(8, 8, SF_32bit, 0xFF112233);
    Surface* view = nullptr;
    gfx_surfaceCreateView(base, 1, 1, 4, 4, &view);
    Surface* viewofview = nullptr;
    gfx_surfaceCreateView(view, 1, 1, 2, 2, &viewofview);
    EXPECT_EQ(before + 3, surface_registry_count());
    // Only the caller's reference goes here. The pixel read below passes through two levels of
    // views into memory that must still exist, and the registry returns to its old count once the
    // last view is gone.
    gfx_surfaceDestroy(&base);  // the views still hold it
    EXPECT_EQ(0xFF112233u, viewofview->pixel32(1, 1).col);
    gfx_surfaceDestroy(&view);
    gfx_surfaceDestroy(&viewofview);
    EXPECT_EQ(before, surface_registry_count());
}

TEST(Surface, NullPointersAreReported) {
    gfxtest::Reports reports;
    EXPECT_EQ(-1, gfx_surfaceCreate(1, 1, SF_8bit, SU_Source, nullptr));
    EXPECT_EQ(-1, gfx_surfaceDestroy(nullptr));
    Surface* none = nullptr;
    // A null surface behind a valid pointer is nothing to destroy and counts as success, so it
    // adds no report; the total below is therefore three for four checked calls plus this one.
    EXPECT_EQ(0, gfx_surfaceDestroy(&none));
    EXPECT_EQ(-1, gfx_surfaceCopy(nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr));
    EXPECT_TRUE(reports.saw("surfaceCreate_SW: NULL out ptr"));
    EXPECT_TRUE(reports.saw("surfaceDestroy_SW: NULL in ptr"));
    EXPECT_TRUE(reports.saw("surfaceCopy_SW: NULL ptr"));
    EXPECT_EQ(3, reports.levels(errShowBug));
}

// Fills clip by clampRectToSurface; a rectangle starting past the last
// column or row must cover nothing (it used to be pulled onto that edge).
TEST(Surface, FillRectanglesAreClampedAndNeverLeaveTheSurface) {
    struct Case {
        SurfaceRect r;
        int want_count;
        int x0, y0, x1, y1;
    };
    // Right and bottom are inclusive, so 0..2 on both axes is 9 pixels. A right edge left of the
    // left edge is raised to it: 5,5,3,3 fills the single pixel 5,5. Cases that cover nothing are
    // written with x1 and y1 at -1, a range no pixel falls into.
    const Case cases[] = {
        {{-5, -5, 2, 2}, 9, 0, 0, 2, 2},     {{5, 5, 3, 3}, 1, 5, 5, 5, 5},
        {{12, 12, 14, 14}, 0, 0, 0, -1, -1}, {{10, 0, 12, 9}, 0, 0, 0, -1, -1},
        {{0, 10, 9, 12}, 0, 0, 0, -1, -1},   {{9, 9, 20, 20}, 1, 9, 9, 9, 9},
        {{-5, -5, -1, -1}, 0, 0, 0, -1, -1}, {{0, 0, 9, 9}, 100, 0, 0, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
        // A 10x10 view in the middle of a guarded 12x12 block: the guard must stay 0.
        Surface* outer = make(12, 12, SF_8bit, 0);
        Surface* s = nullptr;
        gfx_surfaceCreateView(outer, 1, 1, 10, 10, &s);
        SurfaceRect r = c.r;
        EXPECT_EQ(0, gfx_surfaceFill(7, &r, s));
        int count = 0;
        for (int y = 0; y < 12; y++)
            for (int x = 0; x < 12; x++) {
                // The view starts at 1,1 of the outer block, so one is taken off to get its own
                // coordinates.
                bool inside = x - 1 >= c.x0 && x - 1 <= c.x1 && y - 1 >= c.y0 && y - 1 <= c.y1;
                EXPECT_EQ(inside ? 7 : 0, outer->pixel8(x, y)) << x << "," << y;
                count += outer->pixel8(x, y) == 7;
            }
        EXPECT_EQ(c.want_count, count);
        gfx_surfaceDestroy(&s);
        gfx_surfaceDestroy(&outer);
    }
}

TEST(Surface, FillAlphaBlendsAndRefuses8bit) {
    Surface* s = make(2, 2, SF_32bit, 0xFF000000);
    EXPECT_EQ(0, gfx_surfaceFillAlpha(rgb(255, 0, 0), 0.5, nullptr, s));
    RGBcolor p = s->pixel32(1, 1);
    // Half of 255 over black is 127.5, and the fraction is cut off. The alpha of the result stays
    // 255.
    EXPECT_EQ(127, p.r);
    EXPECT_EQ(0, p.g);
    EXPECT_EQ(0, p.b);
    EXPECT_EQ(255, p.a);
    Surface* s8 = make(2, 2, SF_8bit);
    EXPECT_EQ(-1, gfx_surfaceFillAlpha(rgb(1, 2, 3), 0.5, nullptr, s8));
    EXPECT_EQ(-1, gfx_surfaceFill(0, nullptr, nullptr));
    gfx_surfaceDestroy(&s);
    gfx_surfaceDestroy(&s8);
}

TEST(Surface, CopyPlacesClipsAndKeysColourZero) {
    // The source values run from 10 to 43, so none equals the 99 of the destination or the 0 put
    // in by hand.
    Surface* src = make(4, 4, SF_8bit);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) src->pixel8(x, y) = (uint8_t)(10 * (x + 1) + y);
    src->pixel8(2, 1) = 0;
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "colour key" : "opaque");
        Surface* dst = make(8, 8, SF_8bit, 99);
        // Only the corner of this rectangle matters for placement. At x -2 the first two source
        // columns fall off the left edge, so columns 2 and 3 land on 0 and 1 and the rows on 1 to
        // 4. The zero at 2,1 lands on 0,2, which keeps 99 when the key is on.
        SurfaceRect d = {-2, 1, 7, 7};
        EXPECT_EQ(0, gfx_surfaceCopy(nullptr, src, nullptr, nullptr, key, &d, dst));
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                int want = 99;
                if (x <= 1 && y >= 1 && y <= 4) {
                    int sv = src->pixel8(x + 2, y - 1);
                    want = (key && sv == 0) ? 99 : sv;
                }
                EXPECT_EQ(want, dst->pixel8(x, y)) << x << "," << y;
            }
        gfx_surfaceDestroy(&dst);
    }
    gfx_surfaceDestroy(&src);
}

TEST(Surface, CopyConversionsAndRefusals) {
    gfxtest::Reports reports;
    Surface* s32 = make(2, 1, SF_32bit, 0x80FFFFFF);
    Surface* d8 = make(2, 1, SF_8bit);
    // There is no way back from colours to indexes here, so this direction is refused, while 8-bit
    // to 32-bit is refused only for lack of a palette.
    EXPECT_EQ(-1, gfx_surfaceCopy(nullptr, s32, nullptr, nullptr, 0, nullptr, d8));
    EXPECT_TRUE(reports.saw("surfaceCopy_SW: can't copy from 32-bit to 8-bit Surface"));

    Surface* s8 = make(2, 1, SF_8bit);
    Surface* d32 = make(2, 1, SF_32bit);
    EXPECT_EQ(-1, gfx_surfaceCopy(nullptr, s8, nullptr, nullptr, 0, nullptr, d32));
    EXPECT_TRUE(reports.saw("surfaceCopy_SW: NULL palette"));

    // A 32-bit copy keeps the whole word, alpha included.
    EXPECT_EQ(0, gfx_surfaceCopy(nullptr, s32, nullptr, nullptr, 1, nullptr, d32));
    EXPECT_EQ(0x80FFFFFFu, d32->pixel32(1, 0).col);
    for (Surface** p : {&s32, &d8, &s8, &d32}) gfx_surfaceDestroy(p);
}

// The table from a Palette16 covers all 256 values: a value beyond the
// palette's colour count maps through its (zero) entry, never past the table.
TEST(Surface, CopyThroughPalette16CoversEveryValue) {
    RGBPalette master{};
    for (int i = 0; i < 256; i++) master.col[i].col = 0xFF000000u | (uint32_t)i * 0x010101u;
    Palette16* pal = PALETTE16_NEW(4);
    // Entry 0 is deliberately not zero: if a value beyond the table were sent through entry 0, or
    // left unmapped at 200, the result would be master colour 200 and not colour 0.
    pal->col[0] = 200;
    pal->col[1] = 11;
    pal->col[3] = 33;
    Surface* src = make(4, 1, SF_8bit);
    const uint8_t values[4] = {1, 3, 200, 255};
    memcpy(&src->pixel8(0, 0), values, 4);
    // The starting fill appears in no palette entry, so a pixel that was skipped would show.
    Surface* dst = make(4, 1, SF_32bit, 0xDEADBEEF);
    EXPECT_EQ(0, gfx_surfaceCopy(nullptr, src, &master, pal, 0, nullptr, dst));
    EXPECT_EQ(master.col[11].col, dst->pixel32(0, 0).col);
    EXPECT_EQ(master.col[33].col, dst->pixel32(1, 0).col);
    EXPECT_EQ(master.col[0].col, dst->pixel32(2, 0).col);
    EXPECT_EQ(master.col[0].col, dst->pixel32(3, 0).col);

    // 8-bit to 8-bit: the key tests the value before mapping.
    Surface* src2 = make(3, 1, SF_8bit);
    const uint8_t v2[3] = {0, 1, 3};
    memcpy(&src2->pixel8(0, 0), v2, 3);
    Surface* d8 = make(3, 1, SF_8bit, 5);
    // Value 0 is skipped and leaves the 5, although entry 0 maps to 200. No master palette is
    // needed, since the result stays in indexes.
    EXPECT_EQ(0, gfx_surfaceCopy(nullptr, src2, nullptr, pal, 1, nullptr, d8));
    EXPECT_EQ(5, d8->pixel8(0, 0));
    EXPECT_EQ(11, d8->pixel8(1, 0));
    EXPECT_EQ(33, d8->pixel8(2, 0));
    PALETTE16_UNLOAD(&pal);
    for (Surface** p : {&src, &dst, &src2, &d8}) gfx_surfaceDestroy(p);
}

TEST(Surface, PalettesFromColoursAreOpaqueAndRegistryTracksCreated) {
    RGBcolor cols[256] = {};
    // The colour goes in with alpha 0 and must come out with 255.
    cols[7] = rgb(1, 2, 3, 0);
    RGBPalette* p = nullptr;
    ASSERT_EQ(0, gfx_paletteFromRGB(cols, &p));
    EXPECT_EQ(255, p->col[7].a);
    EXPECT_EQ(3, p->col[7].b);
    gfx_paletteDestroy(&p);
    EXPECT_EQ(nullptr, p);
    const int before = palette_registry_count();
    RGBPalette* q = nullptr;
    EXPECT_EQ(-1, gfx_paletteCreate(nullptr));
    ASSERT_EQ(0, gfx_paletteCreate(&q));
    EXPECT_EQ(before + 1, palette_registry_count());
    // A new palette starts with all its entries zero, alpha included.
    EXPECT_EQ(0u, q->col[255].col);
    gfx_paletteDestroy(&q);
    EXPECT_EQ(before, palette_registry_count());
}

TEST(Surface, ScaleIsABoxFilter) {
    Surface* s = make(2, 1, SF_32bit);
    s->pixel32(0, 0).col = 0xFF000000;
    s->pixel32(1, 0).col = 0xFFFFFFFF;
    Surface* one = surface_scale(s, 1, 1);
    ASSERT_NE(nullptr, one);
    // The average of 0 and 255 is 127.5, cut to 0x7F in each channel.
    EXPECT_EQ(0xFF7F7F7Fu, one->pixel32(0, 0).col);
    Surface* four = surface_scale(s, 4, 1);
    ASSERT_NE(nullptr, four);
    // When enlarging, each source pixel simply covers two target pixels, with no blending between
    // them.
    const uint32_t want[4] = {0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF};
    for (int x = 0; x < 4; x++) EXPECT_EQ(want[x], four->pixel32(x, 0).col) << x;
    // Three pixels into two: the middle one is shared half and half.
    Surface* three = make(3, 1, SF_32bit);
    three->pixel32(0, 0).col = 0xFF000000;
    three->pixel32(1, 0).col = 0xFF646464;
    three->pixel32(2, 0).col = 0xFFC8C8C8;
    Surface* two = surface_scale(three, 2, 1);
    // Each target pixel spans one and a half source pixels, 6144 in units of 4096. The first
    // result is 33.3, cut to 33 (0x21), the second 166.7, cut to 166 (0xA6).
    EXPECT_EQ(0x21u, two->pixel32(0, 0).r);  // (4096*0 + 2048*100) / 6144
    EXPECT_EQ(0xA6u, two->pixel32(1, 0).r);  // (2048*100 + 4096*200) / 6144
    for (Surface** p : {&s, &one, &four, &three, &two}) gfx_surfaceDestroy(p);
}

TEST(Surface, ScaleRefusals) {
    gfxtest::Reports reports;
    Surface* s8 = make(2, 2, SF_8bit);
    EXPECT_EQ(nullptr, surface_scale(s8, 1, 1));
    EXPECT_TRUE(reports.saw("surface_scale: input must be 32-bit Surface"));
    Surface* s32 = make(2, 3, SF_32bit);
    // One zero side is enough to refuse the request.
    EXPECT_EQ(nullptr, surface_scale(s32, 0, 4));
    EXPECT_TRUE(reports.saw("surface_scale: invalid dest size 0*4 (src size 2*3)"));
    gfx_surfaceDestroy(&s8);
    gfx_surfaceDestroy(&s32);
}

TEST(Surface, PackedPixelsRoundTrip) {
    const uint8_t rgbdata[6] = {10, 20, 30, 0, 0, 255};
    Surface* s = surface32_from_pixels(rgbdata, 2, 1, PIXFMT_RGB);
    ASSERT_NE(nullptr, s);
    // Three bytes per pixel in the order red, green, blue; the missing alpha is filled in as 255.
    EXPECT_EQ(0xFF0A141Eu, s->pixel32(0, 0).col);
    uint8_t* back = surface32_to_pixels(s, PIXFMT_RGB);
    EXPECT_EQ(0, memcmp(back, rgbdata, 6));
    // The pixel buffers belong to the caller and are released with free.
    free(back);
    uint8_t* grey = surface32_to_pixels(s, PIXFMT_GREY);
    // Grey is taken from the red channel alone, not from a weighted sum. In the other direction
    // the grey value goes into all three channels.
    EXPECT_EQ(10, grey[0]);
    EXPECT_EQ(0, grey[1]);  // pure blue has no red
    free(grey);
    const uint8_t g[2] = {5, 250};
    Surface* sg = surface32_from_pixels(g, 2, 1, PIXFMT_GREY);
    EXPECT_EQ(0xFFFAFAFAu, sg->pixel32(1, 0).col);
    Surface* s8 = make(1, 1, SF_8bit);
    EXPECT_EQ(nullptr, surface32_to_pixels(s8, PIXFMT_RGB));
    for (Surface** p : {&s, &sg, &s8}) gfx_surfaceDestroy(p);
}

TEST(Surface, DuplicateCopiesPixelsOfAView) {
    Surface* base = make(4, 4, SF_8bit, 1);
    base->pixel8(2, 2) = 9;
    Surface* view = nullptr;
    gfx_surfaceCreateView(base, 1, 1, 3, 3, &view);
    Surface* dup = surface_duplicate(view);
    ASSERT_NE(nullptr, dup);
    EXPECT_FALSE(dup->isview);
    // The copy is packed to its own width of 3 instead of taking over the base's pitch of 4, and
    // it is a surface in its own right. Base pixel 2,2 is pixel 1,1 of the view.
    EXPECT_EQ(3, dup->pitch);
    EXPECT_EQ(9, dup->pixel8(1, 1));
    EXPECT_EQ(1, dup->pixel8(0, 0));
    for (Surface** p : {&dup, &view, &base}) gfx_surfaceDestroy(p);
}

TEST(Surface, FrameViewsHoldTheirFrame) {
    Frame* fr = FRAME_NEW(3, 2, 1, true);
    // With rows of 3 bytes, offset 4 is column 1 of row 1.
    fr->image[4] = 6;
    Surface* v = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreateFrameView(fr, &v));
    EXPECT_EQ(SF_8bit, v->format);
    EXPECT_EQ(SU_Source, v->usage);
    EXPECT_EQ(6, v->pixel8(1, 1));
    EXPECT_EQ(2, fr->refcount);
    FRAME_UNLOAD(&fr);  // the view keeps the Frame alive
    gfx_surfaceDestroy(&v);

    Frame* f32 = FRAME_NEW(2, 2, 1, false, false, true);
    Surface* v32 = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreateFrameView(f32, &v32));
    EXPECT_EQ(SF_32bit, v32->format);
    // For a 32-bit frame the view rests on the frame's own surface, and it is that surface whose
    // count goes up.
    EXPECT_EQ(f32->surf, v32->base_surf);
    EXPECT_EQ(2, f32->surf->refcount);
    gfx_surfaceDestroy(&v32);
    FRAME_UNLOAD(&f32);
}

}  // namespace
