/*
 * Draws pixels, boxes, stipples, lines, ellipses and fills onto a Frame backed by an 8-bit image
 * or a Surface. The page overloads look up the page's Frame and hand over to the Frame versions.
 * Each thread has one clip rectangle, which belongs to the Frame it was last asked for, so a clip
 * has to be set after switching to a Frame, not before. Colours are mostly master-palette indices;
 * for 32-bit surfaces they are translated through the shown palette before they are stored.
 */
#include "graphics/primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/errors.h"
#include "graphics/primitives_internal.h"

namespace {
// Each drawing thread has its own clip state.
thread_local CLIPSTATE tls_clip{};
}  // namespace

// Asking for a Frame other than the remembered one resets the clip to that whole Frame: 320 by 200
// gives r 319 and b 199, as edges are inclusive. A narrowed clip is therefore lost once another
// Frame is drawn on, even if drawing then returns to the first. A null fr returns the state as it
// stands.
CLIPSTATE& GET_CLIPRECT(Frame* fr) {
    if (fr && fr != tls_clip.frame) {
        tls_clip.frame = fr;
        tls_clip.l = 0;
        tls_clip.t = 0;
        tls_clip.r = fr->w - 1;
        tls_clip.b = fr->h - 1;
    }
    return tls_clip;
}

PrimitiveHooks primitive_hooks;

namespace {

int32_t bound(int64_t n, int64_t lo, int64_t hi) { return (int32_t)BOUND(n, lo, hi); }

int32_t uicolor(int32_t slot) { return primitive_hooks.uicolor ? primitive_hooks.uicolor(slot) : 0; }

Frame* page_frame(int page) { return frame_hooks.vpage ? frame_hooks.vpage(page) : nullptr; }

bool is32(const Frame* fr) { return fr->surf && fr->surf->format == SF_32bit; }

// A master-palette index as the 32-bit colour of the shown palette.
uint32_t to_rgb(int32_t c) {
    const RGBcolor* pal = frame_hooks.intpal ? frame_hooks.intpal() : nullptr;
    return pal ? pal[(uint8_t)c].col : 0xFF000000u;
}

// Resolves the size of a box (object size 0), flips negative sizes, then the position.
void resolve_box(const Frame* dest, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    w = RELATIVE_POS(w, dest->w, 0);
    h = RELATIVE_POS(h, dest->h, 0);
    // The given x stays the far end of a flipped box: x 10 with w -5 becomes x 6, w 5, covering
    // 6..10. The sums are unsigned because signed overflow would be undefined.
    if (w < 0) {
        x = (int32_t)((uint32_t)x + (uint32_t)w + 1u);
        w = (int32_t)(0u - (uint32_t)w);
    }
    if (h < 0) {
        y = (int32_t)((uint32_t)y + (uint32_t)h + 1u);
        h = (int32_t)(0u - (uint32_t)h);
    }
    x = RELATIVE_POS(x, dest->w, w);
    y = RELATIVE_POS(y, dest->h, h);
}

bool inside_clip(const CLIPSTATE& c, int64_t x, int64_t y) {
    return x >= c.l && x <= c.r && y >= c.t && y <= c.b;
}

// Every zoom block row shifts the stipple by this much, for fuzzfactor 0 .. 50.
constexpr int32_t FUZZGRAIN[51] = {50, 46, 42, 38, 38, 40, 41, 39, 26, 38, 30, 36, 42, 31, 39, 38, 41,
                                   26, 27, 28, 40, 35, 35, 31, 39, 50, 41, 30, 29, 28, 45, 37, 24, 43,
                                   23, 42, 21, 28, 11, 16, 20, 22, 18, 17, 19, 32, 17, 16, 15, 14, 50};

// Calls fn(pixel&) for every pixel of fr's clip rectangle; false without an image.
template <class Fn>
bool each_clipped_pixel(Frame* fr, const char* what, Fn fn) {
    if (!fr || !fr->image) {
        gfx_report(errError, std::string(what) + ":  NULL Frame.image");
        return false;
    }
    // The clip is cut to the Frame once more, so row and column stay inside the image. An empty
    // clip still returns true.
    const CLIPSTATE& c = GET_CLIPRECT(fr);
    for (int32_t y = std::max(c.t, 0); y <= std::min(c.b, fr->h - 1); y++) {
        uint8_t* row = fr->image + (intptr_t)y * fr->pitch;
        for (int32_t x = std::max(c.l, 0); x <= std::min(c.r, fr->w - 1); x++) fn(row[x]);
    }
    return true;
}

}  // namespace

