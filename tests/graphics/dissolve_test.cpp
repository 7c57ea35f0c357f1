/*
 * Runs FRAME_DISSOLVED on small sprites and compares the pixels and masks of the result with
 * values worked out by hand. The sprites come from sprite(), whose pixel values reveal the row and
 * column they came from, so a test can tell a moved pixel from a cleared one. opaque() and where()
 * bring the actual and the wanted mask to the same 0 or 1 form, and Dissolved unloads each result.
 * The sprites themselves are unloaded by hand at the end of a test.
 */
#include "graphics/dissolve.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics_testing.h"

using gfxtest::mask_rows_of;
using gfxtest::Rows;
using gfxtest::rows_of;

namespace {

// A w*h sprite without mask whose pixels are all opaque and distinct per row
// and column (value 1 + x + 10 * y, never 0).
Frame* sprite(int w, int h) {
    // Values stay distinct while w is at most 10, and fit a byte while 1 + x + 10 * y is at most
    // 255. The 3 x 20 sprite reaches 1 + 2 + 190 = 193.
    Frame* f = FRAME_NEW(w, h, 1, true);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) f->image[y * f->pitch + x] = (uint8_t)(1 + x + 10 * y);
    return f;
}

// Which pixels of a dissolved Frame are opaque: 1, or 0 where cleared.
Rows opaque(const Frame* f) {
    Rows m = mask_rows_of(f);
    // Mask bytes can hold any non-zero value, for instance a pixel's colour, so they are reduced
    // to 1 before being compared with where().
    for (auto& row : m)
        for (int& v : row) v = v != 0;
    return m;
}

// Builds the wanted mask, indexed row first like opaque(). keep is a plain function pointer, so
// only lambdas without captures can be passed.
Rows where(int w, int h, bool (*keep)(int x, int y)) {
    Rows out(h, std::vector<int>(w));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) out[y][x] = keep(x, y);
    return out;
}

// Owns one result and unloads it when the scope ends, also when an ASSERT leaves the test early.
// It must not be copied, since both copies would unload the same Frame.
struct Dissolved {
    Frame* f;
    explicit Dissolved(Frame* fr) : f(fr) {}
    ~Dissolved() { FRAME_UNLOAD(&f); }
};

}  // namespace

TEST(Dissolve, BeforeTheStartACopyAfterTheEndNothing) {
    Frame* spr = sprite(5, 4);
    FRAME_ADD_MASK(spr);
    // Makes the mask differ from the pixels: pixel 3 has the value 4 but is transparent. A mask
    // rebuilt from the pixels would fail the comparison below.
    spr->mask[3] = 0;
    for (int style = 0; style < DISSOLVE_STYLES; style++) {
        SCOPED_TRACE(DISSOLVE_STYLE_NAMES[style]);
        Dissolved before(FRAME_DISSOLVED(spr, 10, 0, style));
        ASSERT_NE(before.f, nullptr);
        EXPECT_EQ(rows_of(before.f), rows_of(spr));
        EXPECT_EQ(mask_rows_of(before.f), mask_rows_of(spr));
        // Tick 11 lies past the length of 10; pixels as well as mask must then be 0.
        Dissolved after(FRAME_DISSOLVED(spr, 10, 11, style));
        ASSERT_NE(after.f, nullptr);
        EXPECT_EQ(rows_of(after.f), Rows(4, std::vector<int>(5, 0)));
        EXPECT_EQ(mask_rows_of(after.f), Rows(4, std::vector<int>(5, 0)));
    }
    FRAME_UNLOAD(&spr);
}

TEST(Dissolve, CrossfadeAtHalfTimeClearsTheEvenCheckerboard) {
    Frame* spr = sprite(7, 5);
    Dissolved half(FRAME_DISSOLVED(spr, 10, 5, dissolveCrossfade));
    EXPECT_EQ(opaque(half.f), where(7, 5, [](int x, int y) { return (x + y) % 2 != 0; }));
    // The copy's mask starts as the pixels (all opaque); pixels are untouched.
    EXPECT_EQ(rows_of(half.f), rows_of(spr));
    // The last tick equals the length and already leaves nothing opaque, so no extra tick is
    // needed to finish.
    Dissolved end(FRAME_DISSOLVED(spr, 10, 10, dissolveCrossfade));
    EXPECT_EQ(opaque(end.f), where(7, 5, [](int, int) { return false; }));
    FRAME_UNLOAD(&spr);
}

