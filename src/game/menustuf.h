// The party (41 hero slots, 0..3 active), the inventory and the automatic
// hero and item tags that follow them. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/common.h"
#include "game/menustack.h"  // TAG_UPDATES, which the party's changes call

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
// forcelevel below 0: the definition's level (below 0 itself: AVERAGELEV).
void ADDHERO(int32_t who, int32_t slot, int32_t forcelevel);
void EVALHEROTAGS();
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
