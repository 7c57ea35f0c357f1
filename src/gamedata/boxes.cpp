/*
 * Draws boxes as a background followed by an edge, onto a video page or straight onto a Frame. The
 * style and centring calls funnel down to EDGEBOX, which resolves relative sizes and positions,
 * looks up the border and then calls DRAW_BOX_BACK and DRAW_BOX_BORDER in that order, so the edge
 * lies over the fill. A sprite border is put together from numbered pieces by PieceDrawer, which
 * narrows the destination's clip for a piece and puts the saved clip back when it is destroyed.
 * Box coordinates are widened to 64 bits for the border, so adding offsets to extreme positions
 * cannot overflow.
 */
#include "gamedata/boxes.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "gamedata/defaultpals.h"
#include "gamedata/general.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"

namespace {

// Stands for an open side in a piece's clip. The clip is narrowed from the saved one, so a huge
// right or bottom leaves the saved limit in force.
constexpr int32_t kNoLimit = 999999;

// Gives null for a page number outside VPAGES, and callers test for it before touching the frame.
Frame* page_frame(int32_t page) {
    if (page < 0 || page >= (int32_t)VPAGES.size()) return nullptr;
    return VPAGES[page];
}

struct Clip {
    int64_t l, t, r, b;
};

// Draws the border pieces of one sprite set, each through the saved clip
// state narrowed to the piece's own clip.
class PieceDrawer {
  public:
    // The clip is copied here, before any piece narrows it. dest must not be null, and the border
    // is held by reference, so it has to stay loaded for as long as the drawer lives.
    PieceDrawer(Frame* dest, const GRAPHICPAIR& border)
        : dest_(dest), border_(border), saved_(GET_CLIPRECT(dest)) {}
    ~PieceDrawer() { GET_CLIPRECT(dest_) = saved_; }
    // A copy would write the saved clip back a second time, at whatever moment it was destroyed.
    PieceDrawer(const PieceDrawer&) = delete;
    PieceDrawer& operator=(const PieceDrawer&) = delete;

    void draw(int32_t frame, int64_t x, int64_t y, Clip clip) {
        // A damaged set may have fewer pieces than the 16 a border has.
        if (frame >= border_.SPRITE->arraylen) return;
        Frame& piece = border_.SPRITE[frame];
        // Starting again from the saved clip keeps the limits of one piece from adding to those of
        // the next. Without this, the top pieces' lower limit would still apply to the bottom
        // pieces.
        GET_CLIPRECT(dest_) = saved_;
        SHRINKCLIP(clamp_to_int32(clip.l), clamp_to_int32(clip.t), clamp_to_int32(clip.r),
                   clamp_to_int32(clip.b), dest_);
        // A piece wholly outside the clip would draw nothing: leaving it out
        // keeps the positions of a box beyond the 32-bit range from the draw.
        const CLIPSTATE& now = GET_CLIPRECT(dest_);
        const int64_t left = x + piece.offset.X, top = y + piece.offset.Y;
        if (left > now.r || left + piece.w <= now.l || top > now.b || top + piece.h <= now.t)
            return;
        FRAME_DRAW(&piece, border_.PAL, clamp_to_int32(x), clamp_to_int32(y), 1, true, dest_);
    }

    // Of the positions from, from + 16, ... up to to, the first and last at
    // which a piece can reach the caller's clip across (else down): a box as
    // wide as the 32-bit range has millions of pieces off the page.
    std::pair<int64_t, int64_t> repeats_in_clip(int64_t from, int64_t to, bool across) const {
        // reach is the furthest a piece can extend from its draw position: its size plus the
        // distance of its offset, taken over the whole set. Widening the clip by it on both sides
        // may keep a few invisible positions but drops no visible one.
        int64_t reach = 0;
        for (int32_t k = 0; k < border_.SPRITE->arraylen; k++) {
            const Frame& piece = border_.SPRITE[k];
            const int64_t offset = across ? piece.offset.X : piece.offset.Y;
            reach = std::max(reach, (across ? piece.w : piece.h) + std::abs(offset));
        }
        const int64_t lo = (across ? saved_.l : saved_.t) - reach;
        const int64_t hi = (across ? saved_.r : saved_.b) + reach;
        // Skips forward in whole steps of 16, so the pattern stays aligned to the box and not to
        // the clip. With from -1000 and lo -30, the gap of 970 rounds up to 976 and the first
        // position is -24. When first ends up beyond the second value, the caller's loop does not
        // run.
        const int64_t first = from >= lo ? from : from + (lo - from + 15) / 16 * 16;
        return {first, std::min(to, hi)};
    }

  private:
    Frame* dest_;
    const GRAPHICPAIR& border_;
    const CLIPSTATE saved_;
};

}  // namespace