TEST(Dissolve, DiagonalVanishGrowsFromTheTopLeft) {
    // d = round(1 * 10 * 2 / 10) = 2.
    Frame* spr = sprite(10, 10);
    Dissolved d(FRAME_DISSOLVED(spr, 10, 1, dissolveDiagonalVanish));
    // Six pixels go: three in row 0, two in row 1 and one in row 2.
    EXPECT_EQ(opaque(d.f), where(10, 10, [](int x, int y) { return x + y > 2; }));
    FRAME_UNLOAD(&spr);
}

TEST(Dissolve, SinkIntoGroundMovesThePictureDown) {
    // fall = round(5 * 20 / 10) = 10.
    Frame* spr = sprite(3, 20);
    Dissolved d(FRAME_DISSOLVED(spr, 10, 5, dissolveSinkIntoGround));
    const Rows src = rows_of(spr), got = rows_of(d.f), mask = opaque(d.f);
    for (int y = 0; y < 20; y++) {
        SCOPED_TRACE(y);
        EXPECT_EQ(mask[y], std::vector<int>(3, y >= 10));
        // Rows 10 to 19 show source rows 0 to 9. The pixels above them are masked out, so their
        // values are left unchecked.
        if (y >= 10) {
            EXPECT_EQ(got[y], src[y - 10]);
        }
    }
    FRAME_UNLOAD(&spr);
}

TEST(Dissolve, SqueezeAtTheEndPutsEveryColumnOnTheCentreLine) {
    for (int w : {1, 2, 5, 6}) {
        SCOPED_TRACE(w);
        Frame* spr = sprite(w, 3);
        Dissolved d(FRAME_DISSOLVED(spr, 8, 8, dissolveSqueeze));
        // For w = 2 the middle 0.5 rounds to 0 and for w = 6 the middle 2.5 rounds to 2; rounding
        // halves up would expect columns 1 and 3.
        const int centre = (int)std::nearbyint((w - 1) * 0.5);  // halves to even
        const Rows m = opaque(d.f), px = rows_of(d.f);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < w; x++) {
                EXPECT_EQ(m[y][x], x == centre) << x << "," << y;
                // The last column lands last and stays.
                if (x == centre) {
                    EXPECT_EQ(px[y][x], 1 + (w - 1) + 10 * y);
                }
            }
        FRAME_UNLOAD(&spr);
    }
}

TEST(Dissolve, RandomScatterRepeatsItselfAndEndsEmpty) {
    Frame* spr = sprite(9, 7);
    // Two calls with equal arguments must clear the same pixels, so the scatter may not depend on
    // random state left by an earlier call.
    Dissolved a(FRAME_DISSOLVED(spr, 12, 5, dissolveRandomScatter));
    Dissolved b(FRAME_DISSOLVED(spr, 12, 5, dissolveRandomScatter));
    EXPECT_EQ(mask_rows_of(a.f), mask_rows_of(b.f));
    // A pixel once cleared stays cleared.
    Dissolved later(FRAME_DISSOLVED(spr, 12, 8, dissolveRandomScatter));
    const Rows ma = opaque(a.f), ml = opaque(later.f);
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 9; x++)
            if (!ma[y][x]) {
                // Tick 8 may clear more than tick 5 but may not bring a pixel back, otherwise the
                // sprite would sparkle instead of fading.
                EXPECT_FALSE(ml[y][x]) << x << "," << y;
            }
    Dissolved end(FRAME_DISSOLVED(spr, 12, 12, dissolveRandomScatter));
    EXPECT_EQ(opaque(end.f), where(9, 7, [](int, int) { return false; }));
    FRAME_UNLOAD(&spr);
}

