/*
 * Implements the pair and rectangle operators, direction and distance helpers, clamping,
 * wrap-around, relative placement, random draws and floating-point tests that the header declares.
 * Integer steps mostly go through the wrapping helpers, while divisions by a real or by a pair,
 * and scaling by a real, pass through doubles and round_to_int32. The geometry and bounding
 * functions keep no state between calls. The random section does: RANDO, RANDINT and RANGE all
 * advance one shared generator, so the number and order of calls decide what later calls return.
 * Temporary names draw from a second generator, and the SIMPLE_ functions advance a word held by
 * the caller.
 */
#include "foundation/numbers.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/errors.h"

int32_t round_to_int32(double d) {
    const double r = std::nearbyint(d);
    // Written as a negated range test so that NaN, which fails both comparisons, also lands here;
    // casting it or an out-of-range double would be undefined. Rounding comes first, under the
    // default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(r);
}

int32_t round_to_int32_saturating(double d) {
    // NaN has to go first, because clamp would pass it through to the cast. Both clamp limits are
    // whole numbers, so rounding afterwards cannot leave the range.
    if (std::isnan(d)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(d, -2147483648.0, 2147483647.0)));
}

// ---- XYPAIR -----------------------------------------------------------------

bool operator==(const XYPAIR& a, const XYPAIR& b) {
    return a.X == b.X && a.Y == b.Y;
}
bool operator==(const XYPAIR& a, int32_t n) {
    return a.X == n && a.Y == n;
}
// This is not a total order: for (1,5) and (2,3) none of <, <=, > and >= holds. Do not use it to
// sort, or replace !(a < b) with a >= b.
bool operator<(const XYPAIR& a, const XYPAIR& b) {
    return a.X < b.X && a.Y < b.Y;
}
bool operator<=(const XYPAIR& a, const XYPAIR& b) {
    return a.X <= b.X && a.Y <= b.Y;
}
bool operator>(const XYPAIR& a, const XYPAIR& b) {
    return a.X > b.X && a.Y > b.Y;
}
bool operator>=(const XYPAIR& a, const XYPAIR& b) {
    return a.X >= b.X && a.Y >= b.Y;
}
bool operator<(const XYPAIR& a, int32_t n) {
    return a.X < n && a.Y < n;
}
bool operator<=(const XYPAIR& a, int32_t n) {
    return a.X <= n && a.Y <= n;
}
bool operator>(const XYPAIR& a, int32_t n) {
    return a.X > n && a.Y > n;
}
bool operator>=(const XYPAIR& a, int32_t n) {
    return a.X >= n && a.Y >= n;
}

XYPAIR operator+(const XYPAIR& a, const XYPAIR& b) {
    return {wrap_add(a.X, b.X), wrap_add(a.Y, b.Y)};
}
XYPAIR operator+(const XYPAIR& a, int32_t n) {
    return {wrap_add(a.X, n), wrap_add(a.Y, n)};
}
XYPAIR operator-(const XYPAIR& a, const XYPAIR& b) {
    return {wrap_sub(a.X, b.X), wrap_sub(a.Y, b.Y)};
}
XYPAIR operator-(const XYPAIR& a, int32_t n) {
    return {wrap_sub(a.X, n), wrap_sub(a.Y, n)};
}
XYPAIR operator*(const XYPAIR& a, const XYPAIR& b) {
    return {wrap_mul(a.X, b.X), wrap_mul(a.Y, b.Y)};
}
XYPAIR operator*(const XYPAIR& a, int32_t n) {
    return {wrap_mul(a.X, n), wrap_mul(a.Y, n)};
}
XYPAIR operator-(const XYPAIR& a) {
    return {wrap_neg(a.X), wrap_neg(a.Y)};
}
// Each component is rounded on its own: (3,5) * 0.5 gives 1.5 and 2.5, which both become 2. A
// product outside the 32-bit range becomes -2147483648.
XYPAIR operator*(const XYPAIR& a, double d) {
    return {round_to_int32(a.X * d), round_to_int32(a.Y * d)};
}
// Rounds where idiv truncates: -7 over 2 is -4 here and -3 there. A zero component in b does not
// trap, since the infinity or NaN it produces is turned into -2147483648.
XYPAIR operator/(const XYPAIR& a, const XYPAIR& b) {
    return {round_to_int32(static_cast<double>(a.X) / b.X),
            round_to_int32(static_cast<double>(a.Y) / b.Y)};
}
// An integer divisor also arrives here, converted to double, so p / 2 rounds; call idiv for
// truncation.
XYPAIR operator/(const XYPAIR& a, double d) {
    return {round_to_int32(a.X / d), round_to_int32(a.Y / d)};
}
XYPAIR idiv(const XYPAIR& a, const XYPAIR& b) {
    return {wrap_div(a.X, b.X), wrap_div(a.Y, b.Y)};
}
XYPAIR idiv(const XYPAIR& a, int32_t n) {
    return {wrap_div(a.X, n), wrap_div(a.Y, n)};
}
XYPAIR operator%(const XYPAIR& a, const XYPAIR& b) {
    return {wrap_mod(a.X, b.X), wrap_mod(a.Y, b.Y)};
}
XYPAIR operator%(const XYPAIR& a, int32_t n) {
    return {wrap_mod(a.X, n), wrap_mod(a.Y, n)};
}
// -2147483648 has no positive counterpart and stays as it is.
XYPAIR abs(const XYPAIR& a) {
    return {a.X < 0 ? wrap_neg(a.X) : a.X, a.Y < 0 ? wrap_neg(a.Y) : a.Y};
}
std::string STR(const XYPAIR& a) {
    return std::to_string(a.X) + "," + std::to_string(a.Y);
}

