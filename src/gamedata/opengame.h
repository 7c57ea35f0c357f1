// The open game: where its lumps are, the names they are found by, and its
// font. The main loop sets these when it chooses and unpacks a game; every
// game-data reader builds its paths from them. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "graphics/fonts.h"

// The folder holding the open game's lumps (the unpacked working copy, or
// under the editor the editor's own working folder), without a trailing
// separator. Empty while no game is open. The main program also points
// filelayer_hooks.workingdir at it, so that test play protects the folder.
extern std::string WORKINGDIR;
// The lump-name prefix of the open game: WORKINGDIR + "/" + the short name
// from "archinym.lmp". A main lump is GAME + "." + its extension.
extern std::string GAME;
// The path of the game file or folder that was opened; empty when none is.
extern std::string SOURCERPG;
// The game's font data (the ".fnt" lump, else the built-in default font):
// 1024 16-bit words, one per element. All zeros, an ASCII font, until loaded.
extern std::array<int32_t, FONT_DATA_WORDS> CURRENT_FONT;

// A text identifying the loaded game: the decimal text of a random number,
// drawn again for each game loaded and each live reload of its scripts;
// empty at start. Caches of names read from the game (menu and command
// names) keep it beside their entries and empty themselves when it changes.
extern std::string GAME_UNIQUE_ID;

// WORKINGDIR + "/" + name: the path of a lump with a fixed name (name alone,
// in the current folder, while WORKINGDIR is empty).
std::string workingdir_file(const std::string& name);
