/*
 * Holds the number helpers to exact answers: limits, wrapping and saturating integers, pairs and
 * rectangles, packed relative positions and random numbers. Most tests walk a table of inputs and
 * wanted results, and the text streamed after an expectation names the failing row. Where a helper
 * complains about its input, ReportCapture collects the report so that both the message and the
 * value left behind can be checked. The main random generator is shared state, so the tests that
 * draw from it reseed it first. Its values are checked against a fixed table and against a Python
 * script run as a child process.
 */
#include "foundation/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/report_capture.h"

using namespace qeltest;

TEST(Numbers, BoundSmallLargeInBound) {
    // With the limits reversed, 5 is above the upper limit 0 and gives 0; testing the lower limit
    // first would have given 10.
    EXPECT_EQ(BOUND(5, 10, 0), 0);  // the upper bound is tested first
    EXPECT_EQ(BOUND(5, 0, 10), 5);
    EXPECT_EQ(BOUND(-5, 0, 10), 0);
    // 2^40 is cut to 2^33; neither fits in 32 bits, so a helper that narrowed its arguments would
    // fail here.
    EXPECT_EQ(BOUND(int64_t{1} << 40, int64_t{0}, int64_t{1} << 33), int64_t{1} << 33);
    EXPECT_EQ(BOUND(2.5, 0.0, 1.0), 1.0);
    EXPECT_TRUE(IN_BOUND(3, 3, 3));
    EXPECT_FALSE(IN_BOUND(4, 3, 3));
    EXPECT_EQ(SMALL(2, 1), 1);
    EXPECT_EQ(LARGE(2.0, 3.0), 3.0);
    // On a tie the first argument: visible with signed zeros.
    EXPECT_TRUE(std::signbit(SMALL(-0.0, 0.0)));
    EXPECT_FALSE(std::signbit(LARGE(0.0, -0.0)));

    ReportCapture reports;
    int32_t v = 120;
    // The variable is changed in place and the change is reported with its name. The second call
    // finds 99 already within the limits and must stay silent.
    CLAMP_VALUE(v, 0, 99, "volume");
    EXPECT_EQ(v, 99);
    EXPECT_TRUE(reports.has(errDebug, "Clamped invalid volume value 120 to 99")) << reports.text();
    reports.clear();
    CLAMP_VALUE(v, 0, 99, "volume");
    EXPECT_TRUE(reports.all().empty());
}

TEST(Numbers, LoopvarWrapsBothWays) {
    struct Case {
        int32_t var, min, max, inc, want;
    };
    // A step past an end goes on counting from the other end, as often as needed: 2 + 7 = 9 in
    // 1..3 loses two spans of three and gives 3. In the last two rows the span itself is 2^32,
    // which a 32-bit type cannot hold.
    const Case cases[] = {
        {3, 1, 3, 1, 1},
        {1, 1, 3, -1, 3},
        {1, 1, 3, -4, 3},
        {2, 1, 3, 7, 3},
        {0, -2, 2, -13, 2},
        {5, 0, 9, 0, 5},
        {INT32_MAX, INT32_MIN, INT32_MAX, 1, INT32_MIN},
        {INT32_MIN, INT32_MIN, INT32_MAX, -1, INT32_MAX},
    };
    for (const auto& c : cases) {
        int32_t v = c.var;
        // The result is both returned and stored in v, so both are checked.
        EXPECT_EQ(LOOPVAR(v, c.min, c.max, c.inc), c.want)
            << c.var << " in " << c.min << ".." << c.max << " by " << c.inc;
        EXPECT_EQ(v, c.want);
    }
    // Here the plain sum would overflow even 64 bits, yet the answer has to wrap to the lower end.
    int64_t big = INT64_MAX;
    EXPECT_EQ(LOOPVAR(big, int64_t{0}, INT64_MAX, int64_t{1}), 0);
}