// ---- RECTTYPE ---------------------------------------------------------------

bool operator==(const RECTTYPE& r, const RECTTYPE& s) {
    return r.X == s.X && r.Y == s.Y && r.WIDE == s.WIDE && r.HIGH == s.HIGH;
}
RECTTYPE operator+(const RECTTYPE& r, const XYPAIR& p) {
    return {wrap_add(r.X, p.X), wrap_add(r.Y, p.Y), r.WIDE, r.HIGH};
}
RECTTYPE operator-(const RECTTYPE& r, const XYPAIR& p) {
    return {wrap_sub(r.X, p.X), wrap_sub(r.Y, p.Y), r.WIDE, r.HIGH};
}
RECTTYPE operator*(const RECTTYPE& r, int32_t n) {
    return {wrap_mul(r.X, n), wrap_mul(r.Y, n), wrap_mul(r.WIDE, n), wrap_mul(r.HIGH, n)};
}
std::string STR(const RECTTYPE& r) {
    return std::to_string(r.X) + "," + std::to_string(r.Y) + ",w" + std::to_string(r.WIDE) + ",h" +
           std::to_string(r.HIGH);
}

// ---- Directions -------------------------------------------------------------

int32_t XYPAIR_DIRECTION(const XYPAIR& p, int32_t axis, int32_t default_dir) {
    // Looks at the chosen axis alone. A zero component, or an axis other than 0 and 1, gives
    // default_dir.
    if (axis == 0) {
        if (p.X < 0) return 3;
        if (p.X > 0) return 1;
    } else if (axis == 1) {
        if (p.Y < 0) return 0;
        if (p.Y > 0) return 2;
    }
    return default_dir;
}

int32_t XYPAIR_TO_DIRECTION(const XYPAIR& p) {
    if (p.X == 0 && p.Y == 0) return -1;
    // Magnitudes are taken in 64 bits so that -2147483648 compares as the largest one instead of
    // staying negative.
    const int64_t ax = p.X < 0 ? -int64_t{p.X} : p.X;
    const int64_t ay = p.Y < 0 ? -int64_t{p.Y} : p.Y;
    // The strict comparison sends ties to the vertical axis: (3,-3) gives 0, not 1.
    if (ax > ay) return p.X < 0 ? 3 : 1;
    return p.Y < 0 ? 0 : 2;
}

void XYPAIR_MOVE(XYPAIR& p, int32_t direction, int32_t amount) {
    switch (direction) {
        case 0:
            p.Y = wrap_sub(p.Y, amount);
            break;
        case 1:
            p.X = wrap_add(p.X, amount);
            break;
        case 2:
            p.Y = wrap_add(p.Y, amount);
            break;
        case 3:
            p.X = wrap_sub(p.X, amount);
            break;
        default:
            // p has not been changed when an unknown direction is reported.
            _throw_error(errShowBug, nullptr, 0, "xypair_move: invalid direction %d", direction);
    }
}

static int32_t wrap_abs(int32_t v) {
    return v < 0 ? wrap_neg(v) : v;
}

int32_t XYPAIR_MANHATTAN_DISTANCE(const XYPAIR& a, const XYPAIR& b) {
    return wrap_add(wrap_abs(wrap_sub(a.X, b.X)), wrap_abs(wrap_sub(a.Y, b.Y)));
}