// ---- Clip state ---------------------------------------------------------------------

void SETCLIP(int32_t l, int32_t t, int32_t r, int32_t b, Frame* fr) {
    CLIPSTATE& cs = GET_CLIPRECT();
    if (fr) cs.frame = fr;
    if (!cs.frame) {
        gfx_report(errShowBug, "Trying to setclip with no Frame");
        return;
    }
    const int32_t w = cs.frame->w, h = cs.frame->h;
    // Left and top may reach w and h, one past the last pixel, which makes an empty clip: on a
    // Frame 320 wide, l 400 becomes 320 while r is at most 319.
    cs.l = bound(l, 0, w);
    cs.t = bound(t, 0, h);
    cs.r = bound(r, 0, w - 1);
    cs.b = bound(b, 0, h - 1);
}

void SHRINKCLIP(int32_t l, int32_t t, int32_t r, int32_t b, Frame* fr) {
    CLIPSTATE& cs = GET_CLIPRECT(fr);
    if (!cs.frame) {
        gfx_report(errShowBug, "Trying to shrinkclip with no Frame");
        return;
    }
    const int32_t w = cs.frame->w, h = cs.frame->h;
    // Intersects with the current clip: 10..100 asked to shrink to 50..200 leaves 50..100. For a
    // Frame not yet remembered, the start is its whole area.
    cs.l = bound(std::max(cs.l, l), 0, w);
    cs.t = bound(std::max(cs.t, t), 0, h);
    cs.r = bound(std::min(cs.r, r), 0, w - 1);
    cs.b = bound(std::min(cs.b, b), 0, h - 1);
}

// Resolves relative values, flips negative sizes and cuts rect to the clip, in place. x_start and
// y_start receive what was cut off at the left and top and are written only then, so callers set
// them to 0 first. False means nothing is left to draw.
bool CLIP_RECTANGLE_DRAW(Frame* dest, RECTTYPE& rect, int32_t& x_start, int32_t& y_start) {
    const CLIPSTATE& c = GET_CLIPRECT(dest);
    rect.WIDE = RELATIVE_POS(rect.WIDE, dest->w, 0);
    rect.HIGH = RELATIVE_POS(rect.HIGH, dest->h, 0);
    rect.X = RELATIVE_POS(rect.X, dest->w, rect.WIDE);
    rect.Y = RELATIVE_POS(rect.Y, dest->h, rect.HIGH);
    int64_t x = rect.X, y = rect.Y, w = rect.WIDE, h = rect.HIGH;
    if (w < 0) {
        x += w + 1;
        w = -w;
    }
    if (h < 0) {
        y += h + 1;
        h = -h;
    }
    // The right edge is cut while x is still uncut: x -5, w 20 in a clip of 0..9 gives w 15 here,
    // then x_start 5, w 10 and x 0 below. 64 bits keep huge sizes from overflowing.
    if (x + w > (int64_t)c.r + 1) w = (int64_t)c.r - x + 1;
    if (y + h > (int64_t)c.b + 1) h = (int64_t)c.b - y + 1;
    if (x < c.l) {
        x_start = bound(c.l - x, INT32_MIN, INT32_MAX);
        w -= c.l - x;
        x = c.l;
    }
    if (y < c.t) {
        y_start = bound(c.t - y, INT32_MIN, INT32_MAX);
        h -= c.t - y;
        y = c.t;
    }
    rect.X = bound(x, INT32_MIN, INT32_MAX);
    rect.Y = bound(y, INT32_MIN, INT32_MAX);
    rect.WIDE = bound(w, INT32_MIN, INT32_MAX);
    rect.HIGH = bound(h, INT32_MIN, INT32_MAX);
    return rect.WIDE >= 1 && rect.HIGH >= 1;
}

// ---- Pixels -----------------------------------------------------------------------------

