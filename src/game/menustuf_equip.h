// The equip screen, and the equip and unequip operations it shares with the
// script commands: a weapon slot and four armour slots per hero, items moving
// between them and the inventory. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/common.h"
#include "gamedata/udts.h"
#include "ui/menus.h"

constexpr int32_t EQUIP_SLOTS = 5;  // 0 the weapon, 1..4 armour

// Inventory slots holding items this hero can put in one equipment slot, in
// inventory order.
struct EQUIPPABLELIST {
    int32_t COUNT = 0;
    std::array<int32_t, 600> OFFSET{};
};

struct EQUIPMENUSTATE {
    int32_t MODE = 0;  // 0 picking a slot, 1 an item for it
    int32_t QUIT = NO;
    int32_t ALLOW_SWITCH = NO;
    // Rows of the slot list: 0..4 the equipped items' names, 5 remove all, 6 exit.
    std::array<std::string, 7> MENU;
    int32_t WHO = 0;
    int32_t SLOT = 0;
    MENUSTATE EQ_CURSOR;
    std::string DEFAULT_WEAPON_NAME;
    std::string UNEQUIP_CAPTION;
    std::array<EQUIPPABLELIST, EQUIP_SLOTS> EQ;
    std::array<int32_t, STAT_COUNT> STAT_BONUS{};
    std::array<int32_t, STAT_COUNT> STAT_TOTAL_BONUS{};
    HERODEF HERO;
    std::string ITEM_INFO;
    // The slots' names (global strings 38 and 25..28).
    std::array<std::string, EQUIP_SLOTS> SLOT_NAME;
    int32_t TOG = 0;
};

// Puts item toequip into equipment slot where of party slot who. The old
// item goes back to the inventory first; when there is no room for it, the
// new one is taken out first to make room, and when there is still none
// nothing changes and the answer is false (logged).
bool DOEQUIP(int32_t toequip, int32_t who, int32_t where);
// Empties the slot (a default weapon is not returned to the inventory); with
// resetdefwep an emptied weapon slot gets the default weapon back.
void UNEQUIP(int32_t who, int32_t where, bool resetdefwep);

// The modal screen for the hero in active slot who.
void EQUIP_MENU(int32_t who, bool allow_switch);

// The screen's inner operations.
void EQUIP_MENU_SETUP(EQUIPMENUSTATE& st);
void EQUIP_MENU_CONTROLS_SLOT_PICKER(EQUIPMENUSTATE& st);
void EQUIP_MENU_CONTROLS_EQUIP_CHANGE(EQUIPMENUSTATE& st);
int32_t EQUIP_MENU_AVAILABLE_ITEM_ID(const EQUIPMENUSTATE& st);
std::string EQUIP_MENU_AVAILABLE_ITEM_CAPTION(const EQUIPMENUSTATE& st, int32_t i);
std::string EQUIP_MENU_EQUIPPED_ITEM_INFO(const EQUIPMENUSTATE& st);
std::string EQUIP_MENU_AVAILABLE_ITEM_INFO(const EQUIPMENUSTATE& st);
void EQUIP_MENU_STAT_BONUS(EQUIPMENUSTATE& st);
void EQUIP_MENU_DO_EQUIP(EQUIPMENUSTATE& st, int32_t item);
void EQUIP_MENU_BACK_TO_MENU(EQUIPMENUSTATE& st);
// The opening state of the screen (step 1 of opening) and its drawing on page.
void EQUIP_MENU_INIT(EQUIPMENUSTATE& st, int32_t who, bool allow_switch);
void EQUIP_MENU_DRAW(const EQUIPMENUSTATE& st, int32_t page);
