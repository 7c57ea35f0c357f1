/*
 * Draws with the primitives on small Frames and compares the pixels with hand-written rows, sets
 * of coordinates or a slower reference walk. Comparisons through inked see only nonzero pixels, so
 * the pages must start at 0 and be drawn on with nonzero colours. The clip is state shared between
 * calls and tied to one Frame: naming or drawing on another Frame resets it, so SETCLIP has to
 * come right before the drawing it is meant for. Tests that replace hooks create a guard object
 * first.
 */
#include "graphics/primitives.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/numbers.h"
#include "graphics_testing.h"
#include "text_testing.h"
#include "support/scoped_hooks.h"

using gfxtest::Reports;
using gfxtest::Rows;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The (x, y) of every pixel that is not 0.
Pixels inked(const Frame* f) {
    Pixels out;
    // Rows are stepped by pitch, not by width, so a Frame with padded rows is read correctly too.
    for (int y = 0; y < f->h; y++)
        for (int x = 0; x < f->w; x++)
            if (f->image[y * f->pitch + x]) out.insert({x, y});
    return out;
}

// Owns one Frame for the length of a scope. Copying a Blank would make two destructors unload the
// same Frame. The destructor also runs after a test has unloaded f itself, so FRAME_UNLOAD must
// cope with what its first call left in f.
struct Blank {
    Frame* f;
    Blank(int w, int h) : f(FRAME_NEW(w, h, 1, true)) {}
    ~Blank() { FRAME_UNLOAD(&f); }
};

