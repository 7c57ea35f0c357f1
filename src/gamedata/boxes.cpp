#include "gamedata/boxes.h"

#include <algorithm>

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

constexpr int32_t kNoLimit = 999999;

Frame* page_frame(int32_t page) {
    if (page < 0 || page >= (int32_t)VPAGES.size()) return nullptr;
    return VPAGES[page];
}

struct Clip {
    int32_t l, t, r, b;
};

// Draws the border pieces of one sprite set, each through the saved clip
// state narrowed to the piece's own clip.
class PieceDrawer {
  public:
    PieceDrawer(Frame* dest, const GRAPHICPAIR& border)
        : dest_(dest), border_(border), saved_(GET_CLIPRECT(dest)) {}
    ~PieceDrawer() { GET_CLIPRECT(dest_) = saved_; }
    PieceDrawer(const PieceDrawer&) = delete;
    PieceDrawer& operator=(const PieceDrawer&) = delete;

    void draw(int32_t frame, int32_t x, int32_t y, Clip clip) {
        // A damaged set may have fewer pieces than the 16 a border has.
        if (frame >= border_.SPRITE->arraylen) return;
        GET_CLIPRECT(dest_) = saved_;
        SHRINKCLIP(clip.l, clip.t, clip.r, clip.b, dest_);
        FRAME_DRAW(&border_.SPRITE[frame], border_.PAL, x, y, 1, true, dest_);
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
    EDGEBOX(x, y, w, h, style.BGCOL, style.EDGECOL, page, fuzzy ? TRANSFUZZY : TRANSOPAQUE,
            suppress_borders ? (int32_t)BORDERLINE : boxstyle);
}

void EDGEBOXSTYLE(RECTTYPE rect, int32_t boxstyle, int32_t page, bool fuzzy,
                  bool suppress_borders) {
    EDGEBOXSTYLE(rect.X, rect.Y, rect.WIDE, rect.HIGH, boxstyle, page, fuzzy, suppress_borders);
}

void CENTER_EDGEBOXSTYLE(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle, int32_t page,
                         bool fuzzy, bool suppress_borders) {
    if (Frame* fr = page_frame(page)) {
        w = RELATIVE_POS(w, fr->w, 0);
        h = RELATIVE_POS(h, fr->h, 0);
    }
    EDGEBOXSTYLE(wrap_sub(x, w / 2), wrap_sub(y, h / 2), w, h, boxstyle, page, fuzzy,
                 suppress_borders);
}

void CENTERBOX(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle_plus1, int32_t page) {
    CENTER_EDGEBOXSTYLE(x, y, w, h, wrap_sub(boxstyle_plus1, 1), page, false, false);
}

void CENTERFUZ(int32_t x, int32_t y, int32_t w, int32_t h, int32_t boxstyle_plus1, int32_t page) {
    CENTER_EDGEBOXSTYLE(x, y, w, h, wrap_sub(boxstyle_plus1, 1), page, true, false);
}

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
            TRANS_RECTANGLE(fr, {pos.X, pos.Y, size.W, size.H}, MASTER[std::clamp(col, 0, 255)],
                            fuzzfactor / 100.0);
            break;
        default:  // hollow, or no mode at all
            break;
    }
}

void DRAW_BOX_BORDER(Frame* fr, XYPAIR pos, XYPAIR size, int32_t bordercol, int32_t borderindex,
                     int32_t trans) {
    if (!fr) return;
    const int32_t x = pos.X, y = pos.Y, w = size.W, h = size.H;
    if (borderindex == BORDERLINE) {
        DRAWBOX(fr, x, y, w, h, bordercol, 1);
        return;
    }
    if (borderindex < BORDERLINE || borderindex > GEN[genLastBoxBorder]) return;
    if (trans != TRANSHOLLOW) DRAWBOX(fr, x, y, w, h, bordercol, 1);

    GRAPHICPAIR border;
    LOAD_SPRITE_AND_PAL(border, SPRTYPEBOXBORDER, borderindex, -1);
    if (!border.SPRITE) {
        UNLOAD_SPRITE_AND_PAL(border);
        return;
    }
    {
        PieceDrawer piece(fr, border);
        const int32_t right = x + w - 1, bottom = y + h - 1;
        // Repeated pieces along the top and bottom, then the sides.
        for (int32_t px = x + 8; px <= x + w - 24; px += 16) {
            piece.draw(2, px, y - 8, {0, 0, kNoLimit, bottom});
            piece.draw(13, px, y + h - 8, {0, y, kNoLimit, kNoLimit});
        }
        for (int32_t py = y + 8; py <= y + h - 24; py += 16) {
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