// Differences, squares and sum all wrap, so the result orders distances correctly only while it
// fits: a gap of 46340 on one axis does, 46341 turns negative.
int32_t XYPAIR_DISTANCE_SQUARED(const XYPAIR& a, const XYPAIR& b) {
    const int32_t dx = wrap_sub(a.X, b.X), dy = wrap_sub(a.Y, b.Y);
    return wrap_add(wrap_mul(dx, dx), wrap_mul(dy, dy));
}

// With DIRY this gives the same step as XYPAIR_MOVE, but an unknown direction yields 0 instead of
// an error.
int32_t DIRX(int32_t direction, int32_t distance) {
    if (direction == 1) return distance;
    if (direction == 3) return wrap_neg(distance);
    return 0;
}

int32_t DIRY(int32_t direction, int32_t distance) {
    if (direction == 0) return wrap_neg(distance);
    if (direction == 2) return distance;
    return 0;
}

// ---- Clamping and wrapping --------------------------------------------------

template <class T>
static T bound_of(T n, T lowest, T highest) {
    // A NaN double fails both tests and is returned unchanged.
    if (n > highest) return highest;
    if (n < lowest) return lowest;
    return n;
}
int32_t BOUND(int32_t n, int32_t lowest, int32_t highest) {
    return bound_of(n, lowest, highest);
}
int64_t BOUND(int64_t n, int64_t lowest, int64_t highest) {
    return bound_of(n, lowest, highest);
}
double BOUND(double n, double lowest, double highest) {
    return bound_of(n, lowest, highest);
}
bool IN_BOUND(int32_t n, int32_t lowest, int32_t highest) {
    return n >= lowest && n <= highest;
}

void CLAMP_VALUE(int32_t& value, int32_t min, int32_t max, const std::string& description) {
    const int32_t old = value;
    value = BOUND(value, min, max);
    if (value != old)
        _throw_error(errDebug, nullptr, 0, "Clamped invalid %s value %d to %d", description.c_str(),
                     old, value);
}

int32_t SMALL(int32_t a, int32_t b) {
    return b < a ? b : a;
}
int64_t SMALL(int64_t a, int64_t b) {
    return b < a ? b : a;
}
// A NaN makes the comparison false, so the first argument wins: SMALL(NaN, 1) is NaN but SMALL(1,
// NaN) is 1. LARGE behaves the same way.
double SMALL(double a, double b) {
    return b < a ? b : a;
}
int32_t LARGE(int32_t a, int32_t b) {
    return b > a ? b : a;
}
int64_t LARGE(int64_t a, int64_t b) {
    return b > a ? b : a;
}
double LARGE(double a, double b) {
    return b > a ? b : a;
}

// Worked in a wider type, so that no sum or span can overflow.
int32_t LOOPVAR(int32_t& var, int32_t min, int32_t max, int32_t increment) {
    // Both ends belong to the range, hence the + 1.
    const int64_t span = int64_t{max} - min + 1;
    if (span <= 0) return var;  // an empty range leaves the variable alone
    // C++ remainders keep the sign of the dividend, so span is added and the remainder taken
    // again. With var 1, range 1..4 and increment -1: -1 % 4 is -1, plus 4 is 3, and 1 + 3 wraps
    // to 4.
    const int64_t v = ((int64_t{var} + increment - min) % span + span) % span;
    var = static_cast<int32_t>(min + v);
    return var;
}

int64_t LOOPVAR(int64_t& var, int64_t min, int64_t max, int64_t increment) {
    // The full 64-bit range has a span of 2^64, which only the wider type can hold.
    const __int128 span = static_cast<__int128>(max) - min + 1;
    if (span <= 0) return var;
    const __int128 v = ((static_cast<__int128>(var) + increment - min) % span + span) % span;
    var = static_cast<int64_t>(min + v);
    return var;
}

int32_t BITCOUNT(uint32_t v) {
    return std::popcount(v);
}
int32_t CEILING(int32_t n) {
    return n;
}

// ---- Relative positions -----------------------------------------------------

void RELPOS_DECODE(int32_t code, int32_t& offset, int32_t& align, int32_t& anchor, int32_t& show) {
    // The shift keeps a negative offset with its own H: 40399990 becomes 40449990, which gives H 4
    // and, once the 50000 is taken off again, offset -10.
    const int64_t shifted = int64_t{code} + 50000;
    const int64_t h = shifted / 10100000;
    const int64_t l = shifted % 10100000 - 50000;
    // Codes between two valid bands, below them or above them are plain offsets: 60000 would
    // decode to L 60000, so it is returned whole, with show 1 meaning no clamping.
    if (h < 0 || h > 26 || l < -50000 || l > 50000) {
        offset = code;
        align = 0;
        anchor = 0;
        show = 1;
        return;
    }
    offset = static_cast<int32_t>(l);
    align = static_cast<int32_t>((h % 9) / 3);
    anchor = static_cast<int32_t>(h % 3);
    show = h < 9 ? 1 : (h < 18 ? 0 : 2);
}

