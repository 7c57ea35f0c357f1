/*
 * Fades the screen to and from MASTER, and keeps a single copy of that palette while modal screens
 * replace it. FADESTATE holds the direction of the last fade, and RESTORE_PREVIOUS_PALETTE uses it
 * to choose between MASTER and black. Each push needs one pop, because the depth of the stack
 * tells a pop whether it closes the outermost screen.
 */
#include "gamedata/fades.h"

#include <algorithm>
#include <cstring>

#include "backends/input.h"
#include "foundation/errors.h"
#include "gamedata/general.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"

bool FADESTATE = true;
bool MASTER_REMEMBERED = false;
MasterPal REMEMBER_MASTER{};
std::vector<SAVEDGFXIOSTATE> GFXIO_STATE_STACK;
PlayStateHooks playstate_hooks;

namespace {

bool game_being_played() {
    return playstate_hooks.ingame && playstate_hooks.ingame();
}

}  // namespace

// ---- Fades ----------------------------------------------------------------------------

void FADEIN() {
    FADESTATE = true;
    FADETOPAL(MASTER);
}

void FADEOUT(int32_t palidx) {
    // An index out of range takes the nearest entry: 300 gives colour 255.
    const RGBcolor c = MASTER[std::clamp(palidx, 0, 255)];
    FADEOUT(c.r, c.g, c.b);
}

void FADEOUT(int32_t red, int32_t green, int32_t blue) {
    FADESTATE = false;
    FADETO(red, green, blue);
}

// ---- The remembered palette ---------------------------------------------------------

void ENSURE_NORMAL_PALETTE() {
    // A nested screen must not overwrite the copy with the palette its outer screen already
    // replaced.
    if (MASTER_REMEMBERED) return;
    MASTER_REMEMBERED = true;
    // Has to precede LOADPALETTE, which overwrites MASTER.
    std::memcpy(REMEMBER_MASTER, MASTER, sizeof(MasterPal));
    if (game_being_played() && playstate_hooks.current_master_palette)
        LOADPALETTE(MASTER, playstate_hooks.current_master_palette());
    SETPAL(MASTER);
}

void RESTORE_PREVIOUS_PALETTE() {
    MASTER_REMEMBERED = false;
    std::memcpy(MASTER, REMEMBER_MASTER, sizeof(MasterPal));
    if (FADESTATE) {
        SETPAL(MASTER);
    } else {
        static const MasterPal black{};
        SETPAL(black);
    }
}

// ---- Modal screens ---------------------------------------------------------------------

void PUSH_AND_RESET_GFXIO_STATE() {
    GFXIO_STATE_STACK.emplace_back();
    ENSURE_NORMAL_PALETTE();
    SAVEDGFXIOSTATE& saved = GFXIO_STATE_STACK.back();
    saved.PREV_MOUSE_VIS = GETCURSORVISIBILITY();
    SHOWMOUSECURSOR();
    // A count, not a flag, so closing an inner screen leaves the outer one's request standing.
    FORCE_USE_MOUSE++;
    SETKEYS(false);
    // Read before the unlock below, which would change the answer.
    saved.RESOLUTION_WAS_UNLOCKED = RESOLUTION_UNLOCKED();
    UNLOCK_RESOLUTION(GEN[genResolutionX], GEN[genResolutionY]);
    saved.USE_SPEED_CONTROL = USE_SPEED_CONTROL;
    USE_SPEED_CONTROL = true;
}

void POP_GFXIO_STATE() {
    if (GFXIO_STATE_STACK.empty()) {
        _throw_error(errShowBug, nullptr, 0, "POP_GFXIO_STATE: Unmatched call!");
        return;
    }
    const SAVEDGFXIOSTATE saved = GFXIO_STATE_STACK.back();
    // Inner screens close onto an outer one that still needs the game's
    // palette; only the last to close brings back what the first remembered.
    if (GFXIO_STATE_STACK.size() == 1) RESTORE_PREVIOUS_PALETTE();
    SETCURSORVISIBILITY(saved.PREV_MOUSE_VIS);
    FORCE_USE_MOUSE--;
    SETKEYS(false);
    if (!saved.RESOLUTION_WAS_UNLOCKED) {
        if (game_being_played()) SET_RESOLUTION(GEN[genResolutionX], GEN[genResolutionY]);
        LOCK_RESOLUTION();
    }
    USE_SPEED_CONTROL = saved.USE_SPEED_CONTROL;
    // Removed last, since the size test above counts this entry.
    GFXIO_STATE_STACK.pop_back();
}
