/*
 * Computes one tick of a sprite's disappearance on a fresh copy of it. The entry function settles
 * the ticks outside the dissolve, makes a copy that has a mask, and hands it to one routine per
 * style, which moves pixels or clears mask bytes in place. Several routines walk the rows in a
 * fixed direction so that a row is read before it is overwritten. No progress is stored between
 * ticks: each call starts again from the untouched sprite.
 */
#include "graphics/dissolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/errors.h"
#include "foundation/numbers.h"

// Indexed by the DissolveStyle values, so the order here must follow the enum.
const char* const DISSOLVE_STYLE_NAMES[DISSOLVE_STYLES] = {
    "Random scatter", "Crossfade", "Diagonal Vanish", "Sink into Ground",
    "Squash",         "Melt",      "Vapourise",       "Phase out",
    "Squeeze",        "Shrink",    "Flicker",
};

namespace {

// Round to nearest, halves to even, into an int without overflow.
int32_t rnd(double d) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The negated test below also
    // catches NaN, which becomes 0; values out of range stick at the nearest int limit.
    const double r = std::nearbyint(d);
    if (!(r > -2147483648.0)) return r != r ? 0 : INT32_MIN;
    if (r >= 2147483647.0) return INT32_MAX;
    return (int32_t)r;
}

// The copy being worked on: pixels and mask laid out w per row.
struct Work {
    // The mask shares the picture's pitch, and cpy must have one, since clear and copy_row write
    // to it unchecked.
    Frame* cpy;
    int32_t w, h;
    uint8_t& px(int32_t x, int32_t y) { return cpy->image[(intptr_t)y * cpy->pitch + x]; }
    uint8_t& mask(int32_t x, int32_t y) { return cpy->mask[(intptr_t)y * cpy->pitch + x]; }
    // Only the mask is cleared; the pixel keeps its old colour index.
    void clear(int32_t x, int32_t y) { mask(x, y) = 0; }
    void clear_row(int32_t y) { std::memset(&mask(0, y), 0, (size_t)w); }
    // Pixels and mask of row from into row to.
    void copy_row(int32_t from, int32_t to) {
        std::memmove(&px(0, to), &px(0, from), (size_t)w);
        std::memmove(&mask(0, to), &mask(0, from), (size_t)w);
    }
};

void random_scatter(Work& s, int32_t tlength, int32_t t) {
    // The seed does not depend on t, so a pixel draws the same number at every tick and, once
    // gone, stays gone as the cutoff rises.
    uint32_t state = (uint32_t)s.w * (uint32_t)tlength;
    // The draws are 20-bit numbers, below 1048576. With tlength = 10, t = 5 gives a cutoff of
    // 551882, about 53% of the pixels; taking 0.5 off the length lifts the last tick's cutoff
    // above every draw.
    const int64_t cutoff = rnd(t * 1048576.0 / (tlength - 0.5));
    for (int32_t y = 0; y < s.h; y++)
        for (int32_t x = 0; x < s.w; x++) {
            state = state * 1103515245u + 12345u;
            if ((int64_t)(state >> 12) < cutoff) s.clear(x, y);
        }
}

void crossfade(Work& s, int32_t tlength, int32_t t) {
    const double area = (double)s.w * s.h;
    // Counts pixels walked, not pixels cleared. For 10 x 10 pixels and tlength = 20, t = 5 walks
    // 50 and clears every other pixel of the top five rows; t = 15 has that whole half cleared and
    // removes the other half from the same five rows.
    int64_t count = rnd(area * t * 2 / tlength);
    int parity = 0;
    if (t > tlength / 2.0) {
        for (int32_t y = 0; y < s.h; y++)
            for (int32_t x = 0; x < s.w; x++)
                if ((x + y) % 2 == 0) s.clear(x, y);
        count = rnd(area * (t - tlength / 2.0) * 2 / tlength);
        parity = 1;
    }
    for (int32_t y = 0; y < s.h; y++)
        for (int32_t x = 0; x < s.w; x++) {
            if ((x + y + parity) % 2 == 0) s.clear(x, y);
            if (--count < 1) return;
        }
}

void diagonal_vanish(Work& s, int32_t tlength, int32_t t) {
    // Clears the top left triangle where x + y <= d; a width of 20 halfway through gives d = 20.
    const int64_t d = rnd((double)t * s.w * 2 / tlength);
    for (int32_t y = 0; y < s.h && y <= d; y++)
        for (int32_t x = 0; x < s.w && x <= d - y; x++) s.clear(x, y);
}

void sink_into_ground(Work& s, int32_t tlength, int32_t t) {
    const int64_t fall = rnd((double)t * s.h / tlength);
    // Bottom row first: each row takes its content from a row above that has not been overwritten
    // yet. With h = 10 and fall = 3, row 9 takes row 6 and rows 0 to 2 are cleared.
    for (int32_t y = s.h - 1; y >= 0; y--) {
        if (y < fall)
            s.clear_row(y);
        else
            s.copy_row((int32_t)(y - fall), y);
    }
}

