// The engine's boxes: a background in one of four modes and an edge that is
// a one-pixel line or a border made of the 16 pieces of a box-border sprite
// set, drawn in a box style (gamedata/uicolors.h) or in explicit colours.
// Main thread only: the border pieces are drawn through the calling thread's
// clip rectangle, which is put back afterwards.
#pragma once

#include <cstdint>

#include "foundation/numbers.h"

struct Frame;

// Background modes.
enum RECTTRANSTYPES : int32_t {
    TRANSUNDEF = -1,
    TRANSOPAQUE = 0,  // filled
    TRANSFUZZY = 1,   // stippled, see-through
    TRANSHOLLOW = 2,  // no background
    TRANSTRANS = 3,   // blended
    TRANSLAST = 3,
};

// Edge kinds, below the border sprite set numbers 0 and up (sprite type
// SPRTYPEBOXBORDER; 0..genLastBoxBorder exist).
enum RECTBORDERTYPES : int32_t {
    BORDERUNDEF = -3,
    BORDERNONE = -2,  // no edge
    BORDERLINE = -1,  // a one-pixel line in the edge colour
};

// Draws on video page `page`. x, y, w and h may be relative-position codes:
// w and h are resolved against the page's size, then x and y against the
// page and the resolved size. border is an edge kind, or a box style 0..14
// whose border sprite (or line) is used (LOOKUP_BOX_BORDER).
void EDGEBOX(int32_t x, int32_t y, int32_t w, int32_t h, int32_t col, int32_t bordercol,
             int32_t page, int32_t trans = TRANSOPAQUE, int32_t border = BORDERLINE);
// In box style boxstyle (0..14; another is shown as an error and nothing is
// drawn): stippled with fuzzy, else opaque; suppress_borders draws a line in
// the style's edge colour instead of its border sprite.
void EDGEBOXSTYLE(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle, int32_t page,
                  bool fuzzy = false, bool suppress_borders = false);
void EDGEBOXSTYLE(RECTTYPE rect, int32_t boxstyle, int32_t page, bool fuzzy = false,
                  bool suppress_borders = false);
// EDGEBOXSTYLE centred on (x, y): at (x - w / 2, y - h / 2), halves rounded
// toward zero, after w and h are resolved.
void CENTER_EDGEBOXSTYLE(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle, int32_t page,
                         bool fuzzy = false, bool suppress_borders = false);
// The box style is passed plus one. CENTERFUZ is stippled.
void CENTERBOX(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle_plus1, int32_t page);
void CENTERFUZ(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle_plus1, int32_t page);

// A border sprite set or an edge kind: negative values stay; 0..14 is a box
// style, giving its BORDER - 1 (BORDERLINE for a style without a sprite);
// above 14 is logged ("bad box border ") and gives set 0.
int32_t LOOKUP_BOX_BORDER(int32_t border);

// The two halves of a box, onto any Frame. fuzzfactor is the percentage of
// stippled pixels, or the opacity of a blended background.
void DRAW_BOX_BACK(Frame* fr, XYPAIR pos, XYPAIR size, int32_t col, int32_t trans,
                   int32_t fuzzfactor = 50, bool fuzz_stationary = false, int32_t fuzz_zoom = 1);
// borderindex is already looked up. Unless the box is hollow a sprite border
// has the one-pixel line beneath it, which shows where the pieces are
// transparent or the set cannot be loaded. Each piece lies half outside the
// box, clipped so that it never crosses to the far side of the box.
void DRAW_BOX_BORDER(Frame* fr, XYPAIR pos, XYPAIR size, int32_t bordercol, int32_t borderindex,
                     int32_t trans = TRANSOPAQUE);