void PUTPIXEL(Frame* spr, int32_t x, int32_t y, int32_t c) {
    // Only the Frame's bounds are tested here; the page overload tests the clip. An image takes
    // the low byte of c as a palette index, but a 32-bit surface stores c as it is, so c must
    // already be a 32-bit colour there.
    if (x < 0 || y < 0 || x >= spr->w || y >= spr->h) return;
    if (spr->image) {
        spr->image[(intptr_t)y * spr->pitch + x] = (uint8_t)c;
    } else if (spr->surf) {
        if (spr->surf->format != SF_32bit) {
            gfx_report(errShowError, "PUTPIXEL: surf isn't 32bit");
            return;
        }
        spr->surf->pixel32(x, y).col = (uint32_t)c;
    } else {
        gfx_report(errShowError, "PUTPIXEL: NULL image and surface");
    }
}

void PUTPIXEL(int32_t x, int32_t y, int32_t c, int page) {
    Frame* fr = page_frame(page);
    if (!fr || !inside_clip(GET_CLIPRECT(fr), x, y)) return;
    PUTPIXEL(fr, x, y, c);
}

int32_t READPIXEL(Frame* spr, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= spr->w || y >= spr->h) return -1;
    if (spr->image) return spr->image[(intptr_t)y * spr->pitch + x];
    if (spr->surf) {
        if (spr->surf->format != SF_32bit) {
            gfx_report(errShowError, "READPIXEL: surf isn't 32bit");
            return -1;
        }
        return (int32_t)spr->surf->pixel32(x, y).col;
    }
    gfx_report(errShowError, "READPIXEL: NULL image and surface");
    return -1;
}

int32_t READPIXEL(int32_t x, int32_t y, int page) {
    Frame* fr = page_frame(page);
    if (!fr || !inside_clip(GET_CLIPRECT(fr), x, y)) return -1;
    return READPIXEL(fr, x, y);
}

// ---- Rectangles and outlines ---------------------------------------------------------------

void RECTANGLE(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c) {
    RECTTYPE r{x, y, w, h};
    int32_t xs = 0, ys = 0;
    if (!CLIP_RECTANGLE_DRAW(fr, r, xs, ys)) return;
    if (fr->surf) {
        SurfaceRect sr{r.X, r.Y, r.X + r.WIDE - 1, r.Y + r.HIGH - 1};
        gfx_surfaceFill(is32(fr) ? to_rgb(c) : (uint32_t)c, &sr, fr->surf);
        return;
    }
    if (!fr->image) return;
    for (int32_t row = 0; row < r.HIGH; row++)
        std::fill_n(fr->image + (intptr_t)(r.Y + row) * fr->pitch + r.X, r.WIDE, (uint8_t)c);
}

void RECTANGLE(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, int page) {
    if (Frame* fr = page_frame(page)) RECTANGLE(fr, x, y, w, h, c);
}

void DRAWBOX(Frame* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t col, int32_t thickness) {
    resolve_box(dest, x, y, w, h);
    if (w == 0 || h == 0) return;
    // A strip is never thicker than the box, and its opposite is skipped when it already covers
    // everything. With y 5, h 10 and thickness 2, the lower strip fills rows 13 and 14.
    const int32_t tx = std::min(thickness, w), ty = std::min(thickness, h);
    RECTANGLE(dest, x, y, w, ty, col);
    if (ty < h) RECTANGLE(dest, x, wrap_sub(wrap_add(y, h), ty), w, ty, col);
    RECTANGLE(dest, x, y, tx, h, col);
    if (tx < w) RECTANGLE(dest, wrap_sub(wrap_add(x, w), tx), y, tx, h, col);
}

void DRAWBOX(int32_t x, int32_t y, int32_t w, int32_t h, int32_t col, int32_t thickness, int page) {
    if (Frame* fr = page_frame(page)) DRAWBOX(fr, x, y, w, h, col, thickness);
}