void squash(Work& s, double f) {
    for (int32_t y = s.h - 1; y >= 0; y--) {
        // Each row moves the fraction f of its way to the bottom; with h = 10 and f = 0.5, row 0
        // lands on 5 and row 8 on 9. Where several rows share a target, the uppermost wins because
        // it is copied last.
        const int32_t target = std::clamp(rnd(s.h * f + y * (1 - f)), 0, s.h - 1);
        if (target > y) {
            s.copy_row(y, target);
            s.clear_row(y);
        }
    }
}

void melt(Work& s, double f) {
    // The height a pixel still takes up, in 1/256 of a row. At the top row it is 256 for f near 0,
    // 244 at f = 0.5 and 0 at f = 1.
    std::vector<int32_t> height(s.h);
    for (int32_t y = 0; y < s.h; y++)
        height[y] = rnd(256 * std::exp(-std::exp(6.0 * y / s.h + 10 * f - 8)));
    // meltmap(-1 .. w) lives at index + 1.
    std::vector<int32_t> meltmap((size_t)s.w + 2, 0);
    // The height piled up so far in column x, in the same 1/256 units.
    auto mm = [&](int32_t x) -> int32_t& { return meltmap[(size_t)(x + 1)]; };
    for (int32_t y = s.h - 1; y >= 0; y--) {
        for (int32_t x = 0; x < s.w; x++) {
            // The curve keeps the fall within the rows below; the clamp only
            // guards against that reasoning being wrong.
            const int32_t dest = std::clamp(s.h - 1 - mm(x) / 256, 0, s.h - 1);
            // The mask byte is saved and cleared before the write because dest can be row y
            // itself.
            const uint8_t m = s.mask(x, y);
            s.clear(x, y);
            s.px(x, dest) = s.px(x, y);
            s.mask(x, dest) = m;
            // A transparent pixel adds the height for its own row, an opaque one the height for
            // the level its column's pile has reached.
            mm(x) += height[m == 0 ? y : std::min(mm(x) / 256, s.h - 1)];
        }
        // The edge columns are repeated outside the sprite so that the smoothing below can read
        // both neighbours. It treats every third column, shifted by one from row to row, so no
        // column it changes is read as a neighbour in the same pass.
        mm(-1) = mm(0);
        mm(s.w) = mm(s.w - 1);
        for (int32_t x = y % 3; x < s.w; x += 3) mm(x) = mm(x - 1) / 4 + mm(x) / 2 + mm(x + 1) / 4;
    }
}

void vapourise(Work& s, int32_t tlength, double f) {
    // The row the vapour front has reached; rows below it stay untouched.
    const int32_t vapoury = rnd((s.h - 1) * f);
    const int32_t vspeed = std::max(rnd((double)s.h / tlength), 1);
    for (int32_t x = 0; x < s.w; x++) {
        const int32_t chunklength = RANDINT(vspeed + 5);
        int32_t fragy = -2;
        while (fragy <= 9999 && RANDO() >= 0.3) fragy++;
        // With vapoury = 20, chunklength = 4 and fragy = 3, rows 17 to 20 move to 14 to 17, and
        // the column's other rows down to 20 are cleared.
        const int32_t chunkoffset = std::max(vapoury - std::max(fragy, 0) - chunklength + 1, 0);
        int32_t from = std::max(vapoury - chunklength + 1, 0);
        // The chunk is the column's rows from..vapoury, moved up to chunkoffset
        // (never below its source, so reading ahead of writing is safe).
        for (int32_t y = 0; y <= vapoury; y++) {
            if (y >= chunkoffset && from <= vapoury) {
                s.px(x, y) = s.px(x, from);
                s.mask(x, y) = s.mask(x, from);
                from++;
            } else {
                s.clear(x, y);
            }
        }
    }
}

void phase_out(Work& s, double f) {
    // Runs from near 1 to h - 1. With h = 100 and f = 0.5 it is 50: rows 0 to 48 are cleared, the
    // first beam fills rows 50 to 40 and the second 39 to 29.
    const int32_t fall = rnd((s.h - 2) * f + 1);
    for (int32_t y = 0; y <= fall - 2 && y < s.h; y++) s.clear_row(y);
    // A row outside the sprite (tiny sprites) holds no beam.
    auto beam_at = [&](int32_t x, int32_t y, uint8_t& colour) {
        if (y < 0 || y >= s.h || !s.mask(x, y)) return false;
        colour = s.px(x, y);
        return true;
    };
    for (int32_t x = 0; x < s.w; x++) {
        uint8_t beam1, beam2;
        if (!beam_at(x, fall, beam1)) continue;
        // Must be sampled before the first beam is painted, which covers row fall - 1.
        const bool has2 = beam_at(x, fall - 1, beam2);
        const int32_t end1 = std::max(fall - 10, 0);
        for (int32_t y = fall; y >= end1; y--) {
            s.px(x, y) = beam1;
            s.mask(x, y) = 1;
        }
        if (!has2) continue;
        const int32_t start2 = end1 - 1;
        for (int32_t y = start2; y >= std::max(start2 - 10, 0); y--) {
            s.px(x, y) = beam2;
            s.mask(x, y) = 1;
        }
    }
}