TEST(Clip, RectanglesAreCutToTheClipAndTheClipFollowsTheFrame) {
    struct Case {
        const char* what;
        int clip[4];  // -1: no SETCLIP
        int x, y, w, h;
        int l, t, r, b;  // inked bounds wanted; l > r for none
    };
    // A negative size keeps the starting pixel and grows the other way: x 10 with width -5 covers
    // 6 .. 10. In the overhang case x 1 with width 6 covers 1 .. 6, of which a clip starting at 4
    // leaves 4 .. 6.
    const Case cases[] = {
        {"negative width extends left", {-1}, 10, 10, -5, 3, 6, 10, 10, 12},
        {"negative height extends up", {-1}, 3, 5, 2, -2, 3, 4, 4, 5},
        {"overhang on the left starts at clip l", {4, 0, 999999, 999999}, 1, 1, 6, 2, 4, 1, 6, 2},
        {"fully left of the clip", {8, 0, 999999, 999999}, 0, 0, 8, 8, 1, 0, 0, 0},
        {"clip left beyond the frame", {400, 0, 999999, 999999}, 0, 0, 999999, 999999, 1, 0, 0, 0},
        {"inside a small clip", {5, 5, 10, 10}, 0, 0, 40, 40, 5, 5, 10, 10},
        {"right and bottom cut to the frame", {-1}, 30, 15, 50, 50, 30, 15, 31, 19},
    };
    for (const Case& c : cases) {
        Blank page(32, 20);
        // Makes page the clip Frame, since the SETCLIP on the next line names none. With -1 the
        // clip stays the whole page.
        GET_CLIPRECT(page.f);
        if (c.clip[0] != -1) SETCLIP(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        RECTANGLE(page.f, c.x, c.y, c.w, c.h, 7);
        const Pixels got = inked(page.f);
        Pixels want;
        // When l is greater than r the inner loop never runs, which leaves want empty.
        for (int y = c.t; y <= c.b; y++)
            for (int x = c.l; x <= c.r; x++) want.insert({x, y});
        EXPECT_EQ(got, want) << c.what;
    }

    Blank wide(320, 10);
    SETCLIP(400, 0, 999999, 999999, wide.f);
    const CLIPSTATE& cs = GET_CLIPRECT();
    // A left edge of 400 is held to 320, one past the last column, and the right edge to 319. The
    // left edge then lies beyond the right one, which is how an empty clip looks.
    EXPECT_EQ(cs.l, 320);
    EXPECT_EQ(cs.r, 319);

    // A clip set on one Frame is forgotten once another Frame is drawn on.
    Blank a(16, 16), b(16, 16);
    SETCLIP(5, 5, 10, 10, a.f);
    RECTANGLE(b.f, 0, 0, 16, 16, 1);
    RECTANGLE(a.f, 0, 0, 16, 16, 2);
    // All 16 * 16 pixels are inked. Had the clip 5 .. 10 survived the drawing on b, there would be
    // only 36.
    EXPECT_EQ(inked(a.f).size(), 256u);

    SETCLIP(2, 2, 13, 13, a.f);
    // Each edge can only move inward: left stays 2 against 0, top goes from 2 to 4, right from 13
    // to 9, and bottom stays 13 against 999999.
    SHRINKCLIP(0, 4, 9, 999999);
    EXPECT_EQ(GET_CLIPRECT().l, 2);
    EXPECT_EQ(GET_CLIPRECT().t, 4);
    EXPECT_EQ(GET_CLIPRECT().r, 9);
    EXPECT_EQ(GET_CLIPRECT().b, 13);
}

TEST(Clip, SetclipWithoutAFrameIsReported) {
    Blank page(4, 4);
    GET_CLIPRECT(page.f);
    FRAME_UNLOAD(&page.f);  // forgets the clip Frame
    Reports reports;
    SETCLIP(0, 0, 1, 1);
    EXPECT_TRUE(reports.saw("Trying to setclip with no Frame"));
}

// Positions come from game data: far edges and offsets wrap as 32-bit
// integers instead of overflowing, and what lands off the Frame is cut.
TEST(Boxes, FarCoordinatesWrapInsteadOfOverflowing) {
    qeltest::ScopedHooks<PrimitiveHooks> prim{primitive_hooks};
    // far + 10 wraps to INT32_MIN + 7, and near_min - 10 wraps to INT32_MAX - 8. Being constexpr,
    // both can be named in the lambdas below, which must not capture because draw is a plain
    // function pointer.
    constexpr int32_t far = INT32_MAX - 2, near_min = INT32_MIN + 1;
    // A fixed tick keeps the phase of the ants the same on every run.
    primitive_hooks.tickcount = [] { return 5; };
    struct Case {
        const char* what;
        void (*draw)(Frame*);
    };
    const Case cases[] = {
        {"box", [](Frame* f) { DRAWBOX(f, far, far, 10, 10, 1, 2); }},
        {"box flipped", [](Frame* f) { DRAWBOX(f, near_min, near_min, -10, -10, 1, 2); }},
        {"cube", [](Frame* f) { DRAWCUBE(f, RECTTYPE{far, far, 10, 10}, XYPAIR{-5, -5}, 1); }},
        {"ants", [](Frame* f) { DRAWANTS(f, far, far, 10, 10, 1); }},
    };
    for (const Case& c : cases) {
        Blank page(8, 8);
        c.draw(page.f);
        EXPECT_TRUE(inked(page.f).empty()) << c.what;
    }
    Blank page(8, 8);
    ANTIFUZZYRECT(page.f, RECTTYPE{far, far, 10, 10}, 1, 50);
    // Half of the 64 pixels. A hole whose far edge wrapped back onto the page would lower the
    // count.
    EXPECT_EQ(COUNTCOLOR(page.f, 1), 32) << "the hole is off the Frame: all of it is stippled";
}

TEST(Boxes, OutlinesAndThickness) {
    {
        Blank page(8, 8);
        DRAWBOX(page.f, 1, 1, 4, 4, 3, 3);
        // Two edges of thickness 3 overlap in a box 4 wide, so nothing is left open and nothing
        // may spill outside the 16 pixels.
        EXPECT_EQ(inked(page.f).size(), 16u) << "thick box is solid";
    }
    {
        Blank page(8, 8);
        // A width of 0 draws nothing at all, even though the height and the thickness are
        // positive.
        DRAWBOX(page.f, 1, 1, 0, 4, 3, 1);
        EXPECT_TRUE(inked(page.f).empty());
    }
    {
        Blank page(6, 5);
        DRAWBOX(page.f, 0, 0, 6, 5, 1, 1);
        EXPECT_EQ(gfxtest::rows_of(page.f), (Rows{{1, 1, 1, 1, 1, 1},
                                                  {1, 0, 0, 0, 0, 1},
                                                  {1, 0, 0, 0, 0, 1},
                                                  {1, 0, 0, 0, 0, 1},
                                                  {1, 1, 1, 1, 1, 1}}));
    }
    {
        Blank page(8, 8);
        // The front box covers 0 .. 2 and the back box, moved by (2, 2), covers 2 .. 4. The pixels
        // (1, 1) and (3, 3) lie in the open middle of a box, so only a joining diagonal can ink
        // them, while (3, 0) is on neither a box nor a diagonal.
        DRAWCUBE(page.f, RECTTYPE{0, 0, 3, 3}, XYPAIR{2, 2}, 1);
        // Both boxes and the four joining diagonals.
        for (auto p : {std::pair{0, 0}, {1, 1}, {2, 2}, {4, 4}, {2, 4}, {4, 2}, {3, 3}})
            EXPECT_TRUE(inked(page.f).count(p)) << p.first << "," << p.second;
        EXPECT_FALSE(inked(page.f).count({3, 0}));
    }
}

TEST(Lines, BresenhamInEitherDirectionAndDashes) {
    // The error starts at -4 and gains 4 a step. After one step it is 0, which is not above 0, so
    // y stays; after the next it is 4, so y moves and the error drops back to -4. That gives
    // pixels in pairs along x.
    const Pixels want = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    // Both directions must give the same pixels, since the walk starts at the end with the smaller
    // y whichever end is passed first.
    for (bool reversed : {false, true}) {
        Blank page(8, 8);
        if (reversed)
            DRAWLINE(page.f, 4, 2, 0, 0, 5);
        else
            DRAWLINE(page.f, 0, 0, 4, 2, 5);
        EXPECT_EQ(inked(page.f), want) << "reversed " << reversed;
    }
    struct Case {
        int x1, y1, x2, y2;
        Pixels want;
    };
    // In the steep last case the error runs -4, -2, 0, 2, so x moves only on reaching y = 3. The
    // first case has both ends on one pixel and still draws it.
    const Case shapes[] = {
        {3, 3, 3, 3, {{3, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {4, 0, 0, 2, {{4, 0}, {3, 0}, {2, 1}, {1, 1}, {0, 2}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
    };
    for (const Case& c : shapes) {
        Blank page(8, 8);
        DRAWLINE(page.f, c.x1, c.y1, c.x2, c.y2, 1);
        EXPECT_EQ(inked(page.f), c.want) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
    {
        Blank page(12, 1);
        DRAWLINE(page.f, 0, 0, 11, 0, 1, 4, 2);
        // A cycle of 4 with a length of 2 inks two pixels and skips two.
        EXPECT_EQ(gfxtest::rows_of(page.f), (Rows{{1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0}}));
    }
    {
        // The dash only counts pixels inside the clip.
        Blank page(12, 1);
        SETCLIP(3, 0, 999999, 999999, page.f);
        DRAWLINE(page.f, 0, 0, 11, 0, 1, 4, 2);
        // The cycle starts at x = 3, the first pixel inside the clip. Counted from x = 0, the line
        // would ink 4, 5, 8 and 9 instead.
        EXPECT_EQ(gfxtest::rows_of(page.f), (Rows{{0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}}));
    }
}

// The line's pixels by the stepping rule, every step walked from the end
// with the smaller y (only for ends a few hundred pixels apart): the error
// starts at -major, gains 2 * minor a step and, once above 0, moves the minor
// coordinate and loses 2 * major. Only pixels inside the clip count for the dash.
Pixels stepped_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int l, int t, int r, int b,
                    int dash_cycle = 0, int dash_len = 0) {
    // Ends on the same row are not swapped. A horizontal line is therefore walked from its first
    // end, which decides where its dashes fall.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t dx = std::abs(x2 - x1), dy = y2 - y1, xdir = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
    // An exact diagonal counts as y-major. The choice does not matter there, because the error
    // passes 0 on each step and both coordinates move together.
    const bool xmajor = dy < dx;
    const int64_t major = xmajor ? dx : dy, minor = xmajor ? dy : dx;
    Pixels out;
    int64_t x = x1, y = y1, err = -major;
    int dashpos = 0;
    // Both ends are included, so a line has major + 1 pixels and a single point, with major 0, has
    // one.
    for (int64_t i = 0; i <= major; i++) {
        if (x >= l && x <= r && y >= t && y <= b) {
            if (dash_cycle == 0 || dashpos < dash_len) out.insert({(int)x, (int)y});
            // Advances for skipped pixels of the dash as well, but not for pixels outside the
            // clip.
            if (dash_cycle != 0 && ++dashpos >= dash_cycle) dashpos = 0;
        }
        err += 2 * minor;
        // Strictly above 0: a tie leaves the minor coordinate where it is for one more pixel.
        // Using >= here would shift the steps of lines such as (0, 0) to (4, 2).
        if (err > 0) {
            (xmajor ? y : x) += xmajor ? 1 : xdir;
            err -= 2 * major;
        }
        (xmajor ? x : y) += xmajor ? xdir : 1;
    }
    return out;
}

// Every line from ends around and beyond the page, with and without a dash,
// through a clip smaller than the page: the part inside shows what walking
// the whole line shows.
TEST(Lines, ALineCutByTheClipShowsThePixelsOfTheWholeWalk) {
    // The values lie on both sides of the edges and on them: 5 and 33 are the clip's outer
    // columns, 39 is the page's last column and 40 the first one past it.
    const int xs[] = {-70, -3, 0, 5, 12, 33, 39, 40, 91};
    const int ys[] = {-55, -1, 4, 7, 25, 29, 30, 70};
    constexpr int l = 5, t = 4, r = 33, b = 25;
    // 9 columns by 8 rows make 72 ends, so each dash setting draws 72 * 72 = 5184 lines, including
    // those whose two ends coincide.
    std::vector<std::pair<int, int>> ends;
    for (int x : xs)
        for (int y : ys) ends.push_back({x, y});
    for (const auto& [dash_cycle, dash_len] : {std::pair{0, 0}, std::pair{5, 3}}) {
        for (const auto& [x1, y1] : ends)
            for (const auto& [x2, y2] : ends) {
                Blank page(40, 30);
                SETCLIP(l, t, r, b, page.f);
                DRAWLINE(page.f, x1, y1, x2, y2, 1, dash_cycle, dash_len);
                // ASSERT stops at the first line that differs; with EXPECT one mistake could print
                // thousands of pixel sets.
                ASSERT_EQ(inked(page.f),
                          stepped_line(x1, y1, x2, y2, l, t, r, b, dash_cycle, dash_len))
                    << x1 << "," << y1 << " to " << x2 << "," << y2 << " dash " << dash_cycle;
            }
    }
}

// Ends from game data may lie the whole 32-bit range apart. A line through
// c from c - A * d to c + B * d (d a direction, both ends off the page) shows
// the same pixels on the page whatever A and B are, since the walk's minor
// steps depend only on d; so lines of 2^32 pixels must show what lines of a
// few hundred show, without walking the 2^32 steps each frame (which takes
// tens of seconds: the time bound is far above what the page's share needs).
TEST(Lines, LinesAcrossTheWholeRangeShowWhatTheirPartOnThePageShows) {
    struct Case {
        int q, p;  // the direction
        int dash_cycle, dash_len;
    };
    // The directions cover rows, columns, exact diagonals, and x-major and y-major slopes with
    // either sign. Three of them carry a dash, which can still match between lengths because
    // pixels outside the clip do not count for it.
    const Case cases[] = {{1, 0, 0, 0},  {0, 1, 0, 0},  {1, 1, 0, 0},   {-1, 1, 4, 1},  {2, 1, 0, 0},
                          {1, 2, 3, 2},  {3, -2, 0, 0}, {-5, 3, 0, 0},  {7, 4, 6, 3},   {-4, -7, 0, 0},
                          {11, 1, 0, 0}, {1, -13, 0, 0}};
    constexpr int64_t cx = 17, cy = 11;
    const auto draw = [](const Case& c, int64_t a, int64_t b) {
        // Computed in 64 bits, so that an end outside the 32-bit range would be caught by the
        // check below instead of being cut by the casts.
        const int64_t x1 = cx - a * c.q, y1 = cy - a * c.p, x2 = cx + b * c.q, y2 = cy + b * c.p;
        for (int64_t v : {x1, y1, x2, y2}) EXPECT_EQ(v, clamp_to_int32(v)) << "ends must be 32-bit";
        Blank page(40, 30);
        SETCLIP(2, 1, 36, 27, page.f);
        DRAWLINE(page.f, (int32_t)x1, (int32_t)y1, (int32_t)x2, (int32_t)y2, 1, c.dash_cycle,
                 c.dash_len);
        return inked(page.f);
    };
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        const int64_t most = std::max(std::abs(c.q), std::abs(c.p));
        // The 40 leaves room for adding cx or cy. For direction (7, 4) far is 306783372, and 17 +
        // 7 * far is 2147483621, just below INT32_MAX.
        const int64_t far = (INT32_MAX - 40) / most;  // the farthest multiple inside the range
        // Even for a direction of length 1 this puts the ends off the page: 17 - 60 is -43 and 17
        // + 60 is 77.
        const int64_t near = 60;
        const Pixels want = draw(c, near, near);
        // Guards the comparison itself: two nearly empty pages would match without showing
        // anything.
        ASSERT_GE(want.size(), 5u) << c.q << "," << c.p;
        // Lengthening a line by a factor scales the starting error, the gain and the loss alike,
        // so the sign of the error, and with it each step, stays the same. Uneven pairs move c
        // away from the middle, so a shortcut that relies on symmetry would fail.
        for (const auto& [a, b] : {std::pair{far, far}, {far, near}, {near, far}, {far / 2, far}})
            EXPECT_EQ(draw(c, a, b), want) << c.q << "," << c.p << " from " << a << " to " << b;
    }
    // The ends of the range itself: 2^32 - 1 pixels along a row, 2^31 down a column.
    {
        Blank page(40, 30);
        // The difference between these ends is 4294967295, which a signed 32-bit integer cannot
        // hold.
        DRAWLINE(page.f, INT32_MIN, 5, INT32_MAX, 5, 1);
        DRAWLINE(page.f, 8, INT32_MIN, 8, 0, 1);
        Pixels want;
        for (int x = 0; x < 40; x++) want.insert({x, 5});
        // The column ends at row 0, so it adds a single pixel to the page.
        want.insert({8, 0});
        EXPECT_EQ(inked(page.f), want);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(Ellipses, RadiusZeroAndFilledRadiusTwo) {
    {
        Blank page(20, 20);
        // Radius 0 still marks the centre pixel.
        ELLIPSE(page.f, 10, 10, 0, 4);
        EXPECT_EQ(inked(page.f), (Pixels{{10, 10}}));
    }
    Blank page(20, 20);
    ELLIPSE(page.f, 10, 10, 2, 4, 9);
    Rows want(20, std::vector<int>(20, 0));
    // The outline reaches two pixels from the centre on each side but leaves out the corners such
    // as (8, 8), while the fill takes just the 3 by 3 inside.
    for (int x = 9; x <= 11; x++) want[8][x] = want[12][x] = 4;
    for (int y = 9; y <= 11; y++) {
        want[y][8] = want[y][12] = 4;
        for (int x = 9; x <= 11; x++) want[y][x] = 9;
    }
    EXPECT_EQ(gfxtest::rows_of(page.f), want);

    // Without a fill the inside stays as it was; a wide ellipse spans its axis.
    Blank open(40, 20);
    // The 8 is the reach along x, from 12 to 28, and the 3 the reach along y, up to row 7, so row
    // 6 must stay blank. The -1 asks for no fill.
    ELLIPSE(open.f, 20, 10, 8, 4, -1, 3);
    EXPECT_EQ(READPIXEL(open.f, 20, 10), 0);
    EXPECT_EQ(READPIXEL(open.f, 12, 10), 4);
    EXPECT_EQ(READPIXEL(open.f, 28, 10), 4);
    EXPECT_EQ(READPIXEL(open.f, 20, 7), 4);
    EXPECT_EQ(READPIXEL(open.f, 20, 6), 0);
}

TEST(Fuzzy, StippleDensityBlocksAndStationary) {
    {
        Blank page(8, 2);
        FUZZYRECT(page.f, 0, 0, 8, 2, 1, 50, false, 1);
        EXPECT_EQ(inked(page.f).size(), 8u);
        // At 50 percent the stipple is a chequerboard: each row is shifted by one pixel against
        // the row above.
        EXPECT_EQ(gfxtest::rows_of(page.f), (Rows{{1, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 0, 1}}));
    }
    {
        Blank page(8, 2);
        FUZZYRECT(page.f, 0, 0, 8, 2, 1, 50, false, 2);
        EXPECT_EQ(inked(page.f).size(), 8u);
        const Rows got = gfxtest::rows_of(page.f);
        // Each 2 by 2 block must be all inked or all blank. Together with the count of 8 this
        // means that two of the four blocks are inked.
        for (int x = 0; x < 8; x += 2)
            EXPECT_TRUE(got[0][x] == got[0][x + 1] && got[0][x] == got[1][x] && got[1][x] == got[1][x + 1])
                << "block at " << x;
    }
    // Percentages over a large area come close to what was asked.
    for (int fuzz : {10, 25, 75, 90}) {
        Blank page(100, 100);
        FUZZYRECT(page.f, 0, 0, 100, 100, 1, fuzz);
        // The page has 10000 pixels, so dividing the count by 100 gives a percentage, and the
        // tolerance is one percentage point.
        EXPECT_NEAR((double)inked(page.f).size() / 100.0, fuzz, 1.0) << fuzz;
    }
    // Moving a stationary stipple one pixel keeps it on the same page pixels.
    auto drawn_at = [](int x, bool stationary) {
        Blank page(20, 4);
        FUZZYRECT(page.f, x, 0, 10, 4, 1, 30, stationary);
        Pixels got = inked(page.f);
        Pixels inside;
        for (auto p : got)
            if (p.first >= 4 && p.first < 10) inside.insert(p);
        return inside;
    };
    EXPECT_EQ(drawn_at(2, true), drawn_at(3, true));
    Pixels moved;
    // Without the stationary flag the pattern travels with the rectangle, so the stipple drawn at
    // 2 is moved right by one before it is looked up in the one drawn at 3.
    for (auto p : drawn_at(2, false)) moved.insert({p.first + 1, p.second});
    Pixels shifted = drawn_at(3, false);
    for (auto p : moved) {
        if (p.first >= 4 && p.first < 10) { EXPECT_TRUE(shifted.count(p)); }
    }
}

TEST(Fuzzy, AntifuzzLeavesTheHoleAndBackgroundUsesUiColours) {
    qeltest::ScopedHooks<PrimitiveHooks> prim{primitive_hooks};
    Blank page(30, 30);
    ANTIFUZZYRECT(page.f, RECTTYPE{10, 10, 5, 5}, 1, 50);
    for (auto p : inked(page.f))
        EXPECT_FALSE(p.first >= 10 && p.first < 15 && p.second >= 10 && p.second < 15);
    // 875 pixels surround the hole, an odd number, so half of them is 437 after integer division.
    EXPECT_EQ(inked(page.f).size(), (900u - 25u) / 2u);

    // Slots other than 0 and 2 give 99, so the colour set below would reveal a lookup of the wrong
    // slot.
    primitive_hooks.uicolor = [](int32_t slot) { return slot == 0 ? 20 : slot == 2 ? 30 : 99; };
    Blank bg(12, 6);
    int32_t scroll = -25;
    DRAW_BACKGROUND(bg.f, BGCHEQUER, scroll, 0, 0, 12, 6);
    // The scroll offset is passed in and written back: -25 comes out 48 higher, as a value that is
    // not negative.
    EXPECT_EQ(scroll, 23);
    std::set<int> colours;
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 12; x++) colours.insert(READPIXEL(bg.f, x, y));
    // Exactly these two colours: a 0 in the set would mean that part of the area was never
    // painted.
    EXPECT_EQ(colours, (std::set<int>{20, 30}));
    // An ordinary colour number in place of BGCHEQUER gives a plain fill with that colour.
    DRAW_BACKGROUND(bg.f, 5, scroll, 0, 0, 12, 6);
    EXPECT_EQ(READPIXEL(bg.f, 0, 0), 5);
}

TEST(Ants, PhaseMovesWithTheTick) {
    qeltest::ScopedHooks<PrimitiveHooks> prim{primitive_hooks};
    // Static, so the hook's lambda can read it without a capture and each change shows in the next
    // drawing.
    static int32_t tick = 0;
    // Two different answers keep the two ant colours apart in the row.
    primitive_hooks.uicolor = [](int32_t slot) { return slot == 13 ? 7 : 3; };
    primitive_hooks.tickcount = [] { return tick; };
    auto top_row = [] {
        Blank page(6, 3);
        DRAWANTS(page.f, 0, 0, 6, 3);
        return gfxtest::rows_of(page.f)[0];
    };
    tick = 0;
    // The pattern repeats every three pixels: one left alone, then 7, then 3. A tick of 1 moves it
    // one pixel to the left.
    EXPECT_EQ(top_row(), (std::vector<int>{0, 7, 3, 0, 7, 3}));
    tick = 1;
    EXPECT_EQ(top_row(), (std::vector<int>{7, 3, 0, 7, 3, 7}));  // the corner also takes the right edge's phase
}

TEST(Fill, FloodFillsAWholePageMazeWithoutRecursing) {
    // A serpentine corridor one pixel wide through the whole page: a recursive
    // fill would go 30000 calls deep. The last strip is walled off.
    Blank page(320, 200);
    Frame* f = page.f;
    // The odd rows are walls and the even rows corridors. The gap alternates between the ends: row
    // 1 opens at x = 319, row 3 at x = 0, so the fill has to cross the full width each time.
    for (int y = 1; y < 200; y += 2) {
        for (int x = 0; x < 320; x++) f->image[y * 320 + x] = 1;
        // Row 197 gets no gap, which cuts off row 198 and the opening in row 199.
        if (y == 197) continue;
        f->image[y * 320 + ((y / 2) % 2 ? 0 : 319)] = 0;
    }
    PAINTAT(f, 5, 0, 2);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const int want = (y % 2) ? 1 : (y >= 198 ? 0 : 2);
            // Gaps above row 197 are part of the corridor and must turn 2. The one in row 199 lies
            // behind the closed wall and stays 0.
            const bool gap = (y % 2) && y != 197 && x == ((y / 2) % 2 ? 0 : 319);
            ASSERT_EQ(f->image[y * 320 + x], gap ? (y < 197 ? 2 : 0) : want) << x << "," << y;
        }
    // Filling with the colour already there changes nothing.
    Blank same(4, 4);
    // Index 5 is pixel (1, 1) on a page 4 wide.
    same.f->image[5] = 3;
    PAINTAT(same.f, 0, 0, 0);
    EXPECT_EQ(inked(same.f), (Pixels{{1, 1}}));
    // The fill stays inside the clip rectangle.
    Blank clipped(8, 1);
    SETCLIP(2, 0, 5, 0, clipped.f);
    PAINTAT(clipped.f, 3, 0, 4);
    // Both clip edges are included, so columns 2 .. 5 are filled although the same colour goes on
    // to either side.
    EXPECT_EQ(gfxtest::rows_of(clipped.f), (Rows{{0, 0, 4, 4, 4, 4, 0, 0}}));
}

TEST(Pixels, ReadReplaceCountAndErrors) {
    Frame* f = gfxtest::frame_from_rows({{1, 2, 3}, {2, 1, 1}});
    Reports reports;
    EXPECT_EQ(READPIXEL(f, -1, 0), -1);
    EXPECT_EQ(READPIXEL(f, 3, 0), -1);
    // Reading outside the Frame answers -1 without a report, unlike reading from a Frame of the
    // wrong kind.
    EXPECT_TRUE(reports.all().empty());
    EXPECT_EQ(READPIXEL(f, 2, 0), 3);
    EXPECT_EQ(COUNTCOLOR(f, 1), 3);
    SWAPCOLORS(f, 1, 2);
    // Both colours change places in one pass; replacing 1 by 2 and then 2 by 1 would have merged
    // them.
    EXPECT_EQ(gfxtest::rows_of(f), (Rows{{2, 1, 3}, {1, 2, 2}}));
    REPLACECOLOR(f, 2, 9);
    EXPECT_EQ(gfxtest::rows_of(f), (Rows{{9, 1, 3}, {1, 9, 9}}));
    // The old colour is the index into the table: 9 becomes 6, 1 becomes 4 and 3 becomes 5. Ten
    // entries are just enough for the highest colour, 9.
    REMAP_TO_PALETTE(f, std::vector<int32_t>{0, 4, 0, 5, 0, 0, 0, 0, 0, 6});
    EXPECT_EQ(gfxtest::rows_of(f), (Rows{{6, 4, 5}, {4, 6, 6}}));
    PUTPIXEL(f, 5, 5, 1);  // outside: nothing
    FRAME_UNLOAD(&f);

    // These flags give a Frame with neither an image nor a surface, which the messages below rely
    // on.
    Frame* nothing = FRAME_NEW(4, 4, 1, false, false, false, true);
    EXPECT_EQ(COUNTCOLOR(nothing, 0), 0);
    EXPECT_TRUE(reports.saw("COUNTCOLOR:  NULL Frame.image"));
    PAINTAT(nothing, 0, 0, 1);
    EXPECT_TRUE(reports.saw("PAINTAT:  NULL Frame.image"));
    FRAME_UNLOAD(&nothing);
}

// Frames of the wrong kind are reported with the exact message at its level
// and left as they were.
TEST(Pixels, WrongKindsOfFramesAreReportedAndLeftAlone) {
    Surface* s8 = nullptr;
    Surface* s32 = nullptr;
    ASSERT_EQ(gfx_surfaceCreate_SW(4, 4, SF_8bit, SU_Source, &s8), 0);
    ASSERT_EQ(gfx_surfaceCreate_SW(4, 4, SF_32bit, SU_Source, &s32), 0);
    gfx_surfaceFill(0, nullptr, s8);
    gfx_surfaceFill(0, nullptr, s32);
    Frame* eight = FRAME_WITH_SURFACE(s8);
    Frame* skewed = FRAME_WITH_SURFACE(s32);
    // One more than the Surface's own pitch is enough to set off the mismatch report.
    skewed->pitch = s32->pitch + 1;
    Frame* none = FRAME_NEW(4, 4, 1, false, false, false, true);
    struct Case {
        const char* message;
        ErrorLevel level;
        // std::function, because these lambdas capture the Frames and a plain function pointer
        // could not hold them.
        std::function<void()> call;
    };
    const Case cases[] = {
        {"PUTPIXEL: surf isn't 32bit", errShowError, [&] { PUTPIXEL(eight, 1, 1, 7); }},
        {"PUTPIXEL: NULL image and surface", errShowError, [&] { PUTPIXEL(none, 1, 1, 7); }},
        {"READPIXEL: surf isn't 32bit", errShowError, [&] { EXPECT_EQ(READPIXEL(eight, 1, 1), -1); }},
        {"READPIXEL: NULL image and surface", errShowError, [&] { EXPECT_EQ(READPIXEL(none, 1, 1), -1); }},
        {"DRAWLINE: surf not 32bit", errShowError, [&] { DRAWLINE(eight, 0, 0, 3, 3, 7); }},
        {"DRAWLINE: mismatched pitch", errShowError, [&] { DRAWLINE(skewed, 0, 0, 3, 3, 7); }},
        {"drawline: bad Frame", errShowBug, [&] { DRAWLINE(none, 0, 0, 3, 3, 7); }},
        {"fuzzyrect: bad dest Frame", errShowBug, [&] { FUZZYRECT(none, 0, 0, 4, 4, 7, 50); }},
        {"TRANS_RECTANGLE: 8-bit Surface backed Frame not supported", errShowBug,
         [&] { TRANS_RECTANGLE(eight, RECTTYPE{0, 0, 4, 4}, RGBcolor{0xFFFFFFFFu}, 0.5); }},
        {"REPLACECOLOR:  NULL Frame.image", errError, [&] { REPLACECOLOR(none, 0, 7); }},
        {"REMAP_TO_PALETTE:  NULL Frame.image", errError,
         [&] { REMAP_TO_PALETTE(none, std::vector<int32_t>(16, 7)); }},
    };
    for (const Case& c : cases) {
        // A fresh collector for each case, so the count of exactly one message covers this call
        // alone.
        Reports reports;
        c.call();
        // ASSERT, since the next lines index the first report and there may be none.
        ASSERT_EQ(reports.all().size(), 1u) << c.message;
        EXPECT_EQ(reports.all()[0].msg, c.message);
        EXPECT_EQ(reports.all()[0].level, c.level) << c.message;
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++) {
                // Both Surfaces were filled with 0 and are checked after each call, whichever
                // Frame it was given, so a stray write is pinned to the case that made it.
                EXPECT_EQ(s8->pixel8(x, y), 0) << c.message;
                EXPECT_EQ(s32->pixel32(x, y).col, 0u) << c.message;
            }
    }
    // The Frames go before the Surfaces they were built on.
    FRAME_UNLOAD(&none);
    FRAME_UNLOAD(&skewed);
    FRAME_UNLOAD(&eight);
    gfx_surfaceDestroy_SW(&s32);
    gfx_surfaceDestroy_SW(&s8);
}

TEST(Pixels, TranslucentRectanglesBlendTowardTheColour) {
    texttest::IntpalGuard keep;
    static RGBcolor pal[256];
    // Entry i has red level i, so a blended red level and the index that stands for it are the
    // same number.
    for (int i = 0; i < 256; i++) pal[i].col = 0xFF000000u | (uint32_t)i << 16;  // a ramp of reds
    frame_hooks.intpal = [] { return (const RGBcolor*)pal; };
    palette16_hooks.intpal = frame_hooks.intpal;
    Frame* f = gfxtest::frame_from_rows({{0, 0, 0, 200}, {100, 0, 0, 0}});
    TRANS_RECTANGLE(f, RECTTYPE{0, 0, 3, 2}, RGBcolor{0xFFC80000u}, 0.5);
    // Halfway from 0 to 200 is 100, and from 100 to 200 it is 150. The last column lies outside
    // the rectangle, which is 3 wide, and keeps its values.
    EXPECT_EQ(gfxtest::rows_of(f), (Rows{{100, 100, 100, 200}, {150, 100, 100, 0}}));
    FRAME_UNLOAD(&f);

    Frame* wide = FRAME_NEW(4, 1, 1, true, false, true);
    TRANS_RECTANGLE(wide, RECTTYPE{1, 0, 2, 1}, RGBcolor{0xFFFF0000u}, 1.0);
    // The mask drops the alpha byte; only the colour channels are compared here.
    EXPECT_EQ((uint32_t)READPIXEL(wide, 1, 0) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ((uint32_t)READPIXEL(wide, 3, 0) & 0xFFFFFFu, 0u);
    FRAME_UNLOAD(&wide);
}

TEST(Pixels, ThirtyTwoBitSurfacesGetTheShownColour) {
    texttest::IntpalGuard keep;
    static RGBcolor pal[256];
    // Gives the entries different colours, for instance 0x050A0F for 5, so a raw index written to
    // the surface or a lookup of the wrong entry would show.
    for (int i = 0; i < 256; i++) pal[i].col = 0xFF000000u | (uint32_t)i * 0x010203u;
    frame_hooks.intpal = [] { return (const RGBcolor*)pal; };
    Frame* f = FRAME_NEW(8, 8, 1, true, false, true);
    RECTANGLE(f, 0, 0, 2, 2, 5);
    DRAWLINE(f, 0, 7, 7, 7, 6);
    FUZZYRECT(f, 4, 0, 2, 1, 7, 99);
    EXPECT_EQ((uint32_t)READPIXEL(f, 1, 1), pal[5].col);
    EXPECT_EQ((uint32_t)READPIXEL(f, 3, 7), pal[6].col);
    EXPECT_EQ((uint32_t)READPIXEL(f, 4, 0), pal[7].col);
    FRAME_UNLOAD(&f);
}

}  // namespace
