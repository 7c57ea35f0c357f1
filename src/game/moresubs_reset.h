// New games, resets of the play state between play-throughs, loading a save
// slot into play, and the gamepad mappings a reset reads from the game's
// general data. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "game/game_udts.h"
#include "graphics/platform.h"

namespace RELOAD {
struct NODE;
}

void RESETGAME();
void RESET_GAME_STATE();
void INITGAMEDEFAULTS();
void DOLOADGAME(int32_t slot, const std::string& prefix);

void RESET_MAP_STATE(MAPMODESTATE& map);
// The twelve children; the directions only with use_dpad (else 0). A
// missing child reads as 0.
GAMEPADMAP GAMEPADMAP_FROM_RELOAD(RELOAD::NODE* node, bool use_dpad);
void REMAP_VIRTUAL_GAMEPAD(const std::string& nodename);
int32_t SHOULD_DISABLE_VIRTUAL_GAMEPAD();
int32_t SHOULD_HIDE_VIRTUAL_GAMEPAD_WHEN_SUSPENDPLAYER();
int32_t USE_TOUCH_TEXTBOXES();
