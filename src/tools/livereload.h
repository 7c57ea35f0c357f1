// The reload pass that may run at any moment of test play: it reads the
// editor's messages, then takes over every reported lump that is not part of
// the current map (general data, palettes, fonts, sprite sets, songs, sound
// effects, heroes, items, strings, vehicles, compiled scripts). A handled lump
// leaves MODIFIED_LUMPS; the others wait for the map pass (mapreload.h) or for
// the end of a battle. Main thread only; a nested pass returns at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HEROSTATE;
struct HERODEF;

namespace testplay {

// The extensions dropped without any action, built on the pass's first run
// from IGNORABLE_EXTNS_.
extern const char* const IGNORABLE_EXTNS_[7];
extern std::vector<std::string> IGNORABLE_EXTNS;

void TRY_RELOAD_LUMPS_ANYWHERE();

// The game's ".gen" lump again, but the words that hold play state.
void RELOAD_GEN();
// Drops the general-data document so that the next access reads the file.
void RELOAD_GENERAL_RELD();
// The hand positions and the rename bit of every party hero from "heroes.reld".
void RELOAD_HEROES_RELD();
void UPDATE_HERO_STATE(HEROSTATE& herost, const HERODEF& hero);

// Each true when it recognised and handled the lump.
bool TRY_RELOAD_GFX_LUMP(const std::string& name, const std::string& extn);
bool TRY_RELOAD_MUSIC_LUMP(const std::string& basename, const std::string& extn);
bool TRY_RELOAD_SFX_LUMP(const std::string& basename, const std::string& extn);

}  // namespace testplay
