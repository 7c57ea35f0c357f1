// The camera: MAPX and MAPY by the camera mode, kept inside the map; the backdrop.
#include <cstdlib>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/tilemaps.h"
#include "graphics/allmodex.h"
#include "graphics/spritetype.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"

namespace {

enum CAMERAMODE : int32_t {
    CAMERA_STILL = -1,
    CAMERA_HERO = 0,
    CAMERA_NPC = 1,
    CAMERA_PAN = 2,
    CAMERA_FOCUS = 3,
    CAMERA_SLICE = 4,
};

// The virtual controls, read with KEYVAL.
constexpr int32_t CC_UP = -2, CC_RIGHT = -3, CC_DOWN = -4, CC_LEFT = -5, CC_CANCEL = -7;

int32_t& camera_mode() {
    return GEN[genCameraMode];
}
int32_t& camera_arg(int32_t n) {
    return GEN[genCameraArg1 + n - 1];
}

XYPAIR draw_page_size() {
    const Frame* page = DPAGE >= 0 && DPAGE < static_cast<int32_t>(VPAGES.size()) ? VPAGES[DPAGE] : nullptr;
    return page ? XYPAIR{page->w, page->h} : XYPAIR{320, 200};
}

void debug_free_camera() {
    const int32_t step = KEYVAL(scShift) > 0 ? 50 : 15;
    if (KEYVAL(CC_UP) > 0) AHEADXY(MAPX, MAPY, 0, step);
    if (KEYVAL(CC_DOWN) > 0) AHEADXY(MAPX, MAPY, 2, step);
    if (KEYVAL(CC_LEFT) > 0) AHEADXY(MAPX, MAPY, 3, step);
    if (KEYVAL(CC_RIGHT) > 0) AHEADXY(MAPX, MAPY, 1, step);
    if (KEYVAL(CC_CANCEL) > 0) {
        GAM.SHOWTEXT = "Normal camera restored";
        GAM.SHOWTEXT_TICKS = 45;
        GAM.DEBUG_CAMERA_PAN = NO;
    }
}

// Moves v by speed toward target; an arrival zeroes the speed. The step
// is never longer than the way to the target, so it stays in range.
void focus_axis(int32_t& v, int32_t target, int32_t& speed) {
    const int64_t d = int64_t{target} - v;
    if (std::llabs(d) > speed) {
        v = static_cast<int32_t>(v + (d < 0 ? -int64_t{speed} : int64_t{speed}));
    } else {
        speed = 0;
        v = target;
    }
}


}  // namespace

void SETMAPXY() {
    if (GAM.DEBUG_CAMERA_PAN != NO) {
        debug_free_camera();
    } else {
        switch (camera_mode()) {
            case CAMERA_HERO:
                // The argument comes from games and save games: a rank outside
                // the caterpillar loses the target like a vanished NPC.
                if (camera_arg(1) < 0 || camera_arg(1) > 3) {
                    camera_mode() = CAMERA_STILL;
                } else {
                    CENTER_CAMERA_ON_WALKABOUT(HEROW[camera_arg(1)].SL);
                }
                break;
            case CAMERA_NPC:
                if (camera_arg(1) < 0 || camera_arg(1) >= MAX_NPC_INSTANCES || NPC[camera_arg(1)].ID < 1) {
                    camera_mode() = CAMERA_STILL;
                } else {
                    CENTER_CAMERA_ON_WALKABOUT(NPC[camera_arg(1)].SL);
                }
                break;
            case CAMERA_SLICE:
                if (VALID_PLOTSLICE(camera_arg(1))) {
                    CENTER_CAMERA_ON_SLICE(PLOTSLICES[camera_arg(1)]);
                } else {
                    camera_mode() = CAMERA_STILL;
                }
                break;
            case CAMERA_PAN:
                if (camera_arg(2) > 0) {
                    AHEADXY(MAPX, MAPY, camera_arg(1), camera_arg(3));
                    camera_arg(2)--;
                }
                if (camera_arg(2) <= 0) camera_mode() = CAMERA_STILL;
                break;
            case CAMERA_FOCUS:
                focus_axis(MAPX, camera_arg(1), camera_arg(3));
                focus_axis(MAPY, camera_arg(2), camera_arg(4));
                LIMITCAMERA(MAPX, MAPY);
                if (camera_arg(3) == 0 && camera_arg(4) == 0) camera_mode() = CAMERA_STILL;
                break;
            default:
                break;
        }
    }
    LIMITCAMERA(MAPX, MAPY);
}

