// The game menu stack: the author's menus open over the map (MENUS, MSTATES
// and TOPMENU in game_udts.h), the top one taking the player's input once a
// tick; opening, closing and bringing menus forward, activating their items,
// keeping the items' enabled state in step with the tags, and the two menu
// sounds every screen of the in-game menus plays. Not modal: everything lives
// in the play state's globals and the map display draws the menus. Main
// thread only; activation may re-enter the stack (a text box advanced on
// close may open or close menus, a built-in screen runs its own loop).
#pragma once

#include <cstdint>
#include <string>

#include "ui/menus.h"

// Opens menu record (-1: an empty menu for code to fill) on top, or brings
// the topmost open copy forward unless allow_duplicate; the top menu's handle.
int32_t ADD_MENU(int32_t record, bool allow_duplicate);
void UPDATE_MENU_ITEMS();
// Rebuilds every open menu's state that asked for it (NEED_UPDATE), bottom first.
void UPDATE_MENU_STATES();
void PLAYER_MENU_KEYS();
bool MENUS_ALLOW_GAMEPLAY();
bool MENUS_ALLOW_PLAYER();
bool NORMAL_CONTROLS_DISABLED();
bool USER_TRIGGERED_MAIN_MENU();
bool ALLOWED_TO_OPEN_MAIN_MENU();
// After tags changed: NPC visibility first (when asked), then the menus' items.
void TAG_UPDATES(bool npc_visibility = true);
// Stops sound effect s - 1 and plays it again once; 0 is silent.
void MENUSOUND(int32_t s);

// A slot outside the stack is a bug (errBug, nothing changes). With the
// menu's ADVANCE_TEXTBOX the text box is advanced first; when what follows
// it closed this menu, nothing more is done.
void REMOVE_MENU(int32_t slot, bool run_on_close);
// A slot outside 0..TOPMENU is a script error (level 4) and moves nothing.
void BRING_MENU_FORWARD(int32_t slot);
bool TOP_MENU_ALLOWS_CONTROLS();
bool PLAYER_MENU_SHOULD_CLOSE();
// The up and down controls on a game menu; whether the cursor or scroll moved.
bool GAME_USEMENU(MENUSTATE& state, MENUDEF& menu);
// Carries out mi of the menu at menuslot (mi may be a copy: activation can
// close that menu); whether the item was activatable.
bool ACTIVATE_MENU_ITEM(const MENUDEFITEM& mi, int32_t menuslot);
// Recomputes DISABLED and UNSELECTABLE; true when either changed.
bool UPDATE_MENU_ITEM(MENUDEFITEM& mi);
// Fills what the floors below ask of the menu stack: the debugger's
// MENUS_ALLOW_GAMEPLAY and the plank menus' slice collections.
void install_menustack_hooks();
