// Whole-screen fades, the master palette remembered around screens that must
// be readable whatever a script did to the palette, and the stack of graphics
// and input settings every modal screen pushes when it opens and pops when
// it closes. Main thread only; a fade holds it for its whole length.
#pragma once

#include <cstdint>
#include <vector>

#include "gamedata/masterpal.h"

// ---- Fades ----------------------------------------------------------------------------
// true when the screen was last faded in, false when last faded out.
extern bool FADESTATE;
// Fades the shown palette to MASTER.
void FADEIN();
// Fades it to MASTER's colour palidx (0..255), or to one colour.
void FADEOUT(int32_t palidx);
void FADEOUT(int32_t red, int32_t green, int32_t blue);

// ---- The remembered palette ---------------------------------------------------------
extern bool MASTER_REMEMBERED;
extern MasterPal REMEMBER_MASTER;
// When no palette is remembered: remembers MASTER, reloads the game's current
// master palette into it while a game is played, and shows it. Otherwise
// nothing happens.
void ENSURE_NORMAL_PALETTE();
// Puts the remembered palette back into MASTER (whether or not one was
// remembered) and shows it, or black when the screen was faded out.
void RESTORE_PREVIOUS_PALETTE();

// ---- Modal screens ---------------------------------------------------------------------
struct SAVEDGFXIOSTATE {
    int32_t PREV_MOUSE_VIS = 0;            // 0 hidden, -1 shown, -2 the backend's default
    bool RESOLUTION_WAS_UNLOCKED = false;  // the window could be resized
    bool USE_SPEED_CONTROL = true;
};
// One entry per open modal screen; empty when none is open.
extern std::vector<SAVEDGFXIOSTATE> GFXIO_STATE_STACK;
// When a modal screen opens: the game's own palette shown, the mouse cursor
// shown and taken by menus, the window resizable down to the game's
// resolution, and ticks paced.
void PUSH_AND_RESET_GFXIO_STATE();
// When it closes: the settings of the matching push come back. The palette
// remembered by the outermost push comes back only when the last screen
// closes, so an outer screen stays readable after an inner one closes. An
// unmatched call is reported ("POP_GFXIO_STATE: Unmatched call!") and
// changes nothing.
void POP_GFXIO_STATE();

// What the palette memory needs of the play state (the game floor's GAM),
// installed by the main loop. Null members: no game is being played.
struct PlayStateHooks {
    // GAM.INGAME: a play-through is running.
    bool (*ingame)() = nullptr;
    // GAM.CURRENT_MASTER_PALETTE: the master palette the game shows.
    int32_t (*current_master_palette)() = nullptr;
};
extern PlayStateHooks playstate_hooks;