void DRAWCUBE(Frame* dest, RECTTYPE rect, XYPAIR off, int32_t col, int32_t thickness) {
    DRAWBOX(dest, rect.X, rect.Y, rect.WIDE, rect.HIGH, col, thickness);
    DRAWBOX(dest, wrap_add(rect.X, off.X), wrap_add(rect.Y, off.Y), rect.WIDE, rect.HIGH, col, thickness);
    const int32_t x2 = wrap_sub(wrap_add(rect.X, rect.WIDE), 1), y2 = wrap_sub(wrap_add(rect.Y, rect.HIGH), 1);
    const XYPAIR corners[] = {{rect.X, rect.Y}, {rect.X, y2}, {x2, rect.Y}, {x2, y2}};
    for (const XYPAIR& p : corners) DRAWLINE(dest, p.X, p.Y, wrap_add(p.X, off.X), wrap_add(p.Y, off.Y), col);
}

void DRAWANTS(Frame* dest, int32_t x, int32_t y, int32_t wide, int32_t high, int32_t color) {
    // -1 chooses uicolor(13). Both colours are translated before the loops because PUTPIXEL writes
    // them unchanged to a 32-bit surface.
    int32_t cols[2] = {color == -1 ? uicolor(13) : color, uicolor(0)};
    if (is32(dest))
        for (int32_t& c : cols) c = (int32_t)to_rgb(c);
    resolve_box(dest, x, y, wide, high);
    const int64_t ticks = primitive_hooks.tickcount ? primitive_hooks.tickcount() : 0;
    int32_t current = 0;
    // Phase 0 skips, 1 and 2 pick a colour; a negative sum keeps the last pick.
    auto phase_colour = [&](int64_t i, bool& draw) {
        // With x, y and ticks at 0 the steps go gap, cols[0], cols[1], gap. Each further tick
        // gives a pixel the phase its successor had, so the pattern crawls towards the left and
        // top.
        const int64_t phase = ((int64_t)i + x + y + ticks) % 3;
        draw = phase != 0;
        if (phase == 1) current = cols[0];
        if (phase == 2) current = cols[1];
        return current;
    };
    for (int32_t i = 0; i <= std::max(high - 1, 0); i++) {
        bool draw;
        const int32_t c = phase_colour(i, draw);
        if (!draw) continue;
        PUTPIXEL(dest, x, wrap_add(y, i), c);
        if (wide >= 1) PUTPIXEL(dest, wrap_sub(wrap_add(x, wide), 1), wrap_add(y, i), c);
    }
    for (int32_t i = 0; i <= std::max(wide - 1, 0); i++) {
        bool draw;
        const int32_t c = phase_colour(i, draw);
        if (!draw) continue;
        PUTPIXEL(dest, wrap_add(x, i), y, c);
        if (high >= 1) PUTPIXEL(dest, wrap_add(x, i), wrap_sub(wrap_add(y, high), 1), c);
    }
}

void TRANS_RECTANGLE(Frame* dest, RECTTYPE rect, RGBcolor col, double alpha) {
    int32_t xs = 0, ys = 0;
    if (!CLIP_RECTANGLE_DRAW(dest, rect, xs, ys)) return;
    if (dest->surf) {
        if (dest->surf->format != SF_32bit) {
            gfx_report(errShowBug, "TRANS_RECTANGLE: 8-bit Surface backed Frame not supported");
            return;
        }
        SurfaceRect sr{rect.X, rect.Y, rect.X + rect.WIDE - 1, rect.Y + rect.HIGH - 1};
        gfx_surfaceFillAlpha(col, alpha, &sr, dest->surf);
        return;
    }
    if (!dest->image) return;
    // Remapping every pixel through the blended palette is what drawing the
    // rectangle onto itself through it would do, without a view or a clip change.
    Palette16* pal = PALETTE16_NEW_IDENTITY(256);
    // pal starts as the identity, so after mixing, entry i stands for colour i blended with col,
    // and a pixel's old value is its lookup index. The palette is uncounted, so the unload below
    // deletes it.
    PALETTE16_MIX_N_MATCH(pal, col, alpha, MIXBLEND, 1.0);
    for (int32_t row = 0; row < rect.HIGH; row++) {
        uint8_t* px = dest->image + (intptr_t)(rect.Y + row) * dest->pitch + rect.X;
        for (int32_t i = 0; i < rect.WIDE; i++) px[i] = pal->col[px[i]];
    }
    PALETTE16_UNLOAD(&pal);
}

