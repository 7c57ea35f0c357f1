// Text boxes: opening a box of the game's dialogue (LOADSAY), closing it and
// running its after-close actions (ADVANCE_TEXT_BOX), and its slices, the
// line-by-line reveal, the two-way choice and the player's advance. The open
// box lives in TXT (game/game_udts.h); boxes are not modal. Main thread only.
#pragma once

#include <cstdint>

#include "gamedata/udts.h"
#include "ui/thingbrowser.h"  // SL_TEXTBOX_BOX: the browser finds its box samples by it

struct TEXTBOXSTATE;

// Opens box box_id (after its "instead" chain): translated, codes expanded,
// tags set, music and sound changed, slices built. A box that is reached a
// second time by "instead" within one call is shown.
void LOADSAY(int32_t box_id);
// Closes the open box and runs its after-close actions, then opens the next
// box of the chain or ends it.
void ADVANCE_TEXT_BOX();
// Removes the open box without any of its actions: TXT becomes fresh.
void CLEANUP_TEXT_BOX();
void CHOICEBOX_CONTROLS();
bool USER_TEXTBOX_ADVANCE();

void TRANSLATE_TEXTBOX(TEXTBOX& box, int32_t id);
void END_TEXT_BOX_CHAIN();
void ADD_REM_SWAP_LOCK_HERO(const TEXTBOX& box);
void DELETE_SAVE_LOAD_GAME(const TEXTBOX& box);
// Preference bit 34: the script command "showtextbox" opens its box at once.
bool IMMEDIATE_SHOWTEXTBOX();

// ---- The box's slices and input -----------------------------------------------------------
void INIT_TEXT_BOX_SLICES(TEXTBOXSTATE& txt);
// Once a drawn frame while a box shows (DISPLAYALL's call): the next line,
// the choices' colours.
void UPDATE_TEXTBOX();
// The flash toggle of the chosen choice (0 or 1); it lives for the run.
extern int32_t TEXTBOX_FLASH_TOGGLE;
