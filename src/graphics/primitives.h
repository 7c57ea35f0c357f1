// Drawing primitives: everything that puts pixels on a Frame without being a
// sprite or a glyph. All of them draw through the calling thread's clip
// rectangle (CLIPSTATE), which follows whichever
// Frame was drawn on last. Page forms look the page up in VPAGES and call
// the Frame form. On a Frame backed by a 32-bit Surface, colours are master
// palette indices converted through the shown palette where supported.
#pragma once

#include <cstdint>

#include "foundation/numbers.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"
#include "graphics/surface.h"

// The calling thread's clip rectangle (inclusive) and the Frame it applies to.
struct CLIPSTATE {
    Frame* frame;
    int32_t l, t, r, b;
};
// Drawing onto a Frame other than the current clip Frame switches to it and
// resets the rectangle to the whole Frame. Null keeps the current one.
CLIPSTATE& GET_CLIPRECT(Frame* fr = nullptr);

// What the primitives read from the layers above, installed at start-up.
// Null entries read as 0.
struct PrimitiveHooks {
    int32_t (*uicolor)(int32_t slot) = nullptr;  // UILOOK(slot), a master-palette index
    int32_t (*tickcount)() = nullptr;            // TICKCOUNT, ticks so far
};
extern PrimitiveHooks primitive_hooks;

// Background kinds of DRAW_BACKGROUND besides a plain colour.
constexpr int32_t BGCHEQUER = -2;
constexpr int32_t BGCHEQUERSCROLL = -1;
constexpr int32_t BGFIRST = -2;

// ---- Clip state ------------------------------------------------------------------
// fr null means the current clip Frame. SETCLIP does not reset the rectangle
// when it switches Frame; SHRINKCLIP does.
void SETCLIP(int32_t l = 0, int32_t t = 0, int32_t r = 999999, int32_t b = 999999,
             Frame* fr = nullptr);
void SHRINKCLIP(int32_t l, int32_t t, int32_t r, int32_t b, Frame* fr = nullptr);
// Resolves rect against dest, flips negative sizes and cuts it to the clip
// rectangle; x_start/y_start get the columns and rows cut on the left and top
// (left alone when nothing was cut). False when nothing is left to draw.
bool CLIP_RECTANGLE_DRAW(Frame* dest, RECTTYPE& rect, int32_t& x_start, int32_t& y_start);

// ---- Pixels ------------------------------------------------------------------------
// The Frame forms ignore the clip rectangle; a 32-bit Surface takes c as an RGBcolor value.
void PUTPIXEL(Frame* spr, int32_t x, int32_t y, int32_t c);
void PUTPIXEL(int32_t x, int32_t y, int32_t c, int page);
// -1 outside.
int32_t READPIXEL(Frame* spr, int32_t x, int32_t y);
int32_t READPIXEL(int32_t x, int32_t y, int page);

// ---- Rectangles and outlines ---------------------------------------------------------
void RECTANGLE(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c);
void RECTANGLE(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, int page);
void DRAWBOX(Frame* dest, int32_t x, int32_t y, int32_t w, int32_t h, int32_t col,
             int32_t thickness = 1);
void DRAWBOX(int32_t x, int32_t y, int32_t w, int32_t h, int32_t col, int32_t thickness, int page);
void DRAWCUBE(Frame* dest, RECTTYPE rect, XYPAIR off, int32_t col, int32_t thickness = 1);
// color -1 is UI colour 13; the pattern moves one pixel per tick.
void DRAWANTS(Frame* dest, int32_t x, int32_t y, int32_t wide, int32_t high, int32_t color = -1);
// alpha 0.0 .. 1.0 of col over what is there.
void TRANS_RECTANGLE(Frame* dest, RECTTYPE rect, RGBcolor col, double alpha);
// c on fuzzfactor percent of the pixels, in zoom x zoom blocks; stationary
// ties the stipple to the destination instead of to the rectangle.
void FUZZYRECT(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c,
               int32_t fuzzfactor = 50, bool stationary = false, int32_t zoom = 1);
void FUZZYRECT(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, int page,
               int32_t fuzzfactor = 50, bool stationary = false, int32_t zoom = 1);
// Stipples everything outside rect.
void ANTIFUZZYRECT(Frame* fr, RECTTYPE rect, int32_t col, int32_t fuzzfactor, int32_t zoom = 1);
// bgcolor a colour or a BGTYPE; chequer_scroll is brought into 0 .. 23 in place.
void DRAW_BACKGROUND(Frame* dest, int32_t bgcolor, int32_t& chequer_scroll, int32_t x = 0,
                     int32_t y = 0, int32_t wide = 0, int32_t high = 0);

// ---- Lines and curves -------------------------------------------------------------------
// Both endpoints are drawn. dash_cycle 0 draws a solid line; otherwise
// dash_len pixels of each dash_cycle are set, counting only pixels inside the clip.
void DRAWLINE(Frame* dest, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t c,
              int32_t dash_cycle = 0, int32_t dash_len = 0);
void DRAWLINE(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t c, int page,
              int32_t dash_cycle = 0, int32_t dash_len = 0);
// semiminor 0 makes a circle; angle in radians turns the major axis; fillcol -1 leaves the inside.
void ELLIPSE(Frame* fr, double x, double y, double radius, int32_t col, int32_t fillcol = -1,
             double semiminor = 0.0, double angle = 0.0);

// ---- Whole-area operations (8-bit Frames, within the clip rectangle) --------------------
void PAINTAT(Frame* dest, int32_t x, int32_t y, int32_t c);
void REPLACECOLOR(Frame* fr, int32_t c_old, int32_t c_new, bool swapcols = false);
void SWAPCOLORS(Frame* fr, int32_t col1, int32_t col2);
void REMAP_TO_PALETTE(Frame* fr, const Palette16* pal);
void REMAP_TO_PALETTE(Frame* fr, const std::vector<int32_t>& palmapping);
int32_t COUNTCOLOR(Frame* fr, int32_t col);
