// The small modal screens of the game menus: the hero picker, the spells
// screen, the status screen, the team order screen, renaming a hero, the
// on-screen keyboard and the minimap. Each runs its own loop of ticks (input,
// play time, drawing over a held copy of the screen) and returns to its
// caller; nothing else of the game runs meanwhile. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "game/herotext.h"
#include "slices/slices.h"
#include "slices/sourceslices.h"
#include "ui/menus.h"

// ---- The platform as renaming sees it ---------------------------------------------------------
// Where tests stand in for a console or mobile platform, which this build
// never is; nothing in the program fills it. Null members: RUNNING_ON_CONSOLE
// and RUNNING_ON_MOBILE (NO and NO in this build).
struct MenuScreenHooks {
    bool (*running_on_console)() = nullptr;
    bool (*running_on_mobile)() = nullptr;
};
extern MenuScreenHooks menuscreen_hooks;

// The hero picker: the active-party slot chosen, or -1 when cancelled. With
// skip_if_alone a party of fewer than two heroes answers the leader's slot
// at once, silently.
int32_t ONWHO(const std::string& caption, bool skip_if_alone);
// The spells screen for active-party slot who.
void OLD_SPELLS_MENU(int32_t who);
void STATUS_SCREEN(int32_t slot);
// The team order screen; reserve_too shows the reserve ("Team").
void HERO_SWAP_MENU(bool reserve_too);
// playerpos is the leader's map position in pixels; returns when a key,
// joystick button or mouse button is pressed.
void MINIMAP(XYPAIR playerpos);

// ---- The spells screen ----------------------------------------------------------------------
struct SPELLSMENULIST {
    std::string NAME;         // padded to 10
    int32_t MENU_INDEX = -1;  // the hero's spell list 0..3; -1 the exit entry
    int32_t MAGIC_TYPE = -1;  // LIST_TYPE; -1 the exit entry
};
struct SPELLSMENUSLOT {
    int32_t ID = -1;  // attack id, -1 empty
    std::string NAME, DESC, COST;
    int32_t CAN_USE = NO;
    int32_t TARGT = 0, TSTAT = 0;
};
struct SPELLSMENUSTATE {
    int32_t HERO = 0;
    int32_t LISTNUM = 0;
    int32_t LAST = 0;  // LISTS[LAST] is the exit entry
    SPELLSMENULIST LISTS[5];
    SPELLSMENUSLOT SPELL[25];  // 24 is never filled: the cursor value 24 is the cancel entry
    int32_t QUIT = NO;
    int32_t CURSOR = 0;
    int32_t MSET = 0;  // 0 choosing a list, 1 choosing a spell
    int32_t RE_USE = NO;
    int32_t PAGE = 0;
    int32_t TOG = 0;
    std::string CANCEL_MENU_CAPTION, HAS_NONE_CAPTION;
};

void SPELLS_MENU_REFRESH_HERO(SPELLSMENUSTATE& sp);
void SPELLS_MENU_REFRESH_LIST(SPELLSMENUSTATE& sp);
void SPELLS_MENU_CONTROL(SPELLSMENUSTATE& sp);
void SPELLS_MENU_CONTROL_WHICH_LIST(SPELLSMENUSTATE& sp);
void SPELLS_MENU_CONTROL_PICK_SPELL(SPELLSMENUSTATE& sp);
// The spell slot under the mouse (relative to PAGE): 0..23, 24 the cancel entry, -1 none.
int32_t SPELLS_MENU_CONTROL_HOVER(const SPELLSMENUSTATE& sp);
void SPELLS_MENU_PAINT(SPELLSMENUSTATE& sp);

// ---- The status screen ----------------------------------------------------------------------
struct STATUSSCREENSTATE {
    Slice* SL = nullptr;  // owned by the screen
    int32_t SLOT = 0;
    int32_t NEED_UPDATE = NO;
};
void STATUS_SCREEN_REFRESH(STATUSSCREENSTATE& st);

// ---- The team order screen ------------------------------------------------------------------
struct ORDERTEAMSTATE {
    MENUSTATE PARTY;    // PT the active slot; TOG the flash; NEED_UPDATE renews the caption
    MENUSTATE RESERVE;  // PT the entry, -1 while in the party row; LAST the removal entry
    std::string INFO;
    int32_t SWAPME = -1;  // -1 none, 0..3 an active slot, 4 + n reserve entry n
    XYPAIR CHARSIZE;      // list width in characters, visible rows
    int32_t SWINDEX[41] = {};
    std::string SWNAME[41];
    int32_t SHOW_RESERVE = NO;
    int32_t PAGE = 0;
    int32_t DO_PICK = NO, DO_QUIT = NO;
};
void HERO_SWAP_MENU_INIT(ORDERTEAMSTATE& st);
void HERO_SWAP_MENU_MOUSE_CONTROL(ORDERTEAMSTATE& st);
void HERO_SWAP_MENU_DISPLAY(ORDERTEAMSTATE& st);

// ---- Renaming a hero ------------------------------------------------------------------------
// YES when a name was accepted; NO when escaped (only when escapable), and
// at once for a slot outside 0..40 or without a hero.
bool RENAMEHERO(int32_t who, bool escapable);

// ---- The on-screen keyboard -----------------------------------------------------------------
// Its parts' lookup codes are slices/sourceslices.h's.
std::string TOUCH_VIRTUAL_KEYBOARD(const std::string& default_str, int32_t max_length,
                                   const std::string& prompt);
void GET_VIRTUAL_KEYBOARD_BUTTONS(Slice* sl, std::vector<Slice*>& arr);
void VIRTUAL_KEYBOARD_REFRESH_ARRAY(VIRTUALKEYBOARDSCREENSTATE& st);
void VIRTUAL_KEYBOARD_BUTTON_FOCUS(Slice* sl);
void VIRTUAL_KEYBOARD_BUTTON_DEFOCUS(Slice* sl);
Slice* VIRTUAL_KEYBOARD_BUTTON_AT_POS(VIRTUALKEYBOARDSCREENSTATE& st, XYPAIR pos);
void VIRTUAL_KEYBOARD_PUSH_BUTTON(VIRTUALKEYBOARDSCREENSTATE& st, Slice* sl);
void VIRTUAL_KEYBOARD_DISPLAY_REFRESH(VIRTUALKEYBOARDSCREENSTATE& st);