void FUZZYRECT(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, int32_t fuzzfactor,
               bool stationary, int32_t zoom) {
    // Each block of zoom pixels adds fuzzfactor to a running sum and is coloured when the sum
    // reaches 100, so about fuzzfactor percent of the blocks are drawn. The limits keep the
    // FUZZGRAIN index in range and the divisions by zoom valid.
    fuzzfactor = bound(fuzzfactor, 1, 99);
    zoom = std::max(zoom, 1);
    RECTTYPE r{x, y, w, h};
    int32_t xs = 0, ys = 0;
    if (!CLIP_RECTANGLE_DRAW(fr, r, xs, ys)) return;
    // A stationary pattern is anchored to the Frame, so adjoining rectangles match. Otherwise xs
    // and ys are the parts cut off by the clip, which keeps the pattern fixed to the rectangle's
    // own corner.
    if (stationary) {
        xs = r.X;
        ys = r.Y;
    }
    const int32_t grain = FUZZGRAIN[fuzzfactor <= 50 ? fuzzfactor : 100 - fuzzfactor];
    // Needs the full xs and ys, before they are reduced to offsets within a block. With both 0,
    // zoom 1, fuzzfactor 25 and grain 50, startr is 75 and the first row colours columns 1, 5, 9;
    // the next row starts at 25 and colours 3, 7, 11.
    int32_t startr = (int32_t)((((int64_t)xs / zoom + 1) * fuzzfactor + ((int64_t)ys / zoom + 1) * grain) % 100);
    xs %= zoom;
    ys %= zoom;

    uint8_t* base8 = nullptr;
    RGBcolor* base32 = nullptr;
    intptr_t pitch = 0;
    uint32_t c32 = 0;
    if (fr->image) {
        base8 = fr->image;
        pitch = fr->pitch;
    } else if (fr->surf && fr->surf->format == SF_32bit) {
        base32 = fr->surf->pColorData;
        pitch = fr->surf->pitch;
        c32 = to_rgb(c);
    } else if (fr->surf) {
        base8 = fr->surf->pPaletteData;
        pitch = fr->surf->pitch;
    } else {
        gfx_report(errShowBug, "fuzzyrect: bad dest Frame");
        return;
    }
    for (int32_t row = 0; row < r.HIGH; row++) {
        // A start below fuzzfactor means the sum has just passed 100, so the added 100 records
        // that carry and the row's first block is coloured.
        int32_t rr = startr + (startr < fuzzfactor ? 100 : 0);
        if (++ys == zoom) {
            startr = (startr + grain) % 100;
            ys = 0;
        }
        bool draw = rr >= 100;
        if (draw) rr -= 100;
        int32_t xcount = zoom - xs;
        const intptr_t at = (intptr_t)(r.Y + row) * pitch + r.X;
        for (int32_t i = 0; i < r.WIDE; i++) {
            if (draw) {
                if (base8)
                    base8[at + i] = (uint8_t)c;
                else
                    base32[at + i].col = c32;
            }
            if (xcount == 1) {
                rr += fuzzfactor;
                draw = rr >= 100;
                if (draw) rr -= 100;
                xcount = zoom;
            } else {
                xcount--;
            }
        }
    }
}

void FUZZYRECT(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, int page, int32_t fuzzfactor,
               bool stationary, int32_t zoom) {
    if (Frame* fr = page_frame(page)) FUZZYRECT(fr, x, y, w, h, c, fuzzfactor, stationary, zoom);
}

void ANTIFUZZYRECT(Frame* fr, RECTTYPE rect, int32_t col, int32_t fuzzfactor, int32_t zoom) {
    // The four strips above, left, right and below join into one pattern because they are
    // stationary. The oversized 999999 is cut by the clip.
    FUZZYRECT(fr, 0, 0, 999999, rect.Y, col, fuzzfactor, true, zoom);
    FUZZYRECT(fr, 0, rect.Y, rect.X, rect.HIGH, col, fuzzfactor, true, zoom);
    FUZZYRECT(fr, wrap_add(rect.X, rect.WIDE), rect.Y, 999999, rect.HIGH, col, fuzzfactor, true, zoom);
    FUZZYRECT(fr, 0, wrap_add(rect.Y, rect.HIGH), 999999, 999999, col, fuzzfactor, true, zoom);
}

