// The data reload menu: the reload mode of each part of the current map (under
// test play), which parts have changes not taken over, a forced reload of each
// part, and a reload of the whole map. A modal screen over a frozen copy of the
// game screen; the menu is rebuilt in every tick so that its captions and
// tooltips follow what the editor reports meanwhile. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_maps.h"

struct MENUDEF;
struct MENUSTATE;

namespace testplay {

void LIVE_PREVIEW_MENU();
// Rebuilds the items of menu1 and their tooltips; st1's cursor stays.
void LPM_UPDATE(MENUDEF& menu1, MENUSTATE& st1, std::vector<std::string>& tooltips);
void LPM_APPEND_RELOAD_MODE_ITEM(MENUDEF& menu, std::vector<std::string>& tooltips, const std::string& what,
                                 const LUMPRELOADSTATE& info, int32_t extradata);
void LPM_APPEND_FORCE_RELOAD_ITEM(MENUDEF& menu, std::vector<std::string>& tooltips, const std::string& what,
                                  const LUMPRELOADSTATE& info, int32_t extradata, bool ignore_dirtiness = false);
// "Never", "Always", "If no in-game changes", "Merge in-game changes"; "" for another value.
std::string LUMP_RELOAD_MODE_TO_STRING(int32_t mode);

}  // namespace testplay