void LIMITCAMERA(int32_t& x, int32_t& y) {
    const XYPAIR view = SLICETABLE.ROOT ? SLICETABLE.ROOT->Size() : draw_page_size();
    const XYPAIR map{MAPSIZETILES.X * 20, MAPSIZETILES.Y * 20};
    switch (gmap_word(gmapEdgeMode)) {
        case MAPEDGECROP: {
            // Nothing loaded yet: no edge to keep to.
            if (map.X <= 0 || map.Y <= 0) return;
            const int32_t oldx = x, oldy = y;
            const int32_t padleft = -(LARGE(0, view.X - map.X) / 2);
            const int32_t padtop = -(LARGE(0, view.Y - map.Y) / 2);
            x = LARGE(SMALL(x, map.X - view.X), 0) + padleft;
            y = LARGE(SMALL(y, map.Y - view.Y), 0) + padtop;
            if ((x != oldx || y != oldy) && camera_mode() == CAMERA_PAN) camera_mode() = CAMERA_STILL;
            break;
        }
        case MAPEDGEWRAP: {
            // The centre is wrapped in 64 bits: the camera may come from a
            // save or a script anywhere in the 32-bit range.
            const auto centred = [](int32_t& v, int32_t half, int32_t len) {
                if (len > 0) v = wrap_into(int64_t{v} + half, len) - half;
            };
            centred(x, view.X / 2, map.X);
            centred(y, view.Y / 2, map.Y);
            break;
        }
        default:
            break;
    }
}

void CENTER_CAMERA_ON_SLICE(Slice* sl) {
    if (!sl) {
        debugc(errShowBug, "CENTER_CAMERA_ON_SLICE: NULL slice");
        return;
    }
    RefreshSliceScreenPos(sl);
    const XYPAIR page = draw_page_size();
    const XYPAIR root = SLICETABLE.MAPROOT ? SLICETABLE.MAPROOT->ScreenPos() : XYPAIR{};
    // The slice tree's screen positions wrap, so the slice's map position is
    // their wrapped difference; the camera then stops at the range's ends
    // rather than wrap to the other, so that it settles on a walker there.
    const auto centre = [](int32_t screen, int32_t root_at, int32_t size, int32_t page_size) {
        return round_to_int32_saturating(wrap_sub(screen, root_at) + size / 2.0 - page_size / 2);
    };
    MAPX = centre(sl->ScreenX, root.X, sl->Width, page.X);
    MAPY = centre(sl->ScreenY, root.Y, sl->Height, page.Y);
}

void CENTER_CAMERA_ON_WALKABOUT(Slice* walkabout_cont) {
    if (!walkabout_cont) {
        DEBUG("NULL walkabout slice in center_camera_on_walkabout");
        return;
    }
    const int32_t focus = GEN[genWalkaboutCameraFocus];
    if (focus == 0) {
        CENTER_CAMERA_ON_SLICE(walkabout_cont);
        return;
    }
    Slice* sprite = LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, walkabout_cont, -1);
    CENTER_CAMERA_ON_SLICE(sprite);
    if (focus == 2 && sprite) MAPY = clamp_to_int32(int64_t{MAPY} - sprite->Y);
}

void UPDATE_BACKDROP_SLICE() {
    Slice* backdrop = SLICETABLE.BACKDROP;
    if (!backdrop) return;
    // The words hold the backdrop + 1, as a save or a script left them:
    // any value, so the one less stops at the range's end.
    int32_t number, trans;
    if (GEN[genTextBoxBackdrop] != 0) {
        number = clamp_to_int32(int64_t{GEN[genTextBoxBackdrop]} - 1);
        trans = TXT.BOX.BACKDROP_TRANS != NO ? YES : NO;
    } else if (GEN[genScriptBackdrop] != 0) {
        number = clamp_to_int32(int64_t{GEN[genScriptBackdrop]} - 1);
        trans = NO;
    } else {
        backdrop->Visible = NO;
        return;
    }
    backdrop->Visible = YES;
    ChangeSpriteSlice(backdrop, SPRTYPEBACKDROP, number, -2, -1, -2, -2, trans);
}
