// Shop stock: the goods of a shop as the RELOAD tree the buy screen works on,
// built from GAME + ".sho" (20-word shop records; word 16 the last stuff
// slot) and GAME + ".stf" (binsize entry 1; shop n owns records 50n to
// 50n + 49). The shop's name is READSHOPNAME (gamedata/loading.h). Main
// thread only.
#pragma once

#include <cstdint>
#include <span>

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

// The shop's 50 stuff records as one array at this engine's record length
// (CURBINSIZE(1) / 2 words each: word w of slot s at s * length + w). Longer
// records of the game are cut, shorter ones (and missing data) read as
// zeros; a word 37 of 0 reads as the slot + 1. array must hold 50 records.
void LOADSHOPSTUF(std::span<int32_t> array, int32_t id);
