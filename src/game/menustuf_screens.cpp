/*
 * Gives the modal menu screens their shared sounds, mouse position and hero lookups. Mouse code
 * takes compat_mouse, which subtracts compat_offset from the screen position, and tests the result
 * with in_rect. The lookups check their index first, so an index out of range gives null or false.
 */
#include "game/menustuf_screens.h"

#include <cmath>

#include "backends/input.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "game/menustuf_screens_internal.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "graphics/allmodex.h"

MenuScreenHooks menuscreen_hooks;

namespace menuscreens {

void accept_sound() {
    MENUSOUND(GEN[genAcceptSound]);
}
void cancel_sound() {
    MENUSOUND(GEN[genCancelSound]);
}
void cursor_sound() {
    MENUSOUND(GEN[genCursorSound]);
}

bool mouse_menus() {
    return GET_GEN_BOOL("/mouse/mouse_menus");
}

// A page 325 wide gives 2.5, rounded to 2, and one 327 wide gives 3.5, rounded to 4. Drawing and
// mouse would disagree by a pixel with another rounding.
XYPAIR compat_offset() {
    const Frame* vis = VPAGES[VPAGE];
    if (!vis) return {0, 0};
    // As COMPATPAGE places its view: halves round to even.
    return {static_cast<int32_t>(std::nearbyint((vis->w - 320) / 2.0)),
            static_cast<int32_t>(std::nearbyint((vis->h - 200) / 2.0))};
}

XYPAIR compat_mouse() {
    const MOUSEINFO& m = READMOUSE();
    const XYPAIR off = compat_offset();
    return {m.x - off.X, m.y - off.Y};
}

bool in_rect(XYPAIR p, int32_t x, int32_t y, int32_t w, int32_t h) {
    return p.X >= x && p.X < x + w && p.Y >= y && p.Y < y + h;
}

Slice* hero_walkabout(int32_t n) {
    if (n < 0 || n >= static_cast<int32_t>(HEROW.size()) || !HEROW[n].SL) return nullptr;
    return HEROW[n].SL;
}

bool slot_holds_hero(int32_t slot) {
    return slot >= 0 && slot < PARTY_SLOTS && GAM.HERO[slot].ID >= 0;
}

}  // namespace menuscreens
