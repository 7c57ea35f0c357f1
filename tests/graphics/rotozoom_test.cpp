/*
 * Checks zooms, free rotations and quarter turns of 8-bit and 32-bit surfaces on small pictures
 * written as grids of numbers. surface_of builds the source, the library makes a new surface from
 * it, and grid_of reads that back, so whole pictures compare in one EXPECT_EQ. rotozoomed joins
 * these steps and frees both surfaces; tests that look at a surface itself make and destroy their
 * own.
 */
#include "graphics/rotozoom.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics_testing.h"

namespace {

using Grid = std::vector<std::vector<uint32_t>>;

// A Surface whose pixels are rows[y][x]: bytes for 8-bit, colours for 32-bit.
Surface* surface_of(const Grid& rows, SurfaceFormat fmt) {
    // The width comes from rows[0], so the grid needs at least one row and none longer than the
    // first. The caller destroys the result.
    Surface* s = nullptr;
    EXPECT_EQ(0, gfx_surfaceCreate((int)rows[0].size(), (int)rows.size(), fmt, SU_Source, &s));
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++) {
            if (fmt == SF_8bit)
                s->pixel8((int)x, (int)y) = (uint8_t)rows[y][x];
            else
                s->pixel32((int)x, (int)y).col = rows[y][x];
        }
    return s;
}

Grid grid_of(Surface* s) {
    Grid out(s->height, std::vector<uint32_t>(s->width));
    for (int y = 0; y < s->height; y++)
        for (int x = 0; x < s->width; x++)
            out[y][x] = s->format == SF_8bit ? s->pixel8(x, y) : s->pixel32(x, y).col;
    return out;
}

// A null result fails here and becomes an empty Grid, so the caller's comparison fails too instead
// of reading through a null pointer.
Grid rotozoomed(const Grid& rows, SurfaceFormat fmt, double angle, double zx, double zy,
                int smooth) {
    Surface* src = surface_of(rows, fmt);
    Surface* out = rotozoomSurface(src, angle, zx, zy, smooth);
    EXPECT_NE(out, nullptr);
    Grid g = out ? grid_of(out) : Grid{};
    gfx_surfaceDestroy(&out);
    gfx_surfaceDestroy(&src);
    return g;
}

}  // namespace

TEST(Rotozoom, Sizes) {
    struct Case {
        int w, h;
        double angle, zx, zy;
        int want_w, want_h;
    };
    // The tiny angle of the first case shows which rule applies: taken as a rotation, the half
    // side 5 * 1.5 = 7.5 would round up to 8 and give 16 x 16, not 15 x 15.
    const Case cases[] = {
        {10, 10, 0.0005, 1.5, 1.5, 15, 15},  // no rotation: floor(15.5)
        {3, 3, 45, 1, 1, 4, 4},              // half side ceil(1.414...) = 2
        {10, 10, 0, 0, 0, 1, 1},             // zoom 0 counts as 0.001
        {10, 10, 0, -0.0001, 2, 1, 20},      // mirrored, same size
        {10, 10, 30, 0, 0, 2, 2},            // rotated: never below 2 x 2
        {7, 5, 0, 2, 3, 14, 15},
        {100, 100, 30, 2, 2, 274, 274},  // x = y = 50: 2 * ceil(100 * (cos + sin))
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.angle);
        int w = 0, h = 0;
        rotozoomSurfaceSize(c.w, c.h, c.angle, c.zx, c.zy, &w, &h);
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
        // Filled with 7, so the zeros expected in the spare rows cannot come from picture pixels.
        Surface* src = surface_of(Grid(c.h, std::vector<uint32_t>(c.w, 7)), SF_8bit);
        Surface* out = rotozoomSurface(src, c.angle, c.zx, c.zy, 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->width, c.want_w);
        EXPECT_EQ(out->height, c.want_h);
        EXPECT_EQ(out->format, SF_8bit);
        // Two spare rows lie below the picture, cleared.
        for (int x = 0; x < out->pitch; x++) {
            // Indexed by pitch up to pitch, so padding bytes are checked as well.
            EXPECT_EQ(out->pPaletteData[(intptr_t)out->height * out->pitch + x], 0);
            EXPECT_EQ(out->pPaletteData[(intptr_t)(out->height + 1) * out->pitch + x], 0);
        }
        gfx_surfaceDestroy(&out);
        gfx_surfaceDestroy(&src);
    }
    EXPECT_EQ(rotozoomSurface(nullptr, 10, 1, 1, 0), nullptr);
}

