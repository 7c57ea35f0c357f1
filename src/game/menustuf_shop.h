// Shops: the stock a shop has left, the buy and hire screen, the sell screen,
// the shop menu and inns. Stock lives in GAM.STOCK / GAM.ORIGINAL_STOCK
// ([shop][stock index], shops 0..gen 97, indexes 0..49). Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "storage/reload.h"

// ---- Stock ---------------------------------------------------------------------------------
// The slot's stock after counting, as STOCK encodes it: -1 unlimited, n >= 1
// means n - 1 left. A shop outside 0..gen 97 (or the arrays a reset sized) or
// an index outside 0..49 has no place in the arrays: it reads -1 (unlimited)
// and nothing is stored.
int32_t INITIALIZE_STOCK(int32_t shop_id, int32_t stockidx, int32_t thingtype, int32_t thingid,
                         int32_t initial_stock);
// The same for a "stuff_slot" node of LOAD_SHOP_STUFF's tree.
int32_t INITIALIZE_STOCK(int32_t shop_id, RELOAD::NODE* slot);
// The stored count of a shop's stock index, or null outside the arrays.
int32_t* STOCK_ENTRY(int32_t shop_id, int32_t stockidx);