// ---- Boxes on pages ------------------------------------------------------------------

void EDGEBOX(int32_t x, int32_t y, int32_t w, int32_t h, int32_t col, int32_t bordercol,
             int32_t page, int32_t trans, int32_t border) {
    // Looked up before the page is checked, so a bad border number is logged even when there is no
    // page to draw on.
    const int32_t borderindex = LOOKUP_BOX_BORDER(border);
    Frame* fr = page_frame(page);
    if (!fr) return;
    w = RELATIVE_POS(w, fr->w, 0);
    h = RELATIVE_POS(h, fr->h, 0);
    x = RELATIVE_POS(x, fr->w, w);
    y = RELATIVE_POS(y, fr->h, h);
    DRAW_BOX_BACK(fr, {x, y}, {w, h}, col, trans, 50, false, 1);
    DRAW_BOX_BORDER(fr, {x, y}, {w, h}, bordercol, borderindex, trans);
}

void EDGEBOXSTYLE(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle, int32_t page,
                  bool fuzzy, bool suppress_borders) {
    if (boxstyle < 0 || boxstyle >= BOXSTYLE_COUNT) {
        showerror("edgeboxstyle: invalid boxstyle " + std::to_string(boxstyle));
        return;
    }
    const BOXSTYLE& style = BOXLOOK[boxstyle];
    // The style number itself goes in as the border, and EDGEBOX turns it into the style's sprite
    // set. BORDERLINE is negative, so that lookup passes it through unchanged.
    EDGEBOX(x, y, w, h, style.BGCOL, style.EDGECOL, page, fuzzy ? TRANSFUZZY : TRANSOPAQUE,
            suppress_borders ? (int32_t)BORDERLINE : boxstyle);
}

void EDGEBOXSTYLE(RECTTYPE rect, int32_t boxstyle, int32_t page, bool fuzzy,
                  bool suppress_borders) {
    EDGEBOXSTYLE(rect.X, rect.Y, rect.WIDE, rect.HIGH, boxstyle, page, fuzzy, suppress_borders);
}

void CENTER_EDGEBOXSTYLE(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle, int32_t page,
                         bool fuzzy, bool suppress_borders) {
    // The size has to be real pixels before it is halved, since half of a relative code would mean
    // nothing. Without a page the raw values go on, and EDGEBOX then draws nothing.
    if (Frame* fr = page_frame(page)) {
        w = RELATIVE_POS(w, fr->w, 0);
        h = RELATIVE_POS(h, fr->h, 0);
    }
    EDGEBOXSTYLE(wrap_sub(x, w / 2), wrap_sub(y, h / 2), w, h, boxstyle, page, fuzzy,
                 suppress_borders);
}

void CENTERBOX(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle_plus1, int32_t page) {
    // A boxstyle_plus1 of 0 becomes style -1, which EDGEBOXSTYLE reports as invalid.
    CENTER_EDGEBOXSTYLE(x, y, w, h, wrap_sub(boxstyle_plus1, 1), page, false, false);
}

void CENTERFUZ(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle_plus1, int32_t page) {
    CENTER_EDGEBOXSTYLE(x, y, w, h, wrap_sub(boxstyle_plus1, 1), page, true, false);
}

// The set number taken from a style is not checked against the sets that exist. DRAW_BOX_BORDER
// does that before loading.
int32_t LOOKUP_BOX_BORDER(int32_t border) {
    if (border < 0) return border;
    if (border < BOXSTYLE_COUNT) return wrap_sub(BOXLOOK[border].BORDER, 1);
    DEBUG("bad box border " + std::to_string(border));
    return 0;
}

// ---- The two halves -------------------------------------------------------------------

void DRAW_BOX_BACK(Frame* fr, XYPAIR pos, XYPAIR size, int32_t col, int32_t trans,
                   int32_t fuzzfactor, bool fuzz_stationary, int32_t fuzz_zoom) {
    if (!fr) return;
    switch (trans) {
        case TRANSOPAQUE:
            RECTANGLE(fr, pos.X, pos.Y, size.W, size.H, col);
            break;
        case TRANSFUZZY:
            FUZZYRECT(fr, pos.X, pos.Y, size.W, size.H, col, fuzzfactor, fuzz_stationary,
                      fuzz_zoom);
            break;
        case TRANSTRANS:
            // The opacity is a percentage: beyond 0..100 the blend would leave the colour range.
            TRANS_RECTANGLE(fr, {pos.X, pos.Y, size.W, size.H}, MASTER[std::clamp(col, 0, 255)],
                            std::clamp(fuzzfactor, 0, 100) / 100.0);
            break;
        default:  // hollow, or no mode at all
            break;
    }
}