TEST(Rotozoom, NegativeZoomMirrors) {
    const Grid src = {{1, 2, 3}, {4, 5, 6}};
    for (SurfaceFormat fmt : {SF_8bit, SF_32bit})
        for (int smooth : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "format " << fmt << " smooth " << smooth);
            // At zoom 1 the smooth step is (3 - 1) * 65536 / (3 - 1) = 65536, one whole pixel. No
            // fraction is left to mix, so both modes must give the same numbers.
            EXPECT_EQ(rotozoomed(src, fmt, 0, -1, 1, smooth), (Grid{{3, 2, 1}, {6, 5, 4}}));
            EXPECT_EQ(rotozoomed(src, fmt, 0, 1, -1, smooth), (Grid{{4, 5, 6}, {1, 2, 3}}));
            EXPECT_EQ(rotozoomed(src, fmt, 0, -1, -1, smooth), (Grid{{6, 5, 4}, {3, 2, 1}}));
        }
}

TEST(Rotozoom, EightBitZoomTakesTheFlooredSourcePixel) {
    // The result has floor(2 * 1.5 + 0.5) = 3 rows. Rows 0, 1 and 2 read source rows floor(y /
    // 1.5) = 0, 0 and 1, and each column is doubled.
    const Grid src = {{1, 2}, {3, 4}};
    EXPECT_EQ(rotozoomed(src, SF_8bit, 0, 2, 1.5, 0),
              (Grid{{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}}));
    // Smoothing does nothing to 8-bit pictures.
    EXPECT_EQ(rotozoomed(src, SF_8bit, 0, 2, 1.5, 1), rotozoomed(src, SF_8bit, 0, 2, 1.5, 0));
}

TEST(Rotozoom, SmoothZoomMixesNeighboursAndRepeatsTheLastColumn) {
    // 2 -> 3 columns: step (2 - 1) * 65536 / (3 - 1) = half a pixel; the
    // middle is halfway, the last column has no right neighbour.
    const Grid src = {{0x00000000, 0xC8C8C8C8}};
    // In each byte 0xC8 is 200, and (200 * 32768) >> 16 = 100, which is 0x64.
    EXPECT_EQ(rotozoomed(src, SF_32bit, 0, 1.5, 1, 1),
              (Grid{{0x00000000, 0x64646464, 0xC8C8C8C8}}));
}

TEST(Rotozoom, QuarterTurnByTheFixedPointWalk) {
    // At 90 degrees on a 2x2 source, cos is 6e-17: icos = 0, isin = 65536,
    // the destination is 2x2 with centre (1, 1), and only row 1 finds source
    // pixels: (1, 0) and (1, 1).
    EXPECT_EQ(rotozoomed({{1, 2}, {3, 4}}, SF_8bit, 90, 1, 1, 0), (Grid{{0, 0}, {2, 4}}));
}

// Mixing reads the pixel to the right and the one below, which the last column and row do not
// have.
TEST(Rotozoom, SmoothRotationNeverStartsASampleInTheLastColumnOrRow) {
    // The last column and row are marked; wherever the plain rotation copies
    // a marked pixel, the smoothed one must have left 0.
    const uint32_t white = 0xFFFFFFFF, mark = 0xFF0000FF;
    Grid src(6, std::vector<uint32_t>(6, white));
    for (int i = 0; i < 6; i++) src[5][i] = src[i][5] = mark;
    for (double angle : {10.0, 33.0, 90.0, 200.0, -45.0}) {
        SCOPED_TRACE(angle);
        const Grid plain = rotozoomed(src, SF_32bit, angle, 1.3, 1.3, 0);
        const Grid smooth = rotozoomed(src, SF_32bit, angle, 1.3, 1.3, 1);
        ASSERT_EQ(plain.size(), smooth.size());
        int marked = 0;
        for (size_t y = 0; y < plain.size(); y++)
            for (size_t x = 0; x < plain[y].size(); x++)
                if (plain[y][x] == mark) {
                    marked++;
                    EXPECT_EQ(smooth[y][x], 0u) << x << "," << y;
                }
        // Without this an angle at which no marked pixel was copied would pass unchecked.
        EXPECT_GT(marked, 0);
    }
}

