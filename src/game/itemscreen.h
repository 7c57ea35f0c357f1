// The item screen: the inventory as planks of a slice collection, where the
// player uses items outside battle, moves them by hand, throws them away and
// sorts them. A modal screen with its own tick loop. Main thread only.
#pragma once

#include <cstdint>

#include "ui/plankmenu.h"

// One open item screen. Every plank carries its inventory slot in Extra[0];
// the three buttons carry -1.
struct ITEMSCREENSTATE {
    PLANKSTATE PS;
    bool NEED_UPDATE = false;  // rebuild the planks before the next draw
    int32_t TEXTBOX = 0;       // asked for by a used item; closes the screen
    Slice* SWAPCUR = nullptr;  // the picked-up plank
    Slice* LASTCUR = nullptr;  // stays null here
    bool QUIT = false;
    bool REFOCUS = false;  // the next rebuild keeps the cursor near where it was
    bool RE_USE = false;   // use the item under the cursor again next tick
};

// Runs the screen; the text box a used item asked for, 0 for none.
int32_t ITEM_SCREEN();
// Rebuilds every plank and the screen's texts; drops the picked-up plank.
void ITEM_SCREEN_REFRESH(ITEMSCREENSTATE& st);
void UPDATE_ITEM_PLANK(Slice* plank, ITEMSCREENSTATE& st);
// The plank menu's callbacks.
void SET_ITEM_PLANK_STATE(Slice* sl, int32_t state);
bool IS_ITEM_PLANK(Slice* sl);
// NO for an item that cannot be dropped (word 73 is 2).
bool ITEM_CAN_BE_DISCARDED(int32_t item_id);
// Bit 1: used in battle; bit 2: usable outside battle.
int32_t ITEM_CAN_BE_USED_BITS(int32_t item_id);
void ITEM_SCREEN_CANCEL_ACTION(ITEMSCREENSTATE& st);
void ITEM_SCREEN_USE_ACTION(ITEMSCREENSTATE& st);
void ITEM_SCREEN_USABLE_ITEM_ACTION(ITEMSCREENSTATE& st);
void ITEM_SCREEN_MOUSE_HANDLER(ITEMSCREENSTATE& st);
// Compacts the inventory, then sorts it by gen word 190's order.
void INVENTORY_AUTOSORT();
