/*
 * Draws small frames and enlarges small pictures, then compares the pixels, masks and logged
 * reports with values worked out by hand. The blitter tests pre-fill or clear the destination so
 * that an untouched pixel can be told from a drawn one. The enlarger tests feed a two-value
 * checkerboard through the 8-bit and 32-bit paths and compare plain against smoothed output, or a
 * compound zoom against its stages run one by one. The last sweeps mostly rely on exactly sized
 * buffers and a memory checker rather than on expected pixels.
 */
#include "graphics/blit.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "graphics/frame.h"
#include "graphics_testing.h"

namespace {

using namespace gfxtest;

// The mask is written over the whole source rectangle, including pixels that are not drawn.
// Without a source mask the source pixels themselves go into the destination mask, so colour 0
// leaves the image at 9 but sets the mask to 0. With one, the mask decides what is drawn, and a
// source pixel of 0 under mask 1 does overwrite the 9. The third column lies outside the source
// and keeps 9 and 5.
TEST(Blitqel, WriteMaskCoversTheWholeRectangle) {
    struct Case {
        bool srcmask;
        Rows want_pixels, want_mask;
    };
    // Source pixels 0 2 / 3 0, with mask 1 0 / 1 1 when it has one.
    const Case cases[] = {
        {false, {{9, 2, 9}, {3, 9, 9}}, {{0, 2, 5}, {3, 0, 5}}},
        {true, {{0, 9, 9}, {3, 0, 9}}, {{1, 0, 5}, {1, 1, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.srcmask);
        Frame* src = frame_from_rows({{0, 2}, {3, 0}}, c.srcmask);
        if (c.srcmask) {
            src->mask[0] = 1;
            src->mask[2] = 1;
            src->mask[3] = 1;
        }
        Frame* dest = FRAME_NEW(3, 2, 1, false, true);
        // The fill values 9 and 5 occur in neither source pixels nor source mask, so a survivor in
        // the result proves that the position was not written. Six bytes cover the 3x2 frame.
        memset(dest->image, 9, 6);
        memset(dest->mask, 5, 6);
        blitqel(src, dest, nullptr, 0, 0, 0, 1, 1, 1, 1);
        EXPECT_EQ(c.want_pixels, rows_of(dest));
        EXPECT_EQ(c.want_mask, mask_rows_of(dest));
        FRAME_UNLOAD(&dest);
        FRAME_UNLOAD(&src);
    }
}

TEST(Blitqel, ThirtyTwoBitFramesAreRefused) {
    Frame* f8 = frame_from_rows({{1}});
    Frame* f32 = FRAME_NEW(1, 1, 1, false, false, true);
    Reports reports;
    // The 32-bit frame is both source and destination here, and two bugs are reported. The next
    // call has it only as the source and brings the running total to three.
    blitqel(f32, f32, nullptr, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(2, reports.levels(errShowBug));
    blitqelscaled(f32, f8, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(3, reports.levels(errShowBug));
    EXPECT_TRUE(reports.saw("blitqel[scaled]: 32bit sprite!"));
    // The refused draw must leave the 8-bit destination as it was.
    EXPECT_EQ(1, f8->image[0]);
    FRAME_UNLOAD(&f8);
    FRAME_UNLOAD(&f32);
}

TEST(Blitqelscaled, ColumnsMapToSourceBlocks) {
    Frame* src = frame_from_rows({{1, 2, 3}});
    Frame* dest = FRAME_NEW(20, 3, 1, true);
    // With the picture starting at column 10 and scale 3, column x reads source column (x - 10) /
    // 3: columns 10 to 12 give 1, 13 to 15 give 2, and 16 to 18 give 3. The right edge 18 is
    // inclusive, so column 19 stays 0.
    blitqelscaled(src, dest, nullptr, 10, 0, 10, 0, 18, 2, 0, 0, 3);
    const std::vector<int> want = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0};
    for (int y = 0; y < 3; y++) EXPECT_EQ(want, rows_of(dest)[y]) << y;
    // Clipped on the left inside a block: column 11 still reads source column 0.
    FRAME_CLEAR(dest);
    blitqelscaled(src, dest, nullptr, 10, 0, 11, 0, 13, 0, 0, 0, 3);
    const std::vector<int> row = rows_of(dest)[0];
    EXPECT_EQ((std::vector<int>{0, 1, 1, 2, 0}),
              std::vector<int>(row.begin() + 10, row.begin() + 15));
    FRAME_UNLOAD(&dest);
    FRAME_UNLOAD(&src);
}

// ---- Enlargers --------------------------------------------------------------------

std::vector<uint8_t> pattern8(int w, int h) {
    // Values alternate between 1 and 2, so neighbours across and down always differ and diagonals
    // always match. Index 0 never appears.
    std::vector<uint8_t> v(w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) v[y * w + x] = (uint8_t)(1 + ((x + y) & 1));
    return v;
}

std::vector<RGBcolor> to32(const std::vector<uint8_t>& v, const RGBcolor* pal) {
    std::vector<RGBcolor> out;
    for (uint8_t b : v) out.push_back(pal[b]);
    return out;
}

const RGBcolor* grey_palette() {
    // The table is static, so the returned pointer stays valid after the call. Each index gets its
    // own opaque grey, 2 becoming 0xFF020202, so comparing colours is as strict as comparing
    // indices.
    static RGBcolor pal[256];
    for (int i = 0; i < 256; i++) pal[i].col = 0xFF000000u | (uint32_t)i * 0x010101u;
    return pal;
}

template <typename P>
std::set<int> changed_rows(const std::vector<P>& a, const std::vector<P>& b, int pitch) {
    // Both buffers must have the same length, since b is indexed by the size of a. Element i
    // belongs to row i / pitch: at pitch 15, element 62 is in row 4.
    std::set<int> rows;
    for (size_t i = 0; i < a.size(); i++)
        if (!(a[i] == b[i])) rows.insert((int)(i / pitch));
    return rows;
}

TEST(Smoothzoom, SmoothingRowsDependOnTheDestinationDepth) {
    // A checkerboard: every boundary between enlarged rows has diagonals to smooth.
    const int w = 3, h = 3;
    const auto src = pattern8(w, h);
    const auto src32 = to32(src, grey_palette());
    struct Case {
        int zoom;
        std::set<int> rows8, rows32;
    };
    // At zoom 5 the block boundaries fall before rows 5 and 10. An 8-bit destination changes only
    // the row above each boundary, 4 and 9, while a 32-bit one changes both sides, 4, 5, 9 and 10.
    // Zooms 2 and 3 give the same rows at both depths.
    const Case cases[] = {
        {5, {4, 9}, {4, 5, 9, 10}},
        {2, {1, 3}, {1, 3}},
        {3, {2, 3, 5, 6}, {2, 3, 5, 6}},
        {7, {6, 13}, {6, 7, 13, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        const int pitch = w * c.zoom, n = pitch * h * c.zoom;
        std::vector<uint8_t> plain8(n), smooth8(n);
        smoothzoomblit_8_to_8bit(src.data(), plain8.data(), w, h, pitch, c.zoom, 0);
        smoothzoomblit_8_to_8bit(src.data(), smooth8.data(), w, h, pitch, c.zoom, 1);
        EXPECT_EQ(c.rows8, changed_rows(plain8, smooth8, pitch));
        std::vector<RGBcolor> plain32(n), smooth32(n), from8(n);
        smoothzoomblit_32_to_32bit(src32.data(), plain32.data(), w, h, pitch, c.zoom, 0);
        smoothzoomblit_32_to_32bit(src32.data(), smooth32.data(), w, h, pitch, c.zoom, 1);
        EXPECT_EQ(c.rows32, changed_rows(plain32, smooth32, pitch));
        // An 8-bit source drawn to 32 bits must match the 32-bit result, not the 8-bit one: the
        // destination's depth picks the rows.
        smoothzoomblit_8_to_32bit(src.data(), from8.data(), w, h, pitch, c.zoom, 1, grey_palette());
        EXPECT_EQ(smooth32, from8);
        // Plain enlargement really is replication.
        for (int y = 0; y < h * c.zoom; y++)
            for (int x = 0; x < pitch; x++)
                ASSERT_EQ(src[(y / c.zoom) * w + x / c.zoom], plain8[y * pitch + x]);
    }
}

TEST(Smoothzoom, ZoomOneAndFlatImagesAreNotSmoothed) {
    const auto src = pattern8(4, 3);
    // The pitch is 6 for a picture 4 wide, so two bytes per row must keep the 0xEE filler.
    std::vector<uint8_t> d8(6 * 3, 0xEE);
    smoothzoomblit_8_to_8bit(src.data(), d8.data(), 4, 3, 6, 1, 1);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 6; x++) EXPECT_EQ(x < 4 ? src[y * 4 + x] : 0xEE, d8[y * 6 + x]);
    std::vector<RGBcolor> d32(4 * 3);
    smoothzoomblit_8_to_32bit(src.data(), d32.data(), 4, 3, 4, 1, 1, grey_palette());
    EXPECT_EQ(to32(src, grey_palette()), d32);
    // One row high at zoom 2: H = 2, nothing to smooth.
    const auto row = pattern8(4, 1);
    std::vector<RGBcolor> a(16), b(16);
    smoothzoomblit_8_to_32bit(row.data(), a.data(), 4, 1, 8, 2, 0, grey_palette());
    smoothzoomblit_8_to_32bit(row.data(), b.data(), 4, 1, 8, 2, 1, grey_palette());
    EXPECT_EQ(a, b);
}

// The multistage zooms equal the chain of their stages done by hand.
TEST(Smoothzoom, MultistageZoomsChainTheirStages) {
    struct Case {
        int zoom;
        std::vector<int> stages;
        bool last_smooth;
    };
    // The stages multiply to the zoom, and their order matters because each stage smooths the
    // previous result. For 16 the closing zoom of 4 is compared with smoothing off.
    const Case cases[] = {
        {4, {2, 2}, true},    {6, {3, 2}, true},     {9, {3, 3}, true},
        {8, {2, 2, 2}, true}, {12, {2, 3, 2}, true}, {16, {2, 2, 4}, false},
    };
    const int w = 3, h = 2;
    const auto src = pattern8(w, h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        std::vector<uint8_t> cur = src;
        int cw = w, ch = h;
        // This runs all stages but the last, in tightly packed buffers. For zoom 12 the 3x2
        // picture grows to 6x4 and then 18x12; the final stage makes 36x24 in the wider window.
        for (size_t i = 0; i + 1 < c.stages.size(); i++) {
            const int z = c.stages[i];
            std::vector<uint8_t> next(cw * z * ch * z);
            smoothzoomblit_8_to_8bit(cur.data(), next.data(), cw, ch, cw * z, z, 1);
            cur.swap(next);
            cw *= z;
            ch *= z;
        }
        const int z = c.stages.back();
        const int pitch = w * c.zoom + 3;  // a wider window than the picture
        std::vector<uint8_t> want8(pitch * h * c.zoom), got8(pitch * h * c.zoom);
        smoothzoomblit_8_to_8bit(cur.data(), want8.data(), cw, ch, pitch, z, c.last_smooth);
        smoothzoomblit_8_to_8bit(src.data(), got8.data(), w, h, pitch, c.zoom, 1);
        for (int y = 0; y < h * c.zoom; y++)
            for (int x = 0; x < w * c.zoom; x++)
                ASSERT_EQ(want8[y * pitch + x], got8[y * pitch + x]) << x << "," << y;
        std::vector<RGBcolor> want32(pitch * h * c.zoom), got32(pitch * h * c.zoom);
        smoothzoomblit_8_to_32bit(cur.data(), want32.data(), cw, ch, pitch, z, c.last_smooth,
                                  grey_palette());
        smoothzoomblit_8_to_32bit(src.data(), got32.data(), w, h, pitch, c.zoom, 1, grey_palette());
        for (int y = 0; y < h * c.zoom; y++)
            for (int x = 0; x < w * c.zoom; x++)
                ASSERT_EQ(want32[y * pitch + x].col, got32[y * pitch + x].col) << x << "," << y;
        int smooth = 1;
        std::vector<uint8_t> viaexport(pitch * h * c.zoom);
        EXPECT_EQ(1, multismoothblit(8, 8, src.data(), viaexport.data(), w, h, pitch, c.zoom,
                                     &smooth, nullptr));
        // This compares the padding columns too, which the loops above leave out.
        EXPECT_EQ(got8, viaexport);
    }
}

TEST(Smoothzoom, SmoothValuesOtherThanOne) {
    const auto src = pattern8(3, 3);
    int smooth = 2;
    std::vector<uint8_t> a(15 * 15), b(15 * 15);
    EXPECT_EQ(0, multismoothblit(8, 8, src.data(), a.data(), 3, 3, 15, 5, &smooth, nullptr));
    EXPECT_EQ(0, multismoothblit(8, 8, src.data(), a.data(), 3, 3, 9, 3, &smooth, nullptr));
    // Zoom 5 with smooth 2: the plain enlargement, no pass.
    smoothzoomblit_8_to_8bit(src.data(), a.data(), 3, 3, 15, 5, 0);
    smoothzoomblit_8_to_8bit(src.data(), b.data(), 3, 3, 15, 5, 2);
    EXPECT_EQ(a, b);
    // Zoom 4 with smooth 2 still takes the stages.
    std::vector<uint8_t> c(12 * 12), d(12 * 12);
    smoothzoomblit_8_to_8bit(src.data(), c.data(), 3, 3, 12, 4, 1);
    smoothzoomblit_8_to_8bit(src.data(), d.data(), 3, 3, 12, 4, 2);
    EXPECT_EQ(c, d);
}

// Exactly sized buffers: ASan catches any write past a row or the buffer.
TEST(Smoothzoom, EveryZoomAndSmallWidthStaysInItsBuffers) {
    for (int zoom = 1; zoom <= 16; zoom++)
        for (int w = 1; w <= 7; w++)
            for (int h : {1, 2, 3})
                for (int smooth : {0, 1}) {
                    const auto src = pattern8(w, h);
                    const auto src32 = to32(src, grey_palette());
                    const int pitch = w * zoom;
                    std::vector<uint8_t> d8(pitch * h * zoom);
                    std::vector<RGBcolor> d32(pitch * h * zoom), e32(pitch * h * zoom);
                    smoothzoomblit_8_to_8bit(src.data(), d8.data(), w, h, pitch, zoom, smooth);
                    smoothzoomblit_8_to_32bit(src.data(), d32.data(), w, h, pitch, zoom, smooth,
                                              grey_palette());
                    smoothzoomblit_32_to_32bit(src32.data(), e32.data(), w, h, pitch, zoom, smooth);
                    // Besides staying in bounds, both routes to 32 bits must agree for each zoom,
                    // width, height and smoothing choice.
                    ASSERT_EQ(d32, e32) << zoom << " " << w << " " << h;
                }
}

// Sprites of widths 1-7 drawn at every position around a page and at every
// scale; each image buffer is exactly its size, so ASan sees any stray write.
TEST(FrameDrawSweep, EveryClipPositionStaysInside) {
    for (int w = 1; w <= 7; w++) {
        Frame* src = FRAME_NEW(w, 3, 1, false, true);
        gfxtest::fill_pattern(src);
        memcpy(src->mask, src->image, w * 3);
        Palette16* pal = PALETTE16_NEW_IDENTITY(256);
        for (int scale = 1; scale <= 16; scale++) {
            Frame* page = FRAME_NEW(9, 7, 1, true, true);
            // Positions run from one pixel beyond fully hidden on the left and top to just past
            // the right and bottom edges. For width 7 at scale 16, x starts at -113.
            const int reach = w * scale + 1;
            for (int y = -3 * scale - 1; y <= 8; y++)
                for (int x = -reach; x <= 10; x++) {
                    // No pixels are compared here. Each position is drawn once with a palette and
                    // both flags on, and once with no palette and both off.
                    FRAME_DRAW(src, pal, x, y, scale, true, page, true);
                    FRAME_DRAW(src, nullptr, x, y, scale, false, page, false);
                }
            FRAME_UNLOAD(&page);
        }
        PALETTE16_UNLOAD(&pal);
        FRAME_UNLOAD(&src);
    }
}

}  // namespace