TEST(Rotozoom, QuarterTurnsByNumber) {
    const Grid src = {{1, 2, 3}, {4, 5, 6}};
    struct Case {
        int turns;
        Grid want;
    };
    // Turns are clockwise and count modulo 4: one turn makes the left column, read upwards as 4,
    // 1, the top row. -1 equals 3, and 4 equals 0, a plain copy.
    const Case cases[] = {
        {1, {{4, 1}, {5, 2}, {6, 3}}},   {2, {{6, 5, 4}, {3, 2, 1}}},
        {3, {{3, 6}, {2, 5}, {1, 4}}},   {-1, {{3, 6}, {2, 5}, {1, 4}}},
        {4, {{1, 2, 3}, {4, 5, 6}}},     {0, {{1, 2, 3}, {4, 5, 6}}},
    };
    for (SurfaceFormat fmt : {SF_8bit, SF_32bit})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.turns << " turns, format " << fmt);
            Surface* s = surface_of(src, fmt);
            Surface* out = rotateSurface90Degrees(s, c.turns);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(grid_of(out), c.want);
            gfx_surfaceDestroy(&out);
            gfx_surfaceDestroy(&s);
        }
    // A view is read through its pitch.
    Surface* base = surface_of({{9, 9, 9, 9}, {9, 1, 2, 9}, {9, 3, 4, 9}}, SF_8bit);
    // The view covers the 2 x 2 middle of a ring of 9s. Stepping by its width of 2 instead of the
    // pitch would start the second row on a 9.
    Surface* view = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreateView(base, 1, 1, 2, 2, &view));
    Surface* out = rotateSurface90Degrees(view, 0);
    EXPECT_EQ(grid_of(out), (Grid{{1, 2}, {3, 4}}));
    gfx_surfaceDestroy(&out);
    gfx_surfaceDestroy(&view);
    gfx_surfaceDestroy(&base);

    // Created only now, so the count of one bug report below covers just the null call.
    gfxtest::Reports reports;
    EXPECT_EQ(rotateSurface90Degrees(nullptr, 1), nullptr);
    EXPECT_TRUE(reports.saw("rotateSurface90Degrees: NULL source surface"));
    EXPECT_EQ(reports.levels(errShowBug), 1);
}

TEST(Rotozoom, SmoothingFollowsTheIntegerMixForEveryFraction) {
    // A 2x2 source zoomed to 37 x 37: every destination pixel mixes the same
    // four source pixels, at fractions ex = x * 1820 and ey = y * 1820
    // (the step (2 - 1) * 65536 / 36, truncated).
    auto mix = [](int c00, int c01, int c10, int c11, int ex, int ey) {
        // The shift rounds down, also below zero: from 200 to 0 at ex = 1820, -364000 >> 16 is -6
        // and gives 194, where a division would give -5 and 195.
        const int t1 = (c00 + (((c01 - c00) * ex) >> 16)) & 0xff;
        const int t2 = (c10 + (((c11 - c10) * ex) >> 16)) & 0xff;
        return (t1 + (((t2 - t1) * ey) >> 16)) & 0xff;
    };
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 8; round++) {
        // The seed is fixed and brace lists are evaluated left to right, so a failing round comes
        // back with the same pixels.
        const Grid src = {{next(), next()}, {next(), next()}};
        const Grid got = rotozoomed(src, SF_32bit, 0, 18.5, 18.5, 1);
        ASSERT_EQ(got.size(), 37u);
        for (int y = 0; y < 37; y++)
            for (int x = 0; x < 37; x++) {
                uint32_t want = 0;
                for (int byte = 0; byte < 4; byte++) {
                    auto c = [&](int row, int col) { return (int)((src[row][col] >> (8 * byte)) & 0xff); };
                    // The largest fraction is 36 * 1820 = 65520, just under 65536, so even the
                    // last column and row still start from the first source pixel.
                    want |= (uint32_t)mix(c(0, 0), c(0, 1), c(1, 0), c(1, 1), x * 1820, y * 1820)
                            << (8 * byte);
                }
                ASSERT_EQ(got[y][x], want) << x << "," << y << " round " << round;
            }
    }
}