// For code 40400000, page 320 and object 100: half the page adds 160, half the object takes off
// 50, and the result is 110.
int32_t RELATIVE_POS(int32_t code, int32_t pagewidth, int32_t objwidth) {
    int32_t offset, align, anchor, show;
    RELPOS_DECODE(code, offset, align, anchor, show);
    if (align == 1) offset = wrap_add(offset, pagewidth / 2);
    if (align == 2) offset = wrap_add(offset, pagewidth);
    if (anchor == 1) offset = wrap_sub(offset, objwidth / 2);
    if (anchor == 2) offset = wrap_sub(offset, objwidth);
    const int32_t room = wrap_sub(pagewidth, objwidth);
    // The two clamping modes differ only when the object is larger than the page, where the last
    // step wins. With page 320 and object 400, room is -80: show 2 ends at -80, aligning the far
    // edges, and show 0 ends at 0, aligning the near ones.
    if (show == 2) {
        offset = LARGE(offset, 0);
        offset = SMALL(offset, room);
    } else if (show == 0) {
        offset = SMALL(offset, room);
        offset = LARGE(offset, 0);
    }
    return offset;
}

// ---- Rectangles -------------------------------------------------------------

void CORNERS_TO_RECT(const XYPAIR& a, const XYPAIR& b, RECTTYPE& result) {
    result.X = SMALL(a.X, b.X);
    result.Y = SMALL(a.Y, b.Y);
    result.WIDE = wrap_abs(wrap_sub(a.X, b.X));
    result.HIGH = wrap_abs(wrap_sub(a.Y, b.Y));
}

// Counts the far corner as covered: (5,2) and (1,8) give size 5 by 7, against 4 by 6 from
// CORNERS_TO_RECT.
void CORNERS_TO_RECT_INCLUSIVE(const XYPAIR& a, const XYPAIR& b, RECTTYPE& result) {
    CORNERS_TO_RECT(a, b, result);
    result.WIDE = wrap_add(result.WIDE, 1);
    result.HIGH = wrap_add(result.HIGH, 1);
}

bool RECT_COLLIDE_POINT(const RECTTYPE& r, const XYPAIR& p) {
    // The far edges are summed in 64 bits so that a rectangle reaching past 2147483647 does not
    // wrap. A zero or negative size contains no point.
    return p.X >= r.X && p.X < int64_t{r.X} + r.WIDE && p.Y >= r.Y && p.Y < int64_t{r.Y} + r.HIGH;
}

int32_t RECT_COLLIDE_POINT_VERTICAL_CHUNK(const RECTTYPE& r, const XYPAIR& p,
                                          int32_t chunk_spacing) {
    if (chunk_spacing == 0) {
        _throw_error(errDebug, nullptr, 0, "divide by 0: chunk_spacing=0");
        return -1;
    }
    // Testing the rectangle first guarantees a non-negative distance from the top: with r.Y 10,
    // spacing 8 and p.Y 25, 15 / 8 gives row 1.
    if (!RECT_COLLIDE_POINT(r, p)) return -1;
    return static_cast<int32_t>((int64_t{p.Y} - r.Y) / chunk_spacing);
}

// ---- Random numbers ---------------------------------------------------------

namespace {

// MT19937, seeded by the linear recurrence the game's saved seeds expect
// (not the reference initialisation).
struct MersenneTwister {
    static constexpr int N = 624, M = 397;
    uint32_t mt[N] = {};
    int index = N + 1;  // unseeded until RESEED_PRNG runs

    void seed(uint32_t s) {
        mt[0] = s;
        // The unsigned arithmetic wraps modulo 2^32 by design; each word depends on the one before
        // it.
        for (int i = 1; i < N; i++) mt[i] = mt[i - 1] * 1664525u + 1013904223u;
        index = N;  // the next draw twists the whole state
    }

    void twist() {
        for (int i = 0; i < N; i++) {
            // Joins the top bit of this word to the low 31 bits of the next. The update is in
            // place, so later passes read words already renewed, and the loop must keep its
            // ascending order.
            const uint32_t y = (mt[i] & 0x80000000u) | (mt[(i + 1) % N] & 0x7FFFFFFFu);
            mt[i] = mt[(i + M) % N] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
        }
        index = 0;
    }

