// Shop stock: the goods of a shop as the RELOAD tree the buy screen works on,
// built from GAME + ".sho" (20-word shop records; word 16 the last stuff
// slot) and GAME + ".stf" (binsize entry 1; shop n owns records 50n to
// 50n + 49). The shop's name is READSHOPNAME (gamedata/loading.h). Main
// thread only.
#pragma once

#include <cstdint>

#include "storage/reload.h"

constexpr int32_t SHOP_STUFF_SLOTS = 50;

// Appends one "stuff_slot" per slot 0..last under list. A list that already
// has children is logged and appended to; a last slot outside 0..49 is
// logged and held there, so a shop never reads the next shop's records; a
// negative shop is refused with a log line.
void LOAD_SHOP_STUFF(int32_t shopnum, RELOAD::NODE* list);
// A "trade" child (valued the item, stored_item - 1, with "count"
// stored_count + 1) when stored_item is above 0; nothing otherwise.
void APPEND_TRADE_NODE(RELOAD::NODE* parent, int32_t stored_item, int32_t stored_count);