void DRAW_BOX_BORDER(Frame* fr, XYPAIR pos, XYPAIR size, int32_t bordercol, int32_t borderindex,
                     int32_t trans) {
    if (!fr) return;
    // Tested ahead of the transparency mode, so a line edge is drawn on a hollow box too.
    if (borderindex == BORDERLINE) {
        DRAWBOX(fr, pos.X, pos.Y, size.W, size.H, bordercol, 1);
        return;
    }
    // Leaves here for BORDERNONE, lower values and set numbers above the last one, before even the
    // line beneath is drawn.
    if (borderindex < BORDERLINE || borderindex > GEN[genLastBoxBorder]) return;
    if (trans != TRANSHOLLOW) DRAWBOX(fr, pos.X, pos.Y, size.W, size.H, bordercol, 1);

    GRAPHICPAIR border;
    LOAD_SPRITE_AND_PAL(border, SPRTYPEBOXBORDER, borderindex, -1);
    if (!border.SPRITE) {
        // The palette may have loaded although the sprite did not, so the pair is still released.
        UNLOAD_SPRITE_AND_PAL(border);
        return;
    }
    {
        // The inner scope ends the drawer, and so restores the clip, before the border it refers
        // to is unloaded.
        PieceDrawer piece(fr, border);
        const int64_t x = pos.X, y = pos.Y, w = size.W, h = size.H;
        const int64_t right = x + w - 1, bottom = y + h - 1;
        // Repeated pieces along the top and bottom, then the sides.
        const auto [px0, px1] = piece.repeats_in_clip(x + 8, x + w - 24, true);
        // The last repeat starts no later than x + w - 24. For w 50 the repeats are at x + 8 and x
        // + 24, and the end piece drawn later at x + 26 covers the uneven remainder.
        for (int64_t px = px0; px <= px1; px += 16) {
            // The lower limit stops a top piece from hanging out beneath a flat box. With y 100
            // and h 4, a piece 16 high drawn from 92 would reach 107 but is cut after row 103.
            piece.draw(2, px, y - 8, {0, 0, kNoLimit, bottom});
            piece.draw(13, px, y + h - 8, {0, y, kNoLimit, kNoLimit});
        }
        const auto [py0, py1] = piece.repeats_in_clip(y + 8, y + h - 24, false);
        for (int64_t py = py0; py <= py1; py += 16) {
            piece.draw(7, x - 8, py, {0, 0, right, kNoLimit});
            piece.draw(8, x + w - 8, py, {x, 0, kNoLimit, kNoLimit});
        }
        // The ends of the top and bottom, or one piece cut to fit between the corners.
        if (w >= 27) {
            piece.draw(3, x + w - 24, y - 8, {0, 0, kNoLimit, bottom});
            piece.draw(1, x + 8, y - 8, {0, 0, kNoLimit, bottom});
            piece.draw(14, x + w - 24, y + h - 8, {0, y, kNoLimit, kNoLimit});
            piece.draw(12, x + 8, y + h - 8, {0, y, kNoLimit, kNoLimit});
        } else if (w >= 17) {
            // For widths 17 to 26 a single piece fills the gap between the corners. With w 20 the
            // clip runs from x + 8 to x + 11, four columns. Narrower boxes get corners alone along
            // the top and bottom.
            piece.draw(2, x + 8, y - 8, {x + 8, 0, x + w - 9, bottom});
            piece.draw(13, x + 8, y + h - 8, {x + 8, y, x + w - 9, kNoLimit});
        }
        // The same for the sides, by height.
        if (h >= 27) {
            piece.draw(9, x - 8, y + h - 24, {0, 0, right, kNoLimit});
            piece.draw(5, x - 8, y + 8, {0, 0, right, kNoLimit});
            piece.draw(10, x + w - 8, y + h - 24, {x, 0, kNoLimit, kNoLimit});
            piece.draw(6, x + w - 8, y + 8, {x, 0, kNoLimit, kNoLimit});
        } else if (h >= 17) {
            piece.draw(7, x - 8, y + 8, {0, y + 8, right, y + h - 9});
            piece.draw(8, x + w - 8, y + 8, {x, y + 8, kNoLimit, y + h - 9});
        }
        // Corners last, over everything.
        piece.draw(0, x - 8, y - 8, {0, 0, right, bottom});
        piece.draw(4, x + w - 8, y - 8, {x, 0, kNoLimit, bottom});
        piece.draw(11, x - 8, y + h - 8, {0, y, right, kNoLimit});
        piece.draw(15, x + w - 8, y + h - 8, {x, y, kNoLimit, kNoLimit});
    }
    UNLOAD_SPRITE_AND_PAL(border);
}
