// Menu and menu-item handles over the game menu stack.
#include "scriptcommands/scriptcommands_menuhandles.h"

#include <algorithm>

#include "game/game_udts.h"
#include "gamedata/scripterr.h"
#include "script/scripterrors.h"
#include "ui/menus.h"

namespace {

// The open menus: slots 0 to TOPMENU that hold a menu.
int32_t top_slot() {
    // The smaller of the two limits keeps every lookup inside MENUS. With no menus the result is
    // -1, so the loops below do not run.
    return std::min<int32_t>(TOPMENU, static_cast<int32_t>(MENUS.size()) - 1);
}

MENUDEF* menu_at(int32_t slot) {
    // Null covers both a slot out of range and a slot in range that holds no menu.
    return slot >= 0 && slot <= top_slot() ? MENUS[slot].get() : nullptr;
}

}  // namespace

int32_t scriptcommands::ASSIGN_MENU_HANDLES(MENUDEF& menu) {
    static int32_t NEW_HANDLE = 0;
    // Menus and items count separately, so menu handle 1 and item handle 1 can exist together. A
    // handle is only meaningful to lookups of its own kind.
    NEW_HANDLE++;
    menu.HANDLE = NEW_HANDLE;
    for (MENUDEFITEM* mi : menu.ITEMS)
        if (mi) ASSIGN_MENU_ITEM_HANDLE(*mi);
    return NEW_HANDLE;
}

int32_t scriptcommands::FIND_MENU_ID(int32_t id) {
    // Searching downwards makes the newest copy win: if one definition is open in slots 1 and 3,
    // the answer is 3.
    for (int32_t slot = top_slot(); slot >= 0; slot--)
        if (MENUS[slot] && MENUS[slot]->RECORD == id) return slot;
    return -1;
}

int32_t scriptcommands::FIND_MENU_HANDLE(int32_t handle) {
    for (int32_t slot = 0; slot <= top_slot(); slot++)
        if (MENUS[slot] && MENUS[slot]->HANDLE == handle) return slot;
    return -1;
}

int32_t ASSIGN_MENU_ITEM_HANDLE(MENUDEFITEM& mi) {
    static int32_t NEW_HANDLE = 0;
    mi.HANDLE = ++NEW_HANDLE;
    return mi.HANDLE;
}

bool VALID_MENU_HANDLE(int32_t handle, int32_t& found_in_menuslot) {
    // The slot is written even on failure, when it becomes -1, so callers must test the result
    // before indexing with it.
    found_in_menuslot = scriptcommands::FIND_MENU_HANDLE(handle);
    if (found_in_menuslot != -1) return true;
    SCRIPTERR(CURRENT_COMMAND_NAME() + ": Invalid menu handle " + std::to_string(handle), 5);
    return false;
}

int32_t FIND_MENU_ITEM_HANDLE(int32_t handle, int32_t& found_in_menuslot) {
    for (int32_t slot = 0; slot <= top_slot(); slot++) {
        const MENUDEF* menu = MENUS[slot].get();
        if (!menu) continue;
        for (size_t i = 0; i < menu->ITEMS.size(); i++) {
            if (menu->ITEMS[i] && menu->ITEMS[i]->HANDLE == handle) {
                found_in_menuslot = slot;
                return static_cast<int32_t>(i);
            }
        }
    }
    found_in_menuslot = -1;
    return -1;
}

bool VALID_MENU_ITEM_HANDLE(int32_t handle, int32_t& found_in_menuslot, int32_t& found_in_mislot) {
    found_in_mislot = FIND_MENU_ITEM_HANDLE(handle, found_in_menuslot);
    if (found_in_mislot != -1) return true;
    SCRIPTERR(CURRENT_COMMAND_NAME() + ": invalid menu item handle " + std::to_string(handle), 5);
    return false;
}

bool VALID_MENU_ITEM_HANDLE_PTR(int32_t handle, MENUDEFITEM*& mi, int32_t& found_in_menuslot,
                                int32_t& found_in_mislot) {
    if (!VALID_MENU_ITEM_HANDLE(handle, found_in_menuslot, found_in_mislot)) return false;
    // The pointer is borrowed from the menu and is good only while that menu still holds the item.
    mi = MENUS[found_in_menuslot]->ITEMS[found_in_mislot];
    return true;
}

int32_t MENU_ITEM_HANDLE_BY_SLOT(int32_t menuslot, int32_t mislot, bool visible_only) {
    const MENUDEF* menu = menu_at(menuslot);
    // 0 can stand for "no item" because handles start at 1. Callers rely on the range check when
    // they step one past either end of a menu.
    if (!menu || mislot < 0 || mislot >= static_cast<int32_t>(menu->ITEMS.size())) return 0;
    const MENUDEFITEM* mi = menu->ITEMS[mislot];
    if (!mi || (visible_only && !mi->VISIBLE())) return 0;
    return mi->HANDLE;
}

int32_t FIND_MENU_ITEM_SLOT_BY_STRING(int32_t menuslot, const std::string& s, int32_t mislot, bool visible_only) {
    const MENUDEF* menu = menu_at(menuslot);
    if (!menu) return -1;
    // A negative start searches from the first item.
    for (int32_t i = std::max(mislot, 0); i < static_cast<int32_t>(menu->ITEMS.size()); i++) {
        const MENUDEFITEM* mi = menu->ITEMS[i];
        if (!mi || (visible_only && !mi->VISIBLE())) continue;
        // Compares the caption as built for display, which can differ from the item's CAPTION
        // field.
        if (GET_MENU_ITEM_CAPTION(*mi, *menu) == s) return i;
    }
    return -1;
}