// Squeeze and Shrink: every source pixel lands on (destx(x), desty(y)) of
// the blank copy; later columns overwrite earlier ones.
void squeeze(Work& s, Frame* spr, double f, bool shrink) {
    std::vector<int32_t> destx(s.w), desty(s.h);
    // Columns close in on the middle: with w = 11 and f = 0.5, column 0 goes to 2 and column 10 to
    // 8. When shrinking, rows close in on the bottom row instead.
    for (int32_t x = 0; x < s.w; x++)
        destx[x] = std::clamp(rnd(x * (1 - f) + (s.w - 1) * f * 0.5), 0, s.w - 1);
    for (int32_t y = 0; y < s.h; y++)
        desty[y] = shrink ? std::clamp(rnd((s.h - 1) * f + y * (1 - f)), 0, s.h - 1) : y;
    for (int32_t y = 0; y < s.h; y++) {
        const uint8_t* srow = spr->image + (intptr_t)y * spr->pitch;
        // Without a mask the colour index stands in for it, so index 0 is transparent and the
        // others are visible.
        const uint8_t* mrow = spr->mask ? spr->mask + (intptr_t)y * spr->pitch : srow;
        for (int32_t x = 0; x < s.w; x++) {
            s.px(destx[x], desty[y]) = srow[x];
            s.mask(destx[x], desty[y]) = mrow[x];
        }
    }
}

bool flicker_hidden(int32_t tlength, int32_t t) {
    bool hidden = false;
    int64_t ctr = 0;
    // Replays the flicker from tick 0, so the answer depends on the arguments alone. The counter's
    // steps grow from 0 to 60 while the cutoff falls from 60 to 25, so the gaps come more often
    // towards the end.
    for (int64_t i = 0; i <= t; i++) {
        const int64_t cutoff = rnd(60 - 35.0 * i / tlength);
        ctr += rnd(i * 60.0 / tlength);
        if (ctr > cutoff && cutoff > 0) {
            // Jumps over the hidden ticks; landing beyond t means t was one of them. A counter of
            // 130 with a cutoff of 40 hides the current tick and the next two, and 30 is carried
            // on.
            i += ctr / cutoff;
            if (i > t) hidden = true;
            ctr %= 100;
        }
    }
    return hidden;
}

}  // namespace

Frame* FRAME_DISSOLVED(Frame* spr, int32_t tlength, int32_t t, int32_t style) {
    if (!spr || !spr->image) {
        _throw_error(errError, nullptr, 0, "%s", "FRAME_DISSOLVED:  NULL Frame.image");
        return nullptr;
    }
    if (t > tlength) return FRAME_DUPLICATE(spr, true);
    // Past these two returns 1 <= t <= tlength holds, so the styles can divide by tlength and f
    // lies above 0 and at most 1.
    if (t < 1) return FRAME_DUPLICATE(spr);
    // Squeeze and Shrink rebuild the picture from a blank copy.
    const bool blank = style == dissolveSqueeze || style == dissolveShrink;
    Frame* cpy = FRAME_DUPLICATE(spr, blank, true);
    if (!cpy) return nullptr;
    Work s{cpy, cpy->w, cpy->h};
    // The styles divide by the height and clamp to w - 1 and h - 1, which needs at least one pixel
    // each way.
    if (s.w < 1 || s.h < 1) return cpy;
    const double f = (double)t / tlength;
    switch (style) {
        case dissolveRandomScatter: random_scatter(s, tlength, t); break;
        case dissolveCrossfade: crossfade(s, tlength, t); break;
        case dissolveDiagonalVanish: diagonal_vanish(s, tlength, t); break;
        case dissolveSinkIntoGround: sink_into_ground(s, tlength, t); break;
        case dissolveSquash: squash(s, f); break;
        case dissolveMelt: melt(s, f); break;
        case dissolveVapourise: vapourise(s, tlength, f); break;
        case dissolvePhaseOut: phase_out(s, f); break;
        case dissolveSqueeze: squeeze(s, spr, f, false); break;
        case dissolveShrink: squeeze(s, spr, f, true); break;
        case dissolveFlicker:
            if (flicker_hidden(tlength, t)) FRAME_CLEAR(cpy, 0);
            break;
        default: break;
    }
    return cpy;
}

// A width of 50 gives 10 or 25. Very narrow sprites can get 0, with which FRAME_DISSOLVED returns
// the empty picture from tick 1 on.
int32_t DEFAULT_DISSOLVE_TIME(int32_t style, int32_t w, int32_t) {
    switch (style) {
        case dissolveSquash:
        case dissolveVapourise:
        case dissolvePhaseOut:
        case dissolveSqueeze:
        case dissolveShrink: return rnd(w / 5.0);
        default: return rnd(w / 2.0);
    }
}
