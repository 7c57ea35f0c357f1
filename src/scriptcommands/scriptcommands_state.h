// The command module's own state and running another game.
//
// What exists before the first game starts: the slice-handle table with the
// handles 1 to 64 and its two counters (slices/slices.h; a game's end resets
// the counters, never the table), the menu and menu-item handle counters
// (scriptcommands_menuhandles; never reset) and the 16 script timers, every
// field 0 (script/plotdata.h; a reset of the play state clears them). All of
// it is initialised statically, so it holds before main runs.
//
// Running another game: the game is chosen at once and the request left in
// GAM.WANT.RUNGAME; the main loop ends play after the tick and the per-game
// loop loads it. Both routines read the script string named by the running
// command's argument 0 as a path relative to the current folder (the running
// game's, during play); absolute paths and paths leading out of it are
// refused. Main thread only.
#pragma once

#include <cstdint>

// 1 (not YES) when the path names a ".rpg" file or a folder holding
// "archinym.lmp", else 0; a bad string id is reported at level 5 and gives 0.
int32_t CHECK_GAME_EXISTS();
// Selects the game and makes the calling script wait for the main loop to end
// play; nothing is selected or stored after a report: a bad string id (level
// 6), test play under the editor (level 5 "Sorry, you can't use <cmd> while
// Testing Game"), a path that is neither file nor folder ("<cmd>: " + why, 6)
// or is not a game ("<cmd>: Not a valid game: " + path, 6).
void RUN_GAME();