    uint32_t next() {
        if (index > N) seed(5489u);  // drawn before any seeding
        if (index >= N) twist();
        uint32_t y = mt[index++];
        // These shifts scramble only the returned value; the stored state is untouched. Changing
        // one would change every sequence a given seed produces.
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }
};

MersenneTwister prng;
MersenneTwister temp_name_prng;
bool temp_name_prng_seeded = false;

double timer_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The two 32-bit halves of the timer's double, xored.
uint32_t timer_seed_word() {
    const double t = timer_seconds();
    uint64_t bits;
    // Copying the bytes reads the double's bit pattern without breaking the aliasing rules.
    std::memcpy(&bits, &t, sizeof bits);
    return static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32);
}

// The low 32 bits of the integer part of s, for any finite s.
uint32_t low_word_of(double s) {
    // Infinities and NaN have no integer part, so they all seed with 0.
    if (!std::isfinite(s)) return 0;
    double w = std::fmod(std::trunc(s), 4294967296.0);
    // fmod keeps the sign, so negatives are moved up into range: -2 becomes 4294967294, just as an
    // integer conversion would wrap it.
    if (w < 0) w += 4294967296.0;
    return static_cast<uint32_t>(w);
}

}  // namespace

void RESEED_PRNG(double seed) {
    // Only exactly -1 selects the timer; -1.5 truncates to -1 afterwards and gives the fixed seed
    // 4294967295.
    prng.seed(seed == -1 ? timer_seed_word() : low_word_of(seed));
}

double RANDO() {
    // Dividing by 2^32 keeps even the largest draw, 4294967295, below 1, and a double holds the
    // result exactly.
    return prng.next() * (1.0 / 4294967296.0);
}

int32_t RANDINT(int32_t limit) {
    // One draw is used up even when limit is 0, so adding or skipping a call shifts every later
    // number.
    return static_cast<int32_t>(std::floor(RANDO() * limit));
}

int32_t RANGE(int32_t number, int32_t percent) {
    const double a_real = std::nearbyint(number / 100.0 * percent);
    const int64_t a = static_cast<int64_t>(a_real);  // at most 2^31 * 2^31 / 100: fits
    // For number 200 and percent 10, a is 20: the floor gives 0 to 39, so the result runs from 180
    // to 219. With a at 0 the result is number itself, but a draw is still consumed.
    const double r = std::floor(RANDO() * static_cast<double>(a) * 2) +
                     static_cast<double>(number) - static_cast<double>(a);
    // Held to the 32-bit range while still a double, because the cast would be undefined outside
    // it.
    return static_cast<int32_t>(BOUND(r, -2147483648.0, 2147483647.0));
}

int32_t temp_name_number(int32_t limit) {
    if (!temp_name_prng_seeded) {
        temp_name_prng.seed(timer_seed_word());
        temp_name_prng_seeded = true;
    }
    return static_cast<int32_t>(std::floor(temp_name_prng.next() * (1.0 / 4294967296.0) * limit));
}

double SIMPLE_RAND(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    // The divisor is 2^32 - 1, so the largest state gives exactly 1.0; scaling by a limit and
    // flooring can therefore reach the limit itself.
    return state / 4294967295.0;
}

int32_t SIMPLE_RANDINT(uint32_t& state, int32_t limit) {
    state = state * 1103515245u + 12345u;
    // Takes the high half of a 64-bit product, which stays below limit: state 2147483648 with
    // limit 10 gives 5. The state advances exactly as in SIMPLE_RAND, so calls to either can share
    // one sequence.
    return static_cast<int32_t>((int64_t{state} * limit) >> 32);
}

// ---- Floating point ---------------------------------------------------------

bool ISFINITE(double v) {
    constexpr double m = std::numeric_limits<double>::max();
    // An infinity fails one comparison and NaN fails both.
    return v <= m && v >= -m;
}
bool ISFINITE(float v) {
    constexpr float m = std::numeric_limits<float>::max();
    return v <= m && v >= -m;
}
bool ISNAN(double v) {
    return std::isnan(v);
}
bool ISNAN(float v) {
    return std::isnan(v);
}

double FUZZYTHRESHOLD(double value, double low, double high) {
    // Negating all three turns a falling ramp into a rising one: value 3 from low 10 to high 0
    // becomes -3 between -10 and 0, giving 0.7.
    if (low > high) {
        value = -value;
        low = -low;
        high = -high;
    }
    // With low equal to high this is a plain step, 0 up to the threshold and 1 above it, so the
    // division below is not reached with a zero span.
    if (value <= low) return 0.0;
    if (value >= high) return 1.0;
    return (value - low) / (high - low);
}