TEST(Numbers, RoundingAndWrapping) {
    struct Case {
        double in;
        int32_t want;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. NaN and values out of range
    // give INT32_MIN.
    const Case cases[] = {{2.5, 2},  {3.5, 4},          {-2.5, -2},      {-3.5, -4},
                          {0.49, 0}, {1e10, INT32_MIN}, {NAN, INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(round_to_int32(c.in), c.want) << c.in;
    // Signed overflow is undefined in C++, so these keep the low 32 bits instead: 65536 * 65536 is
    // 2^32, whose low bits are 0. Dividing INT32_MIN by -1 overflows too, and a plain division
    // traps on some processors, the remainder included.
    EXPECT_EQ(wrap_add(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(wrap_mul(65536, 65536), 0);
    EXPECT_EQ(wrap_neg(INT32_MIN), INT32_MIN);
    EXPECT_EQ(wrap_div(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(wrap_mod(INT32_MIN, -1), 0);
    // Four hex digits F give 16 bits and the last digit 1 gives one more.
    EXPECT_EQ(BITCOUNT(0xF0F0F0F1u), 17);
    EXPECT_EQ(CEILING(-3), -3);
}

// What the other rounding gives -2147483648 for is held here: NaN at 0, the
// rest at the nearer end; within the range the two agree to the last half.
TEST(Numbers, SaturatingRounding) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double big = std::numeric_limits<double>::max();
    struct Case {
        double in;
        int32_t want;
    };
    // The rows crowd the places where rounding goes wrong: both ends of the range, halves on
    // either side of zero, and 0.49999999999999994, which becomes 1 if one adds 0.5 and takes the
    // floor, because that sum itself rounds up to 1.0.
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::quiet_NaN(), 0},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {big, INT32_MAX},
        {-big, INT32_MIN},
        {2147483647.0, INT32_MAX},
        {2147483647.4, INT32_MAX},
        {2147483647.5, INT32_MAX},  // would round to 2^31
        {2147483648.0, INT32_MAX},
        {2147483646.5, 2147483646},
        {-2147483648.0, INT32_MIN},
        {-2147483648.5, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {-2147483647.5, INT32_MIN},  // to even: -2^31
        {-2147483646.5, -2147483646},
        {0.5, 0},
        {-0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-2.5, -2},
        {-3.5, -4},
        {0.49999999999999994, 0},
        {std::numeric_limits<double>::denorm_min(), 0},
        {1e10, INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_to_int32_saturating(c.in), c.want) << c.in;
        // The two roundings are compared only where the rounded value fits. 2147483647.5 rounds to
        // 2^31 and is left out, and NaN fails the first comparison, so it is left out as well.
        if (c.in >= -2147483648.0 && std::nearbyint(c.in) <= 2147483647.0) {
            EXPECT_EQ(round_to_int32(c.in), c.want) << c.in << " (the other rounding)";
        }
    }
}

TEST(XYPair, Operators) {
    const XYPAIR a{7, -7};
    // idiv cuts toward zero and % keeps the sign of the left side, so 2 * -3 + -1 gives back -7.
    // Division by a double or by a pair rounds instead: 3.5 goes to 4, 2.5 to 2.
    EXPECT_EQ(idiv(a, 2), (XYPAIR{3, -3}));
    EXPECT_EQ(a % 2, (XYPAIR{1, -1}));
    EXPECT_EQ(a / 2.0, (XYPAIR{4, -4}));
    EXPECT_EQ((XYPAIR{5, 5} / 2.0), (XYPAIR{2, 2}));
    EXPECT_EQ((a / XYPAIR{2, 2}), (XYPAIR{4, -4}));
    EXPECT_EQ(a * 0.5, (XYPAIR{4, -4}));
    EXPECT_EQ((a + XYPAIR{1, 1}), (XYPAIR{8, -6}));
    EXPECT_EQ(a - 1, (XYPAIR{6, -8}));
    EXPECT_EQ((a * XYPAIR{2, 3}), (XYPAIR{14, -21}));
    EXPECT_EQ(-a, (XYPAIR{-7, 7}));
    EXPECT_EQ(abs(a), (XYPAIR{7, 7}));
    // The coordinates wrap like the 32-bit helpers, and a single number is added to both of them.
    EXPECT_EQ((XYPAIR{INT32_MAX, 0} + 1), (XYPAIR{INT32_MIN, 1}));

    struct Cmp {
        XYPAIR a, b;
        bool lt, le, gt, ge, eq;
    };
    // An ordering holds only if it holds for both coordinates. {1, 7} and {2, 6} are neither less
    // nor greater either way, so !(a < b) does not mean a >= b and these operators are no order to
    // sort by.
    const Cmp cmps[] = {
        {{1, 5}, {2, 6}, true, true, false, false, false},
        {{1, 7}, {2, 6}, false, false, false, false, false},
        {{2, 6}, {2, 6}, false, true, false, true, true},
        {{3, 7}, {2, 6}, false, false, true, true, false},
    };
    for (const auto& c : cmps) {
        const std::string what = STR(c.a) + " vs " + STR(c.b);
        EXPECT_EQ(c.a < c.b, c.lt) << what;
        EXPECT_EQ(c.a <= c.b, c.le) << what;
        EXPECT_EQ(c.a > c.b, c.gt) << what;
        EXPECT_EQ(c.a >= c.b, c.ge) << what;
        EXPECT_EQ(c.a == c.b, c.eq) << what;
        EXPECT_EQ(c.a != c.b, !c.eq) << what;
    }
    // A single number is compared with both coordinates: {3, 5} <= 4 fails because of the 5, and
    // one differing coordinate is enough for !=.
    EXPECT_TRUE((XYPAIR{3, 3} == 3));
    EXPECT_TRUE((XYPAIR{3, 4} != 3));
    EXPECT_TRUE((XYPAIR{3, 4} <= 4));
    EXPECT_FALSE((XYPAIR{3, 5} <= 4));

    XYPAIR p;
    EXPECT_EQ(p, (XYPAIR{0, 0}));
    p = 9;
    EXPECT_EQ(p, (XYPAIR{9, 9}));
    // Starting from 9,9 this gives 10,11. W and HIGH are other names for the two coordinates, and
    // N(1) reads the second by index.
    p += XYPAIR{1, 2};
    EXPECT_EQ(p.W, 10);
    EXPECT_EQ(p.HIGH, 11);
    EXPECT_EQ(p.N(1), 11);
    EXPECT_EQ(STR(XYPAIR{3, -4}), "3,-4");
}

TEST(XYPair, DirectionsAndMoves) {
    // The second argument picks the axis, 0 for x and 1 for y, and the third is the answer when
    // that coordinate is zero. Directions run 0 up, 1 right, 2 down, 3 left, with y growing
    // downward.
    EXPECT_EQ(XYPAIR_DIRECTION({-2, 0}, 0, 9), 3);
    EXPECT_EQ(XYPAIR_DIRECTION({2, 0}, 0, 9), 1);
    EXPECT_EQ(XYPAIR_DIRECTION({0, -1}, 1, 9), 0);
    EXPECT_EQ(XYPAIR_DIRECTION({5, 0}, 1, 9), 9);
    EXPECT_EQ(XYPAIR_TO_DIRECTION({0, 0}), -1);
    // The axis with the larger distance decides, so {-5, 2} is left. On a tie, as with {2, 2}, the
    // vertical one wins, and no movement at all gives -1.
    EXPECT_EQ(XYPAIR_TO_DIRECTION({-5, 2}), 3);
    EXPECT_EQ(XYPAIR_TO_DIRECTION({2, 2}), 2);
    EXPECT_EQ(XYPAIR_TO_DIRECTION({1, -2}), 0);

    XYPAIR p{0, 0};
    // The steps go 0,-3, then 2,-3, then 2,-2, and end at -3,-2, so each direction moves one axis
    // and leaves the other alone.
    XYPAIR_MOVE(p, 0, 3);
    XYPAIR_MOVE(p, 1, 2);
    EXPECT_EQ(p, (XYPAIR{2, -3}));
    XYPAIR_MOVE(p, 2, 1);
    XYPAIR_MOVE(p, 3, 5);
    EXPECT_EQ(p, (XYPAIR{-3, -2}));
    ReportCapture reports;
    // A direction outside 0 to 3 is reported as a bug and must leave the point where it was.
    XYPAIR_MOVE(p, 4, 1);
    EXPECT_TRUE(reports.has(errShowBug, "xypair_move: invalid direction 4"));
    EXPECT_EQ(p, (XYPAIR{-3, -2}));

    // The points are 3 apart in x and 4 in y: 3 + 4 = 7, and 9 + 16 = 25 with no root taken.
    EXPECT_EQ(XYPAIR_MANHATTAN_DISTANCE({1, 1}, {-2, 5}), 7);
    EXPECT_EQ(XYPAIR_DISTANCE_SQUARED({1, 1}, {-2, 5}), 25);
    EXPECT_EQ(DIRX(3, 4), -4);
    EXPECT_EQ(DIRY(0, 4), -4);
    EXPECT_EQ(DIRY(2, 4), 4);
    EXPECT_EQ(DIRX(0, 4), 0);
}

TEST(Rect, OperatorsAndCollision) {
    const RECTTYPE r{1, 2, 3, 4};
    EXPECT_EQ(STR(r), "1,2,w3,h4");
    // Adding or subtracting a pair moves the corner and keeps the size, while multiplying scales
    // all four numbers.
    EXPECT_EQ(STR(r + XYPAIR{1, 1}), "2,3,w3,h4");
    EXPECT_EQ(STR(r - XYPAIR{1, 1}), "0,1,w3,h4");
    EXPECT_EQ(STR(r * 2), "2,4,w6,h8");
    EXPECT_TRUE(r == (RECTTYPE{1, 2, 3, 4}));
    EXPECT_TRUE(r != (RECTTYPE{1, 2, 3, 5}));
    EXPECT_EQ(r.SIZE(), (XYPAIR{3, 4}));
    EXPECT_EQ(r.TOPLEFT(), (XYPAIR{1, 2}));
    EXPECT_EQ(r.W, 3);

    RECTTYPE out;
    // The corners may come in any order: the smaller x and y make the top left, here 2,1, and the
    // differences make the size. The inclusive form counts the far corner's own row and column, so
    // 3 becomes 4.
    CORNERS_TO_RECT({5, 1}, {2, 4}, out);
    EXPECT_EQ(STR(out), "2,1,w3,h3");
    CORNERS_TO_RECT_INCLUSIVE({5, 1}, {2, 4}, out);
    EXPECT_EQ(STR(out), "2,1,w4,h4");

    const RECTTYPE box{10, 10, 5, 5};
    struct Case {
        XYPAIR p;
        bool in;
    };
    // The left and top edges belong to the box, the right and bottom do not: from 10 with size 5
    // it covers 10 to 14, and 15 is outside.
    for (const Case& c : {Case{{10, 10}, true}, Case{{14, 14}, true}, Case{{15, 10}, false},
                          Case{{9, 12}, false}, Case{{12, 15}, false}})
        EXPECT_EQ(RECT_COLLIDE_POINT(box, c.p), c.in) << STR(c.p);

    // The answer is the index of the chunk counted from the top of the box: (13 - 10) / 2 = 1. A
    // point outside gives -1, and so does a spacing of zero, with a report in place of a division.
    EXPECT_EQ(RECT_COLLIDE_POINT_VERTICAL_CHUNK(box, {11, 13}, 2), 1);
    EXPECT_EQ(RECT_COLLIDE_POINT_VERTICAL_CHUNK(box, {20, 13}, 2), -1);
    ReportCapture reports;
    EXPECT_EQ(RECT_COLLIDE_POINT_VERTICAL_CHUNK(box, {11, 13}, 0), -1);
    EXPECT_TRUE(reports.has(errDebug, "divide by 0: chunk_spacing=0"));
}

TEST(RelativePos, PageAndAnchorCases) {
    struct Case {
        int32_t code, want;
    };
    // A code is 10100000 * H plus an offset, where H packs three base-3 digits. With a page of 320
    // and a width of 50, H = 4 means the middle of the page less half the width, 160 - 25 = 135. H
    // = 24 with offset 10 would start at 330, so it is pulled back to 270, where the right edge
    // meets the page's.
    const Case cases[] = {
        {0, 0},
        {10100000, -25},            // H = 1: anchor 1
        {10100000 * 4, 135},        // align 1, anchor 1
        {10100000 * 9 - 100, 0},    // offset -100, show 0: left edge kept on the page
        {10100000 * 24 + 10, 270},  // align 2, anchor 0, show 2: right edge kept on the page
        {60000, 60000},             // does not decode: a plain offset
        {-60000, -60000},
        {10100000 * 27, 10100000 * 27},  // H = 27 is outside the codes
        {INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(RELATIVE_POS(c.code, 320, 50), c.want) << c.code;

    int32_t offset, align, anchor, show;
    // The negative offset puts the code just below a multiple, so a plain truncating division
    // would find H = 21 and a huge remainder; the nearest multiple has to be used.
    RELPOS_DECODE(10100000 * 22 - 7, offset, align, anchor, show);  // H = 22 = 2*9 + 1*3 + 1
    EXPECT_EQ(offset, -7);
    EXPECT_EQ(align, 1);
    EXPECT_EQ(anchor, 1);
    EXPECT_EQ(show, 2);
}

TEST(Random, SeedsRepeatAndRangesHold) {
    // Equal seeds must repeat the sequence and the next seed must not. Fifty draws make a chance
    // match practically impossible.
    RESEED_PRNG(12345);
    std::vector<int32_t> first;
    for (int i = 0; i < 50; i++) first.push_back(RANDINT(1000));
    RESEED_PRNG(12345);
    std::vector<int32_t> again;
    for (int i = 0; i < 50; i++) again.push_back(RANDINT(1000));
    EXPECT_EQ(first, again);
    RESEED_PRNG(12346);
    std::vector<int32_t> other;
    for (int i = 0; i < 50; i++) other.push_back(RANDINT(1000));
    EXPECT_NE(first, other);
    // The seed word is the low 32 bits of the integer part.
    RESEED_PRNG(4294967296.0 + 12345.75);
    // 4294967296 + 12345.75 loses its fraction and then the 2^32, which leaves 12345, so the list
    // must equal the first one.
    std::vector<int32_t> wrapped;
    for (int i = 0; i < 50; i++) wrapped.push_back(RANDINT(1000));
    EXPECT_EQ(wrapped, first);

    std::set<int32_t> seen;
    for (int i = 0; i < 5000; i++) {
        // Ten percent of 100 reaches from 90 to 109, the upper end 110 being left out, which makes
        // the twenty values counted below. In 5000 draws the chance of missing one is negligible.
        const int32_t r = RANGE(100, 10);
        ASSERT_GE(r, 90);
        ASSERT_LE(r, 109);
        seen.insert(r);
        ASSERT_EQ(RANDINT(1), 0);
        ASSERT_EQ(RANGE(0, 50), 0);
        const double d = RANDO();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_EQ(seen.size(), 20u);  // every value of the range turns up
    RESEED_PRNG(-1);              // from the timer
    EXPECT_LT(RANDINT(10), 10);
}

// What our generator gives after RESEED_PRNG(seed): the first 5 words, words
// 623 to 625 (around the second twist), then after reseeding RANGE(250, 1),
// RANGE(350, 1), RANGE(-250, 1), RANGE(1000, 25), RANGE(7, 0) and
// RANGE(2147483647, 100). The same list random_reference.py prints.
std::vector<int64_t> generator_values(double seed) {
    RESEED_PRNG(seed);
    std::vector<int64_t> words;
    // Multiplying by 2^32 turns the fraction back into the 32-bit word it came from, and a double
    // holds such a product exactly. The generator works in blocks of 624 words, so 626 draws cross
    // into the second block.
    for (int i = 0; i < 626; i++) words.push_back(static_cast<int64_t>(RANDO() * 4294967296.0));
    std::vector<int64_t> out(words.begin(), words.begin() + 5);
    out.insert(out.end(), words.begin() + 623, words.end());
    // Reseeding makes the RANGE results start from the first word again, independent of the draws
    // above.
    RESEED_PRNG(seed);
    for (auto [number, percent] : {std::pair{250, 1}, {350, 1}, {-250, 1}, {1000, 25}, {7, 0}, {INT32_MAX, 100}})
        out.push_back(RANGE(number, percent));
    return out;
}

TEST(Random, SeedingTemperingAndRangeRoundingMatchTheRules) {
    // Worked out by tests/foundation/random_reference.py, which is written from
    // the generator's rules alone: the seeding recurrence, the twist, the
    // tempering, and RANGE's halves rounded to even (2.5 -> 2, 3.5 -> 4).
    struct Case {
        double seed;
        std::vector<int64_t> want;
    };
    const Case cases[] = {
        {20240611, {530014481, 138829200, 3170021619, 3962719742, 2068495840, 1804143953, 2901109524, 1096421394,
                    248, 346, -251, 1211, 7, 2147483647}},
        // Truncated toward zero to -7, whose low 32 bits are the seed word.
        {-7.9, {3992287407, 3638853901, 1109881310, 1551110976, 3276738170, 3348567046, 4200769071, 18405526,
                251, 352, -250, 930, 7, 1810424951}},
    };
    for (const Case& c : cases) EXPECT_EQ(generator_values(c.seed), c.want) << c.seed;

    // The script agrees with the table, and with us on seeds beyond it.
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/foundation/random_reference.py";
    // The added seeds try the edges of the seed word: 6442450944 is 2^32 + 2^31 and keeps only
    // 2^31, 0 is the smallest word and 4294967295 the largest.
    const std::vector<double> seeds = {20240611, -7.9, 6442450944.0, 0, 4294967295.0};
    std::vector<std::string> args = {"/usr/bin/python3", script};
    // to_string writes plain decimals without an exponent, so the script gets even large seeds in
    // full; six decimals are enough for -7.9.
    for (double s : seeds) args.push_back(std::to_string(s));
    std::istringstream lines(qeltest::program_output(args));
    for (double s : seeds) {
        std::string line;
        // The script's lines are matched to the seeds by order. ASSERT stops at a missing line, as
        // after a failed start, where going on would only compare against nothing.
        ASSERT_TRUE(std::getline(lines, line)) << "random_reference.py gave no line for " << s;
        std::istringstream in(line);
        std::vector<int64_t> want;
        for (int64_t v; in >> v;) want.push_back(v);
        EXPECT_EQ(generator_values(s), want) << s;
    }
}

TEST(Random, SimpleRandRepeatsFromAStoredState) {
    uint32_t s = 1;
    const double a = SIMPLE_RAND(s);
    // The whole state is the caller's word: from 1 it becomes 1103527590, and the result is that
    // new state divided by 4294967295.
    EXPECT_EQ(s, 1103515245u + 12345u);
    EXPECT_DOUBLE_EQ(a, (1103515245.0 + 12345.0) / 4294967295.0);
    // Two separate words with the same start must stay in step however their calls are
    // interleaved.
    uint32_t t = 77, u = 77;
    for (int i = 0; i < 10; i++) {
        const int32_t x = SIMPLE_RANDINT(t, 6), y = SIMPLE_RANDINT(u, 6);
        EXPECT_EQ(x, y);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 6);
    }
}

TEST(Numbers, FloatingPointChecks) {
    struct Case {
        double v, lo, hi, want;
    };
    // The value's place between lo and hi is cut to 0..1. Reversed limits work too, (5 - 10) / (0
    // - 10) = 0.5, and equal limits make a step, 0 at the limit and 1 above it, with no division
    // by zero.
    const Case cases[] = {{5, 0, 10, 0.5}, {5, 10, 0, 0.5}, {-1, 0, 10, 0.0},
                          {3, 3, 3, 0.0},  {4, 3, 3, 1.0},  {11, 0, 10, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FUZZYTHRESHOLD(c.v, c.lo, c.hi), c.want)
            << c.v << " " << c.lo << " " << c.hi;

    const double inf = std::numeric_limits<double>::infinity();
    // This is the largest finite double, so the check may not overflow on its way to the answer.
    // The float rows below make sure the narrower type is judged rightly too.
    EXPECT_TRUE(ISFINITE(1.7976931348623157e308));
    EXPECT_FALSE(ISFINITE(inf));
    EXPECT_FALSE(ISFINITE(-inf));
    EXPECT_FALSE(ISFINITE(NAN));
    EXPECT_FALSE(ISFINITE(std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(ISFINITE(3.4e38f));
    EXPECT_TRUE(ISNAN(NAN));
    EXPECT_FALSE(ISNAN(inf));
    EXPECT_TRUE(ISNAN(std::numeric_limits<float>::quiet_NaN()));
}
