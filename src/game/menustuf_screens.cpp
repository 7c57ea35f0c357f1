#include "game/menustuf_screens.h"

#include <cctype>
#include <cmath>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/menustuf_screens_internal.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "graphics/allmodex.h"
#include "slices/slices_reload.h"
#include "ui/plankmenu.h"

MenuScreenHooks menuscreen_hooks;

namespace {

// party_hooks' form of RENAMEHERO: a joining hero must take a name.
void rename_joining_hero(int32_t slot, bool escapable) { RENAMEHERO(slot, escapable); }

// The least collection loader, until the menus install theirs: the game's
// "slicetree_<kind>_<number>.reld", else a warning and the slice unchanged
// (no built-in collections exist yet).
void load_game_slice_collection(Slice* sl, int32_t kind, int32_t number) {
    const std::string file =
        WORKINGDIR + "/slicetree_" + std::to_string(kind) + "_" + std::to_string(number) + ".reld";
    if (ISFILE(file)) {
        SliceLoadFromFile(sl, file);
        return;
    }
    DEBUG("WARNING: no default slice collection for collection kind " + std::to_string(kind));
}

}  // namespace

void install_menu_screen_hooks() {
    party_hooks.renamehero = rename_joining_hero;
    if (!plankmenu_hooks.load_slice_collection) plankmenu_hooks.load_slice_collection = load_game_slice_collection;
}

void EXPANDTEXTVIRTUALKEYBOARD(const std::string& code, std::string& insert, void* arg0, void*, void*) {
    if (!arg0) return;
    std::string upper = code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "PROMPT") insert = static_cast<VIRTUALKEYBOARDSCREENSTATE*>(arg0)->PROMPT;
}

namespace menuscreens {

void accept_sound() { MENUSOUND(GEN[genAcceptSound]); }
void cancel_sound() { MENUSOUND(GEN[genCancelSound]); }
void cursor_sound() { MENUSOUND(GEN[genCursorSound]); }

bool mouse_menus() { return GET_GEN_BOOL("/mouse/mouse_menus"); }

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

bool slot_holds_hero(int32_t slot) { return slot >= 0 && slot < PARTY_SLOTS && GAM.HERO[slot].ID >= 0; }

}  // namespace menuscreens
