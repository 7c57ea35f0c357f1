// The party (41 hero slots, 0..3 active), the inventory and the automatic
// hero and item tags that follow them. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/common.h"

// What the party and the bag ask of modules not built yet. Null members do
// nothing.
struct PartyHooks {
    // Rebuilds the caption of an inventory slot.
    void (*update_inventory_caption)(int32_t slot) = nullptr;
    // Open menus and (with npc_visibility) NPC visibility follow the tags.
    void (*tag_updates)(bool npc_visibility) = nullptr;
    // The naming prompt for a hero that joined.
    void (*renamehero)(int32_t slot, bool escapable) = nullptr;
};
extern PartyHooks party_hooks;

void TAG_UPDATES(bool npc_visibility = true);

// ---- Slots and ranks -----------------------------------------------------------------------
int32_t ACTIVE_PARTY_SLOTS();
int32_t IS_ACTIVE_PARTY_SLOT(int32_t slot);
int32_t PARTY_SIZE();
int32_t ACTIVE_PARTY_SIZE();
int32_t FREE_SLOTS_IN_PARTY();
int32_t CATERPILLAR_SIZE();
int32_t FIRST_FREE_SLOT_IN_ACTIVE_PARTY();
int32_t FIRST_FREE_SLOT_IN_RESERVE_PARTY();
int32_t FIRST_FREE_SLOT_IN_PARTY();
// id -1 finds any hero; direction 1 searches up from slot 0, -1 down from
// 40. A miss is reported at errlvl when that is 1 or more.
int32_t FINDHERO(int32_t id, int32_t direction, int32_t errlvl);
int32_t LOOP_ACTIVE_PARTY_SLOT(int32_t slot, int32_t direction);
int32_t RANK_TO_PARTY_SLOT(int32_t rank);
int32_t HEROBYRANK(int32_t rank);
int32_t RANKINCATERPILLAR(int32_t heroid);
int32_t AVERAGELEV();

// ---- Party changes -------------------------------------------------------------------------
// The spine calls ADDHERO and EVALHEROTAGS by their plain names through mapmode_hooks.
namespace mapmode {
// forcelevel below 0: the definition's level (below 0 itself: AVERAGELEV).
void ADDHERO(int32_t who, int32_t slot, int32_t forcelevel);
void EVALHEROTAGS();
}  // namespace mapmode
void DOSWAP(int32_t s, int32_t d);
void FORCEPARTY();

// ---- Inventory -----------------------------------------------------------------------------
void GETITEM(int32_t item_id, int32_t num = 1);
void DELITEM(int32_t item_id, int32_t amount = 1);
// YES when the slot became empty (its ID stays).
int32_t CONSUMEITEM(int32_t invslot);
int32_t COUNTITEM(int32_t item_id);
int32_t COUNT_EQUIPPED_ITEM(int32_t item_id);
int32_t ROOM_FOR_ITEM(int32_t item_id, int32_t num);
void INVENTORY_OVERFLOW_HANDLER(int32_t item_id, int32_t numitems);

// ---- Tags ----------------------------------------------------------------------------------
void EVALITEMTAGS();
void PARTY_CHANGE_UPDATES();
