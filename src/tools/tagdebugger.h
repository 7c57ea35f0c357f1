// The tag debugger: the game's tags with their names and values over the
// running game, drawn and keyed once a frame while GAM.DEBUG_SHOWTAGS is not
// 0 (map mode and the battle reach it through mapscreen_hooks.tagdisplay).
// Main thread only.
#pragma once

#include <cstdint>

struct MENUSTATE;

void TAGDISPLAY(int32_t PAGE);
// The list's cursor and scroll, kept for the run.
MENUSTATE& tagdisplay_state();