TEST(Dissolve, FlickerShowsAllOrNothing) {
    Frame* spr = sprite(4, 4);
    int hidden = 0;
    for (int t = 1; t <= 20; t++) {
        Dissolved d(FRAME_DISSOLVED(spr, 20, t, dissolveFlicker));
        const Rows m = opaque(d.f);
        const bool none = m == where(4, 4, [](int, int) { return false; });
        const bool all = m == where(4, 4, [](int, int) { return true; });
        EXPECT_TRUE(none || all) << t;
        hidden += none;
    }
    // Without this a style that showed the sprite at every tick would pass too.
    EXPECT_GT(hidden, 0);
    FRAME_UNLOAD(&spr);
}

TEST(Dissolve, DefaultLengths) {
    struct Case {
        int style, w, want;
    };
    // The wanted lengths fit w / 2 for some styles and w / 5 for others, rounded with halves to
    // even: 25 / 2 = 12.5 gives 12, 27 / 2 = 13.5 gives 14, 13 / 5 = 2.6 gives 3. The third
    // argument stays 99 and shows in none of them.
    const Case cases[] = {{4, 50, 10}, {0, 50, 25}, {1, 25, 12}, {3, 27, 14},
                          {6, 12, 2},  {7, 13, 3},  {8, 5, 1},   {9, 0, 0},
                          {10, 7, 4},  {5, 3, 2},   {2, 1, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DEFAULT_DISSOLVE_TIME(c.style, c.w, 99), c.want) << c.style << " " << c.w;
}

// Style runs one past the last named one and t from -1 to one past the length, so out-of-range
// arguments must still give a Frame of the sprite's size.
TEST(Dissolve, EveryStyleEverySizeEveryTickStaysInsideTheSprite) {
    // ASan watches every row and column copy; sizes down to 1 x 1.
    for (int style = 0; style <= DISSOLVE_STYLES; style++)
        for (int w = 1; w <= 6; w++)
            for (int h = 1; h <= 6; h++)
                for (int tlength : {1, 2, 3, 7})
                    for (int t = -1; t <= tlength + 1; t++)
                        for (bool withmask : {false, true}) {
                            Frame* spr = sprite(w, h);
                            if (withmask) FRAME_ADD_MASK(spr);
                            Dissolved d(FRAME_DISSOLVED(spr, tlength, t, style));
                            ASSERT_NE(d.f, nullptr);
                            EXPECT_EQ(d.f->w, w);
                            EXPECT_EQ(d.f->h, h);
                            // The sprite goes before d does, so the result has to be a Frame that
                            // can be unloaded on its own.
                            FRAME_UNLOAD(&spr);
                        }
}

// The view is narrower than its base, so a copy that took its rows to be 4 pixels apart would read
// the wrong ones.
TEST(Dissolve, AViewDissolvesFromItsOwnPixels) {
    Frame* base = sprite(8, 8);
    Frame* view = FRAME_NEW_VIEW(base, 2, 3, 4, 4);
    Dissolved d(FRAME_DISSOLVED(view, 4, 0, dissolveShrink));
    EXPECT_EQ(rows_of(d.f), rows_of(view));
    Dissolved s(FRAME_DISSOLVED(view, 4, 4, dissolveShrink));
    // Everything lands in the middle of the bottom row: round(1.5) = 2, row 3.
    EXPECT_EQ(opaque(s.f), where(4, 4, [](int x, int y) { return x == 2 && y == 3; }));
    FRAME_UNLOAD(&view);
    FRAME_UNLOAD(&base);
}

TEST(Dissolve, ASpriteWithoutEightBitPixelsIsReported) {
    gfxtest::Reports reports;
    // This Frame has no 8-bit image, which must give a null result and exactly one report at
    // errError.
    Frame* f32 = FRAME_NEW(4, 4, 1, true, false, true);
    EXPECT_EQ(FRAME_DISSOLVED(f32, 10, 3, 0), nullptr);
    EXPECT_TRUE(reports.saw("FRAME_DISSOLVED:  NULL Frame.image"));
    EXPECT_EQ(reports.levels(errError), 1);
    FRAME_UNLOAD(&f32);
}
