// Numbers and geometry: XYPAIR, RECTTYPE, clamping and wrap-around helpers,
// relative positions, and the game's random numbers.
//
// Integer arithmetic here is 32-bit two's complement and wraps; the wrap is
// done through uint32_t so that it is never signed overflow.
#pragma once

#include <cstdint>
#include <string>

// ---- Wrapping 32-bit arithmetic -------------------------------------------
constexpr int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrap_mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t wrap_neg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
// Division and remainder truncate toward zero; -2147483648 / -1 wraps to
// itself (remainder 0) instead of trapping. Division by zero is the caller's to avoid.
constexpr int32_t wrap_div(int32_t a, int32_t b) {
    return b == -1 ? wrap_neg(a) : a / b;
}
constexpr int32_t wrap_mod(int32_t a, int32_t b) {
    return b == -1 ? 0 : a % b;
}

// ---- Saturating 32-bit arithmetic ---------------------------------------------
// A 64-bit result held to the 32-bit range, for sums of stored values that
// stop at either end rather than wrap (stats, experience).
constexpr int32_t clamp_to_int32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Rounds to the nearest integer, exact halves to the even neighbour; values
// outside the 32-bit range (and NaN) give -2147483648.
int32_t round_to_int32(double d);
// The same rounding for sums of what game files hold (multipliers, rates,
// stats, experience): NaN counts as 0, and what lies beyond the 32-bit
// range, infinities too, is held at its nearest end. A value already whole
// (a floor, a truncation) comes back unchanged, only held.
int32_t round_to_int32_saturating(double d);

// ---- XYPAIR -----------------------------------------------------------------
// Two integers; X is also W and WIDE, Y is also H and HIGH. A new pair is zero.
struct XYPAIR {
    union {
        int32_t X = 0;
        int32_t W;
        int32_t WIDE;
    };
    union {
        int32_t Y = 0;
        int32_t H;
        int32_t HIGH;
    };

    constexpr XYPAIR() {}
    constexpr XYPAIR(int32_t x, int32_t y) : X(x), Y(y) {}
    // N(0) is X, N(1) is Y.
    int32_t& N(int i) { return i == 0 ? X : Y; }
    int32_t N(int i) const { return i == 0 ? X : Y; }
    // Assigning an integer sets both components.
    XYPAIR& operator=(int32_t n) {
        X = n;
        Y = n;
        return *this;
    }
    XYPAIR& operator+=(const XYPAIR& b) {
        X = wrap_add(X, b.X);
        Y = wrap_add(Y, b.Y);
        return *this;
    }
};

// Equality is "both components"; <> is "either differs"; the orderings hold
// only when they hold for both components.
bool operator==(const XYPAIR& a, const XYPAIR& b);
bool operator==(const XYPAIR& a, int32_t n);
bool operator<(const XYPAIR& a, const XYPAIR& b);
bool operator<=(const XYPAIR& a, const XYPAIR& b);
bool operator>(const XYPAIR& a, const XYPAIR& b);
bool operator>=(const XYPAIR& a, const XYPAIR& b);
bool operator<(const XYPAIR& a, int32_t n);
bool operator<=(const XYPAIR& a, int32_t n);
bool operator>(const XYPAIR& a, int32_t n);
bool operator>=(const XYPAIR& a, int32_t n);

XYPAIR operator+(const XYPAIR& a, const XYPAIR& b);
XYPAIR operator+(const XYPAIR& a, int32_t n);
XYPAIR operator-(const XYPAIR& a, const XYPAIR& b);
XYPAIR operator-(const XYPAIR& a, int32_t n);
XYPAIR operator*(const XYPAIR& a, const XYPAIR& b);
XYPAIR operator*(const XYPAIR& a, int32_t n);
XYPAIR operator-(const XYPAIR& a);
// Through doubles, rounded halves-to-even.
XYPAIR operator*(const XYPAIR& a, double d);
XYPAIR operator/(const XYPAIR& a, const XYPAIR& b);
XYPAIR operator/(const XYPAIR& a, double d);
// Integer division, truncating toward zero; remainder has the sign of the dividend.
XYPAIR idiv(const XYPAIR& a, const XYPAIR& b);
XYPAIR idiv(const XYPAIR& a, int32_t n);
XYPAIR operator%(const XYPAIR& a, const XYPAIR& b);
XYPAIR operator%(const XYPAIR& a, int32_t n);
XYPAIR abs(const XYPAIR& a);
// "X,Y", as in 3,-4.
std::string STR(const XYPAIR& a);

// ---- RECTTYPE ---------------------------------------------------------------
// Covers X <= x < X + WIDE, Y <= y < Y + HIGH. A new rectangle is zero.
struct RECTTYPE {
    int32_t X = 0;
    int32_t Y = 0;
    union {
        int32_t WIDE = 0;
        int32_t W;
    };
    union {
        int32_t HIGH = 0;
        int32_t H;
    };

    constexpr RECTTYPE() {}
    constexpr RECTTYPE(int32_t x, int32_t y, int32_t w, int32_t h) : X(x), Y(y), WIDE(w), HIGH(h) {}
    XYPAIR TOPLEFT() const { return {X, Y}; }
    XYPAIR XY() const { return {X, Y}; }
    XYPAIR SIZE() const { return {WIDE, HIGH}; }
    XYPAIR WH() const { return {WIDE, HIGH}; }
};