void DRAW_BACKGROUND(Frame* dest, int32_t bgcolor, int32_t& chequer_scroll, int32_t x, int32_t y,
                     int32_t wide, int32_t high) {
    // C++ remainders keep the dividend's sign, hence the added 24: -1 becomes 23.
    chequer_scroll = ((chequer_scroll % 24) + 24) % 24;
    resolve_box(dest, x, y, wide, high);
    if (bgcolor >= 0) {
        RECTANGLE(dest, x, y, wide, high, bgcolor);
        return;
    }
    // A negative bgcolor asks for a pattern instead: blocks of 3 by 3 pixels, a quarter of them in
    // uicolor(2), anchored to the box.
    RECTANGLE(dest, x, y, wide, high, uicolor(0));
    FUZZYRECT(dest, x, y, wide, high, uicolor(2), 25, false, 3);
}

// ---- Lines and curves ------------------------------------------------------------------------

void DRAWLINE(Frame* dest, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t c,
              int32_t dash_cycle, int32_t dash_len) {
    const CLIPSTATE& clip = GET_CLIPRECT(dest);
    // Ordering the ends by y leaves only x with a choice of direction. Dashes of a sloping line
    // thus run from its upper end, whichever end was given first.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    uint8_t* base8 = nullptr;
    RGBcolor* base32 = nullptr;
    intptr_t pitch = 0;
    uint32_t c32 = 0;
    if (dest->image) {
        base8 = dest->image;
        pitch = dest->pitch;
    } else if (dest->surf) {
        if (dest->surf->format != SF_32bit) {
            gfx_report(errShowError, "DRAWLINE: surf not 32bit");
            return;
        }
        if (dest->surf->pitch != dest->pitch) {
            gfx_report(errShowError, "DRAWLINE: mismatched pitch");
            return;
        }
        base32 = dest->surf->pColorData;
        pitch = dest->surf->pitch;
        c32 = to_rgb(c);
    } else {
        gfx_report(errShowBug, "drawline: bad Frame");
        return;
    }
    const int64_t dx64 = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    const int64_t xdir = dx64 > 0 ? 1 : dx64 < 0 ? -1 : 0;
    const int64_t ydir = y1 < y2 ? 1 : 0;
    const int64_t dx = dx64 < 0 ? -dx64 : dx64;
    const bool xmajor = dy < dx;
    const int64_t major = xmajor ? dx : dy, minor = xmajor ? dy : dx;
    if (std::max(x1, x2) < clip.l || std::min(x1, x2) > clip.r || y2 < clip.t || y1 > clip.b)
        return;
    // Ends from game data may lie 2^32 pixels apart: only the steps whose major
    // coordinate is inside the clip can show a pixel (nor do the others move
    // the dash), so the walk starts at the first of them and stops after the
    // last, taking its minor coordinate and error term from the closed form
    // of the error's walk, which stays in (-2 * major, 0].
    int64_t first = 0, last = major;
    if (xmajor) {
        first = std::max(first, xdir > 0 ? (int64_t)clip.l - x1 : x1 - (int64_t)clip.r);
        last = std::min(last, xdir > 0 ? (int64_t)clip.r - x1 : x1 - (int64_t)clip.l);
    } else {
        first = std::max(first, (int64_t)clip.t - y1);
        last = std::min(last, (int64_t)clip.b - y1);
    }
    // Past this point first <= last <= major, so a first above 0 implies a major of at least 1,
    // and the division by 2 * major below can't be by zero.
    if (first > last) return;
    int64_t x = x1, y = y1, err = -major;
    if (first > 0) {
        // The minor steps taken in the first `first` steps: the least m with
        // -major + 2 * minor * first - 2 * major * m <= 0.
        const __int128 excess = (__int128)2 * minor * first - major;
        const int64_t m = excess <= 0 ? 0 : (int64_t)((excess + 2 * major - 1) / (2 * major));
        err = (int64_t)(excess - (__int128)2 * major * m);
        if (xmajor) {
            x += xdir * first;
            y += ydir * m;
        } else {
            x += xdir * m;
            y += first;
        }
    }
    int32_t dashpos = 0;
    for (int64_t i = first; i <= last; i++) {
        // The minor coordinate may still be outside the clip. Dashes advance only on pixels inside
        // it: dash_cycle 4 with dash_len 2 sets two and skips two, from the first visible one.
        if (inside_clip(clip, x, y)) {
            bool set = true;
            if (dash_cycle != 0) {
                set = dashpos < dash_len;
                if (++dashpos >= dash_cycle) dashpos = 0;
            }
            if (set) {
                if (base8)
                    base8[y * pitch + x] = (uint8_t)c;
                else
                    base32[y * pitch + x].col = c32;
            }
        }
        err += 2 * minor;
        if (err > 0) {
            if (xmajor)
                y += ydir;
            else
                x += xdir;
            err -= 2 * major;
        }
        if (xmajor)
            x += xdir;
        else
            y += 1;
    }
}

