// The script menu commands: open menus and their items by script handle.
#include <string>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/hashtable.h"
#include "game/game_udts.h"
#include "game/menustack.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/scripterr.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_menuhandles.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"
#include "ui/menus.h"

namespace {

// The menu named by argument n, with its slot; null after the report.
MENUDEF* menu_arg(int32_t n, int32_t& slot) {
    return VALID_MENU_HANDLE(RETVALS[n], slot) ? MENUS[slot].get() : nullptr;
}

// The item named by argument n, with its menu's slot and its own position.
struct ItemRef {
    // Found afresh for each command. The slots are plain positions, so a reference must not be
    // used once menus or items have moved. menu() and state() index the global arrays directly and
    // need a reference that tests true.
    MENUDEFITEM* mi = nullptr;
    int32_t menuslot = -1, mislot = -1;
    MENUDEF& menu() const { return *MENUS[menuslot]; }
    MENUSTATE& state() const { return MSTATES[menuslot]; }
    explicit operator bool() const { return mi != nullptr; }
};

ItemRef item_arg(int32_t n) {
    ItemRef r;
    if (!VALID_MENU_ITEM_HANDLE_PTR(RETVALS[n], r.mi, r.menuslot, r.mislot)) r.mi = nullptr;
    return r;
}

void need_update(int32_t slot) {
    // MSTATES runs parallel to MENUS, so one slot number serves both. Commands that change a
    // menu's items or settings set this flag to have its state refreshed.
    MSTATES[slot].NEED_UPDATE = YES;
}

int32_t handle_of_slot(int32_t slot) {
    // Gives 0 for a slot outside the stack, so callers may pass -1 or a slot one past the top
    // without checking first.
    return slot >= 0 && slot <= TOPMENU ? MENUS[slot]->HANDLE : 0;
}

bool valid_menu_id(int32_t id) {
    return BOUND_ARG(id, 0, GEN[genLastMenu], "menu ID", nullptr, 4);
}

void cmd_openmenu(int32_t) {
    if (valid_menu_id(RETVALS[0])) SCRIPTRET = ADD_MENU(RETVALS[0], RETVALS[1] != 0);
}

void cmd_createmenu(int32_t) {
    SCRIPTRET = ADD_MENU(-1, false);
    // Relies on ADD_MENU having just put the new menu on top, so nothing may come between the two
    // lines.
    MENUS[TOPMENU]->ALLOW_GAMEPLAY = YES;
}

void cmd_closemenu(int32_t) {
    int32_t slot;
    if (menu_arg(0, slot)) REMOVE_MENU(slot, false);
}

void cmd_bringmenuforward(int32_t) {
    int32_t slot;
    if (menu_arg(0, slot)) BRING_MENU_FORWARD(slot);
}

void cmd_topmenu(int32_t) {
    SCRIPTRET = handle_of_slot(TOPMENU);
}

void cmd_bottommenu(int32_t) {
    // With no menu open, -1 is passed on purpose and the script gets 0.
    SCRIPTRET = handle_of_slot(TOPMENU >= 0 ? 0 : -1);
}

void cmd_neighbourmenu(int32_t cmdid) {
    int32_t slot;
    // 290 looks one slot down and 291 one up. From the bottom menu, 290 asks for slot -1 and
    // answers 0.
    if (menu_arg(0, slot)) SCRIPTRET = handle_of_slot(cmdid == 290 ? slot - 1 : slot + 1);
}

void cmd_getmenuid(int32_t) {
    int32_t slot;
    if (const MENUDEF* menu = menu_arg(0, slot)) SCRIPTRET = menu->RECORD;
}

void cmd_findmenuid(int32_t) {
    if (valid_menu_id(RETVALS[0])) SCRIPTRET = handle_of_slot(scriptcommands::FIND_MENU_ID(RETVALS[0]));
}

void cmd_menuisopen(int32_t) {
    // Uses the silent lookup, since a closed menu is an expected answer here and not an error.
    SCRIPTRET = scriptcommands::FIND_MENU_HANDLE(RETVALS[0]) >= 0 ? 1 : 0;
}

void cmd_readmenuint(int32_t) {
    int32_t slot;
    if (const MENUDEF* menu = menu_arg(0, slot)) SCRIPTRET = READ_MENU_INT(*menu, RETVALS[1]);
}

void cmd_writemenuint(int32_t) {
    int32_t slot;
    MENUDEF* menu = menu_arg(0, slot);
    if (!menu) return;
    WRITE_MENU_INT(*menu, RETVALS[1], RETVALS[2]);
    need_update(slot);
}

void cmd_addmenuitem(int32_t) {
    int32_t slot;
    MENUDEF* menu = menu_arg(0, slot);
    if (!menu) return;
    APPEND_MENU_ITEM(*menu, "", 0, 0);
    // The append puts the new item at the end of the linked list, so LAST is that item. It needs a
    // handle before a script can name it.
    auto* added = static_cast<MENUDEFITEM*>(menu->ITEMLIST.LAST);
    SCRIPTRET = ASSIGN_MENU_ITEM_HANDLE(*added);
    need_update(slot);
}

void cmd_deletemenuitem(int32_t) {
    const ItemRef r = item_arg(0);
    if (!r) return;
    // After the removal r.mi must not be touched. Only the menu's slot is still used.
    REMOVE_MENU_ITEM(r.menu(), r.mislot);
    need_update(r.menuslot);
}

void cmd_swapmenuitems(int32_t) {
    // Each handle is checked in turn, so a bad first one gives a single report and nothing is
    // swapped.
    const ItemRef a = item_arg(0);
    if (!a) return;
    const ItemRef b = item_arg(1);
    if (!b) return;
    SWAP_MENU_ITEMS(a.menu(), a.mislot, b.menu(), b.mislot);
    // The items may come from two different menus, so both are marked. Marking the same menu twice
    // does no harm.
    need_update(a.menuslot);
    need_update(b.menuslot);
}

void cmd_readmenuitemint(int32_t) {
    if (const ItemRef r = item_arg(0)) SCRIPTRET = READ_MENU_ITEM_INT(*r.mi, RETVALS[1]);
}

void cmd_writemenuitemint(int32_t) {
    const ItemRef r = item_arg(0);
    if (!r) return;
    WRITE_MENU_ITEM_INT(*r.mi, RETVALS[1], RETVALS[2]);
    need_update(r.menuslot);
}

void cmd_getmenuitemcaption(int32_t) {
    const ItemRef r = item_arg(0);
    if (!r) return;
    if (std::string* s = PLOTSTR_ARG(1)) *s = GET_MENU_ITEM_CAPTION(*r.mi, r.menu());
}

// Changes only the caption: the rows are rebuilt when something else asks.
void cmd_setmenuitemcaption(int32_t) {
    const ItemRef r = item_arg(0);
    if (!r) return;
    if (const std::string* s = PLOTSTR_ARG(1)) r.mi->CAPTION = *s;
}

void cmd_parentmenu(int32_t) {
    if (const ItemRef r = item_arg(0)) SCRIPTRET = handle_of_slot(r.menuslot);
}

void cmd_menuitemslot(int32_t) {
    if (const ItemRef r = item_arg(0)) SCRIPTRET = r.mislot;
}

void cmd_menuitembyslot(int32_t) {
    int32_t slot;
    if (menu_arg(0, slot)) SCRIPTRET = MENU_ITEM_HANDLE_BY_SLOT(slot, RETVALS[1], RETVALS[2] != 0);
}

void cmd_neighbouritem(int32_t cmdid) {
    const ItemRef r = item_arg(0);
    if (!r) return;
    // 293 steps back and 294 forward, by exactly one position. When only visible items are wanted,
    // a hidden neighbour gives 0; the search does not go on past it.
    const int32_t step = cmdid == 293 ? -1 : 1;
    SCRIPTRET = MENU_ITEM_HANDLE_BY_SLOT(r.menuslot, r.mislot + step, RETVALS[1] != 0);
}

void cmd_selectedmenuitem(int32_t) {
    int32_t slot = TOPMENU;
    // -1 stands for the top menu. It cannot clash with a real handle, as those start at 1.
    if (RETVALS[0] == -1) {
        if (TOPMENU < 0) return;
    } else if (!menu_arg(0, slot)) {
        return;
    }
    // Gives 0 when the cursor is on no item or on a hidden one.
    SCRIPTRET = MENU_ITEM_HANDLE_BY_SLOT(slot, MSTATES[slot].PT, true);
}

void cmd_selectmenuitem(int32_t) {
    const ItemRef r = item_arg(0);
    if (!r) return;
    // The item is brought up to date before its UNSELECTABLE flag is read; otherwise the test
    // could use an old state.
    UPDATE_MENU_ITEM(*r.mi);
    // The cursor and SCRIPTRET stay as they were; 1 is set only when the selection has moved.
    if (r.mi->BASE.UNSELECTABLE != NO) return;
    r.state().PT = r.mislot;
    need_update(r.menuslot);
    SCRIPTRET = 1;
}

void cmd_usemenuitem(int32_t) {
    const ItemRef r = item_arg(0);
    if (!r) return;
    // A copy: the activation may close the menu that owns the item.
    const MENUDEFITEM item = *r.mi;
    ACTIVATE_MENU_ITEM(item, r.menuslot);
}

void cmd_findmenuitemcaption(int32_t) {
    const std::string* s = PLOTSTR_ARG(1);
    if (!s) return;
    int32_t slot;
    if (!menu_arg(0, slot)) return;
    int32_t start = 0;
    // 0 means search from the start, which is possible because no item has handle 0.
    if (RETVALS[2] != 0) {
        const ItemRef after = item_arg(2);
        if (!after) return;
        // The start position counts within one menu, so an item of another menu would give a
        // meaningless place to begin.
        if (after.menuslot != slot) {
            SCRIPTERR("find menu item caption: 'search after' menu item doesn't belong to the same menu", 5);
            return;
        }
        // Starts just after the given item, so a script can pass each match back to find the next:
        // a match at position 2 continues from 3.
        start = after.mislot + 1;
    }
    const int32_t found = FIND_MENU_ITEM_SLOT_BY_STRING(slot, *s, start, RETVALS[3] != 0);
    // Hidden items were already filtered by the search if the script asked for that, so the handle
    // is fetched without a second test.
    if (found >= 0) SCRIPTRET = MENU_ITEM_HANDLE_BY_SLOT(slot, found, false);
}

void cmd_menuitembytrueslot(int32_t) {
    int32_t slot;
    const MENUDEF* menu = menu_arg(0, slot);
    if (!menu) return;
    // Counts along the linked ITEMLIST, while cmd_menuitembyslot indexes the ITEMS array, so the
    // same number can name different items.
    const auto* mi = static_cast<const MENUDEFITEM*>(DLIST_WALK(&menu->ITEMLIST, nullptr, RETVALS[1]));
    if (mi) SCRIPTRET = mi->HANDLE;
}

void cmd_menuitemtrueslot(int32_t) {
    const ItemRef r = item_arg(0);
    if (!r) return;
    SCRIPTRET = DLIST_FIND(&r.menu().ITEMLIST, r.mi);
    // The item was found through ITEMS, so it should be in the linked list too. A negative
    // position means the two disagree.
    if (SCRIPTRET < 0) {
        SCRIPTERR("menuitemtrueslot: dlist corruption", 8);
        SCRIPTRET = -1;
    }
}

void cmd_menuitematpixel(int32_t) {
    // Goes from the top down, so where menus overlap the upper one answers.
    for (int32_t slot = TOPMENU; slot >= 0; slot--) {
        const int32_t row = FIND_MENU_ITEM_AT_POINT(MSTATES[slot], RETVALS[0], RETVALS[1]);
        // A row before FIRST does not count as a hit, and the search goes on to the menu below.
        // The first hit ends the search, even if its item is hidden and the answer is 0.
        if (row >= MSTATES[slot].FIRST) {
            SCRIPTRET = MENU_ITEM_HANDLE_BY_SLOT(slot, row, true);
            return;
        }
    }
}

// The three item queries; a bad handle answers as the table says.
void cmd_menuitemquery(int32_t cmdid) {
    // Set before the lookup, so it stays as the answer for a bad handle: 671 gives 0, while 672
    // and 673 give 1.
    SCRIPTRET = cmdid == 671 ? 0 : 1;
    const ItemRef r = item_arg(0);
    if (!r) return;
    UPDATE_MENU_ITEM(*r.mi);
    const bool visible = r.mi->VISIBLE();
    switch (cmdid) {
        // Being selectable needs both conditions: a hidden item answers 0 even when its
        // UNSELECTABLE flag is clear.
        case 671: SCRIPTRET = visible && r.mi->BASE.UNSELECTABLE == NO ? 1 : 0; break;
        case 672: SCRIPTRET = r.mi->BASE.DISABLED != NO ? 1 : 0; break;
        default: SCRIPTRET = visible ? 1 : 0; break;
    }
}

constexpr ScriptCommandEntry MENU_COMMANDS[] = {
    {274, cmd_openmenu},
    {275, cmd_readmenuint},
    {276, cmd_writemenuint},
    {277, cmd_readmenuitemint},
    {278, cmd_writemenuitemint},
    {279, cmd_createmenu},
    {280, cmd_closemenu},
    {281, cmd_topmenu},
    {282, cmd_bringmenuforward},
    {283, cmd_addmenuitem},
    {284, cmd_deletemenuitem},
    {285, cmd_getmenuitemcaption},
    {286, cmd_setmenuitemcaption},
    {289, cmd_bottommenu},
    {290, cmd_neighbourmenu},
    {291, cmd_neighbourmenu},
    {292, cmd_menuitembyslot},
    {293, cmd_neighbouritem},
    {294, cmd_neighbouritem},
    {295, cmd_selectedmenuitem},
    {296, cmd_selectmenuitem},
    {297, cmd_parentmenu},
    {298, cmd_getmenuid},
    {299, cmd_swapmenuitems},
    {300, cmd_findmenuitemcaption},
    {301, cmd_findmenuid},
    {302, cmd_menuisopen},
    {303, cmd_menuitemslot},
    {432, cmd_usemenuitem},
    {517, cmd_menuitembytrueslot},
    {518, cmd_menuitemtrueslot},
    {619, cmd_menuitematpixel},
    {671, cmd_menuitemquery},
    {672, cmd_menuitemquery},
    {673, cmd_menuitemquery},
};

}  // namespace

void register_menu_commands() {
    REGISTER_SCRIPT_COMMANDS("menus", MENU_COMMANDS);
}