bool operator==(const RECTTYPE& r, const RECTTYPE& s);
// Move by a pair (size unchanged).
RECTTYPE operator+(const RECTTYPE& r, const XYPAIR& p);
RECTTYPE operator-(const RECTTYPE& r, const XYPAIR& p);
// All four fields.
RECTTYPE operator*(const RECTTYPE& r, int32_t n);
// "X,Y,wWIDE,hHIGH", as in 1,2,w3,h4.
std::string STR(const RECTTYPE& r);

// ---- Directions: 0 up, 1 right, 2 down, 3 left (y grows downwards) ----------
int32_t XYPAIR_DIRECTION(const XYPAIR& p, int32_t axis, int32_t default_dir);
// -1 for (0, 0); otherwise the direction of the larger component.
int32_t XYPAIR_TO_DIRECTION(const XYPAIR& p);
void XYPAIR_MOVE(XYPAIR& p, int32_t direction, int32_t amount);
int32_t XYPAIR_MANHATTAN_DISTANCE(const XYPAIR& a, const XYPAIR& b);
int32_t XYPAIR_DISTANCE_SQUARED(const XYPAIR& a, const XYPAIR& b);
int32_t DIRX(int32_t direction, int32_t distance);
int32_t DIRY(int32_t direction, int32_t distance);

enum ALIGNTYPE : int32_t {
    ALIGNLEFT = 0,
    ALIGNTOP = 0,
    ALIGNMIDDLE = 1,
    ALIGNCENTER = 1,
    ALIGNNONE = 1,
    ALIGNRIGHT = 2,
    ALIGNBOTTOM = 2,
};

// ---- Clamping and wrapping --------------------------------------------------
// The upper bound is tested first: BOUND(5, 10, 0) is 0.
int32_t BOUND(int32_t n, int32_t lowest, int32_t highest);
int64_t BOUND(int64_t n, int64_t lowest, int64_t highest);
double BOUND(double n, double lowest, double highest);
bool IN_BOUND(int32_t n, int32_t lowest, int32_t highest);
// Clamps value into min..max and logs the change.
void CLAMP_VALUE(int32_t& value, int32_t min, int32_t max, const std::string& description);
// On a tie the first argument.
int32_t SMALL(int32_t a, int32_t b);
int64_t SMALL(int64_t a, int64_t b);
double SMALL(double a, double b);
int32_t LARGE(int32_t a, int32_t b);
int64_t LARGE(int64_t a, int64_t b);
double LARGE(double a, double b);
// Adds increment to var, wrapped into min..max (both ways); returns the new value.
int32_t LOOPVAR(int32_t& var, int32_t min, int32_t max, int32_t increment);
int64_t LOOPVAR(int64_t& var, int64_t min, int64_t max, int64_t increment);
int32_t BITCOUNT(uint32_t v);
int32_t CEILING(int32_t n);

// ---- Relative positions -----------------------------------------------------
// code = H * 10100000 + L with H = show index * 9 + align * 3 + anchor (0..26)
// and -50000 <= L <= 50000; anything else is a plain offset.
void RELPOS_DECODE(int32_t code, int32_t& offset, int32_t& align, int32_t& anchor, int32_t& show);
int32_t RELATIVE_POS(int32_t code, int32_t pagewidth, int32_t objwidth);
// The codes the engine's own screens place with (plus or minus n: moved n pixels).
constexpr int32_t POS_FROM_CENTRE = 30300000;      // the object's start at the page's centre
constexpr int32_t POS_CENTRE = 40400000;           // centred on the page
constexpr int32_t POS_END = 80800000;              // the object's end on the page's end
constexpr int32_t POS_CENTRE_CLAMPED = 131300000;  // centred, clamped to the page
constexpr int32_t POS_CENTRE_SHOWN = 222200000;    // centred, kept on the page

// ---- Rectangles -------------------------------------------------------------
void CORNERS_TO_RECT(const XYPAIR& a, const XYPAIR& b, RECTTYPE& result);
void CORNERS_TO_RECT_INCLUSIVE(const XYPAIR& a, const XYPAIR& b, RECTTYPE& result);
bool RECT_COLLIDE_POINT(const RECTTYPE& r, const XYPAIR& p);
// The row of equal-height rows (chunk_spacing apart) the point falls in, or -1.
int32_t RECT_COLLIDE_POINT_VERTICAL_CHUNK(const RECTTYPE& r, const XYPAIR& p,
                                          int32_t chunk_spacing);

// ---- Random numbers ---------------------------------------------------------
// One Mersenne Twister for the whole program, main thread only.
// Reseeds the program's one random generator; -1 takes the seed from the timer.
void RESEED_PRNG(double seed);
// The next random double in [0, 1).
double RANDO();
// 0 to limit - 1.
int32_t RANDINT(int32_t limit);
// A random integer within percent % of number: number - A .. number + A - 1.
int32_t RANGE(int32_t number, int32_t percent);
// A stateless generator the caller keeps the state of, so a stored state
// repeats its sequence. SIMPLE_RAND gives 0..1 inclusive.
double SIMPLE_RAND(uint32_t& state);
int32_t SIMPLE_RANDINT(uint32_t& state, int32_t limit);
// 0 to limit - 1 for the name of a temporary file or a writability probe.
// These come from a generator of their own, seeded from the timer at its
// first draw and never by RESEED_PRNG: which names are taken, which folders
// can be written and whether a game came as a folder or an archive must not
// move the game's generator, or a replay would play another game.
int32_t temp_name_number(int32_t limit);

// ---- Floating point ---------------------------------------------------------
bool ISFINITE(double v);
bool ISFINITE(float v);
bool ISNAN(double v);
bool ISNAN(float v);
// 0.0 at or beyond low, 1.0 at or beyond high, linear between; the ramp may run either way.
double FUZZYTHRESHOLD(double value, double low, double high);