void DRAWLINE(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t c, int page, int32_t dash_cycle,
              int32_t dash_len) {
    if (Frame* fr = page_frame(page)) DRAWLINE(fr, x1, y1, x2, y2, c, dash_cycle, dash_len);
}

void ELLIPSE(Frame* fr, double x, double y, double radius, int32_t col, int32_t fillcol, double semiminor,
             double angle) {
    // Walks the rows from top to bottom and solves a quadratic for the left and right end of each.
    // A fillcol of -1 means no fill, so it must stay untranslated.
    if (is32(fr)) {
        col = (int32_t)to_rgb(col);
        if (fillcol != -1) fillcol = (int32_t)to_rgb(fillcol);
    }
    const CLIPSTATE& clip = GET_CLIPRECT(fr);
    x += 0.5;
    y += 0.5;
    radius += 0.5;
    semiminor = semiminor != 0.0 ? semiminor + 0.5 : radius;
    const double yfrac = std::fmod(y, 1.0);
    const double s = std::sin(-angle), k = std::cos(-angle);
    const double A = 1.0 / (radius * radius), B = 1.0 / (semiminor * semiminor);
    const double a = k * k * A + s * s * B;
    constexpr int64_t NONE = 999999999;
    int64_t prevl = NONE, prevr = -NONE, left = NONE, right = -NONE;
    const int64_t n = (int64_t)std::nearbyint(std::max(radius, semiminor) + 1);
    const int64_t fy = (int64_t)std::floor(y);
    for (int64_t yoff = n; yoff >= -n; yoff--) {
        const int64_t py = fy - yoff;
        // One extra row on each side of the clip is worked out: the one above supplies prevl and
        // prevr, and the one below closes the outline of the last visible row.
        if (py < (int64_t)clip.t - 1 || py > (int64_t)clip.b + 1) continue;
        const double yr = yoff + yfrac - 0.5;
        const double bb = yr * (B - A) * s * k * 2;
        const double cc = yr * yr * (s * s * A + k * k * B) - 1;
        const double disc = bb * bb - 4 * a * cc;
        if (disc >= 0) {
            const double root = std::sqrt(disc);
            left = (int64_t)std::ceil((-bb - root) / (2 * a) + x - 0.5);
            right = (int64_t)std::floor((-bb + root) / (2 * a) + x - 0.5);
            // Where the shape is too thin to hold a pixel centre, one pixel is kept so that the
            // outline doesn't break, but not until an earlier row has set prevl.
            if (right < left && prevl != NONE) right = left;
        }
        // The previous row's ends that stick out beyond this row close the outline.
        for (int64_t c = prevl; c <= std::min(left - 1, prevr); c++) PUTPIXEL(fr, (int32_t)c, (int32_t)(py - 1), col);
        for (int64_t c = std::max(right + 1, prevl); c <= prevr; c++) PUTPIXEL(fr, (int32_t)c, (int32_t)(py - 1), col);
        int64_t c = left;
        // The left outline runs until it meets the row above: with 4..6 above and 2..8 here, 2 and
        // 3 are outline, 4..6 fill, 7 and 8 outline. In the top row prevl is NONE, so all of it is
        // outline.
        for (; c <= right; c++) {
            PUTPIXEL(fr, (int32_t)c, (int32_t)py, col);
            if (c >= prevl - 1) {
                c++;
                break;
            }
        }
        for (const int64_t iend = std::min(right - 1, prevr); c <= iend; c++)
            if (fillcol != -1) PUTPIXEL(fr, (int32_t)c, (int32_t)py, fillcol);
        for (; c <= right; c++) PUTPIXEL(fr, (int32_t)c, (int32_t)py, col);
        prevl = left;
        prevr = right;
        // Leaves an empty span, so that if the next row misses the ellipse, the whole of this row
        // is drawn over as the closing edge.
        if (disc >= 0) right = left - 1;
    }
}

