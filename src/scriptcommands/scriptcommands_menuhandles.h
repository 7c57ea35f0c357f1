// Script menu and menu-item handles: the numbers by which scripts name the
// open game menus (MENUS, slots 0 to TOPMENU, game/game_udts.h) and their
// items, which stay the same while menus above or below open, close or move.
// Each kind comes from a counter of its own that starts at 1 with the program
// and is never reset, so no handle is given twice in a run; closing a menu
// makes its handle and its items' handles unknown to every lookup. Only the
// two VALID_ checks report (level 5). Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct MENUDEF;
struct MENUDEFITEM;

// The names game/'s seams call (game_service_hooks), in a namespace because
// the seams bear the same names.
namespace scriptcommands {
// A new handle for menu (just opened at the top of the stack), then new item
// handles for its items in slot order; the menu's handle.
int32_t ASSIGN_MENU_HANDLES(MENUDEF& menu);
// The slot of the topmost open menu of definition id, or -1.
int32_t FIND_MENU_ID(int32_t id);
// The slot of the open menu with that handle, or -1.
int32_t FIND_MENU_HANDLE(int32_t handle);
}  // namespace scriptcommands

// A new item handle, stored in the item too.
int32_t ASSIGN_MENU_ITEM_HANDLE(MENUDEFITEM& mi);
// YES and the menu's slot; else "<cmd>: Invalid menu handle " + handle.
bool VALID_MENU_HANDLE(int32_t handle, int32_t& found_in_menuslot);
// The item's slot in its menu (found_in_menuslot: the menu's), the first match
// from the bottom menu up; -1 (both) when no open menu holds it.
int32_t FIND_MENU_ITEM_HANDLE(int32_t handle, int32_t& found_in_menuslot);
// YES and both slots; else "<cmd>: invalid menu item handle " + handle.
bool VALID_MENU_ITEM_HANDLE(int32_t handle, int32_t& found_in_menuslot, int32_t& found_in_mislot);
// As VALID_MENU_ITEM_HANDLE, and mi becomes the item (left alone on NO).
bool VALID_MENU_ITEM_HANDLE_PTR(int32_t handle, MENUDEFITEM*& mi, int32_t& found_in_menuslot,
                                int32_t& found_in_mislot);
// The handle of item mislot of the menu in menuslot; 0 when either slot is out
// of range or, with visible_only, the item is hidden.
int32_t MENU_ITEM_HANDLE_BY_SLOT(int32_t menuslot, int32_t mislot, bool visible_only);
// The first item slot from mislot on whose displayed caption is s (exactly,
// with case), or -1; menuslot must name an open menu.
int32_t FIND_MENU_ITEM_SLOT_BY_STRING(int32_t menuslot, const std::string& s, int32_t mislot, bool visible_only);
