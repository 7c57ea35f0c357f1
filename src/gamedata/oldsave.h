// Readers (and the writers beside them) of the older save format's buffers
// for NPCs and the inventory. A buffer holds one 16-bit value per integer; z
// is the running index, which each call moves past what it consumed. Values
// past the buffer's end read as 0 and are not written. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "gamedata/udts.h"

// Empties npc (CLEANNPCL), then reads num values for each of X (+ xoffset),
// Y (+ yoffset), ID, DIR, FRAME, XGO and YGO, slot after slot within each.
// Values for slots past the array are skipped.
void DESERNPCL(std::span<NPCINST> npc, int32_t& z, std::span<const int32_t> buffer, int32_t num,
               int32_t xoffset, int32_t yoffset);

// The oldest inventory layout: 198 slots of count * 256 + item + 1, with
// captions that are skipped (they are rebuilt from the item names).
void DESERINVENTORY8BIT(std::span<INVENTSLOT> invent, int32_t& z, std::span<const int32_t> buf);
void SERINVENTORY8BIT(std::span<INVENTSLOT> invent, int32_t& z, std::span<int32_t> buf);
// Two words a slot, item and count, for slots first to min(599, last); last
// -1 means the array's last slot. A count below 1 makes the slot unused.
void LOADINVENTORY16BIT(std::span<INVENTSLOT> invent, int32_t& z, std::span<const int32_t> buf,
                        int32_t first, int32_t last = -1);
void SAVEINVENTORY16BIT(std::span<const INVENTSLOT> invent, int32_t& z, std::span<int32_t> buf,
                        int32_t first, int32_t last = -1);
// Slots 0-599 unused, with the empty slot's caption of 11 spaces; their other
// fields keep their values.
void CLEANINVENTORY(std::span<INVENTSLOT> invent);