// ---- Whole-area operations -----------------------------------------------------------------------

void PAINTAT(Frame* dest, int32_t x, int32_t y, int32_t c) {
    if (!dest->image) {
        gfx_report(errError, "PAINTAT:  NULL Frame.image");
        return;
    }
    const CLIPSTATE& clip = GET_CLIPRECT(dest);
    if (!inside_clip(clip, x, y)) return;
    uint8_t* img = dest->image;
    const intptr_t pitch = dest->pitch;
    auto px = [&](int32_t px_x, int32_t px_y) -> uint8_t& { return img[px_y * pitch + px_x]; };
    const uint8_t newc = (uint8_t)c;
    const uint8_t old = px(x, y);
    // Without this, painted pixels would still equal old and be queued again without end.
    if (old == newc) return;
    // A queue on the heap instead of recursion: a maze of a whole page stays in bounds.
    struct Pt {
        int32_t x, y;
    };
    std::vector<Pt> queue{{x, y}};
    for (size_t head = 0; head < queue.size(); head++) {
        const Pt p = queue[head];
        // A pixel can be queued from several neighbours; later entries find it painted and are
        // skipped.
        if (px(p.x, p.y) != old) continue;
        px(p.x, p.y) = newc;
        int32_t l = p.x, r = p.x;
        while (l > clip.l && px(l - 1, p.y) == old) px(--l, p.y) = newc;
        while (r < clip.r && px(r + 1, p.y) == old) px(++r, p.y) = newc;
        // Only straight neighbours are queued, so a diagonal line of another colour stops the
        // fill.
        for (int32_t cx = l; cx <= r; cx++) {
            if (p.y > clip.t && px(cx, p.y - 1) == old) queue.push_back({cx, p.y - 1});
            if (p.y < clip.b && px(cx, p.y + 1) == old) queue.push_back({cx, p.y + 1});
        }
    }
}

void REPLACECOLOR(Frame* fr, int32_t c_old, int32_t c_new, bool swapcols) {
    const uint8_t o = (uint8_t)c_old, n = (uint8_t)c_new;
    each_clipped_pixel(fr, "REPLACECOLOR", [&](uint8_t& p) {
        // The else keeps a swapped pixel from being turned back at once.
        if (p == o)
            p = n;
        else if (swapcols && p == n)
            p = o;
    });
}

void SWAPCOLORS(Frame* fr, int32_t col1, int32_t col2) { REPLACECOLOR(fr, col1, col2, true); }

void REMAP_TO_PALETTE(Frame* fr, const Palette16* pal) {
    // col has an entry for every 8-bit value, so no range test is needed; pixels from numcolors on
    // become 0.
    each_clipped_pixel(fr, "REMAP_TO_PALETTE", [&](uint8_t& p) { p = pal->col[p]; });
}

void REMAP_TO_PALETTE(Frame* fr, const std::vector<int32_t>& palmapping) {
    Palette16* pal = PALETTE16_NEW_FROM_INDICES(palmapping);
    if (!pal) return;
    REMAP_TO_PALETTE(fr, pal);
    PALETTE16_UNLOAD(&pal);
}

int32_t COUNTCOLOR(Frame* fr, int32_t col) {
    int32_t n = 0;
    // Only pixels inside the clip count; without an image the result is 0.
    each_clipped_pixel(fr, "COUNTCOLOR", [&](uint8_t& p) { n += p == (uint8_t)col; });
    return n;
}
