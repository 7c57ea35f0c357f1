// The NPCs of a map: the definitions of its "n" lump, the placed instances of
// its "l" lump, and the instances as a RELOAD document ("npcs"), which map mode
// keeps for each visited map and save games write node by node. The records
// are NPCTYPE and NPCINST (gamedata/udts.h). Main thread only.
//
// "n": a 7-byte header nothing reads (written as zeros), then one record per
// definition at the game's record length (binsize entry 9, 38 bytes: fields
// 0-18 as words). "l": the same header, then five arrays of 300 words for the
// slots: x in tiles, y in tiles + 1, ID, DIR, FRAME.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "gamedata/udts.h"

namespace RELOAD {
struct NODE;
}

constexpr int32_t NPC_FIELDS = 19;     // fields 0-18 of NPCTYPE
constexpr int32_t NPC_RECORD_BYTES = 38;  // the length this engine writes
constexpr int32_t NPC_SPEED_STORED_10 = 3;  // a speed of 10 is stored as 3

// ---- Definitions ----------------------------------------------------------------------
// dat gets one definition per whole record. A lump that cannot be opened or
// holds none (or a record length below 2 bytes) gives one default definition,
// shown as "NPC data is corrupt or missing, ...". Another record length than
// 38 bytes is reported once per run and read at the game's length, the first
// 19 words of each record (the rest at their defaults).
void LOADNPCD(const std::string& file, std::vector<NPCTYPE>& dat);
// Replaces the lump; at a record length other than 38 bytes it reports and
// writes nothing.
void SAVENPCD(const std::string& file, std::span<const NPCTYPE> dat);
// Field 0-18; another number is reported and reads 0 or changes nothing.
int32_t GETNPCD(const NPCTYPE& npc, int32_t field);
void SETNPCD(NPCTYPE& npc, int32_t field, int32_t value);

// ---- Instances --------------------------------------------------------------------------
// Slots past the lump's 300 (or the array's end) are left alone. A lump that
// cannot be opened leaves every slot empty and is reported.
void LOADNPCL(const std::string& file, std::span<NPCINST> dat);
// Positions are written in tiles rounded to the nearest (a half to even).
void SAVENPCL(const std::string& file, std::span<const NPCINST> dat);
// Frees the zone vector, deletes the walkabout slice (mapdata_hooks) and
// resets every field.
void CLEANNPCINST(NPCINST& inst);
void CLEANNPCL(std::span<NPCINST> dat);

// The "npcs" document: one "npc" child (value: the slot) per slot whose ID is
// not 0. offset is the save-position offset in tiles (LOAD_MAP_POS_SAVE_OFFSET),
// subtracted from positions on saving and added back on loading.
void SAVE_NPC_INSTANCES(const std::string& filename, std::span<const NPCINST> npcs);
void SAVE_NPC_INSTANCES(RELOAD::NODE* node, std::span<const NPCINST> npcs);
void SAVE_NPC_INSTANCE(RELOAD::NODE* parent, int32_t index, const NPCINST& npc,
                       XYPAIR offset = {});
// Every slot is emptied, then filled from its "npc" child when there is one.
// A missing file changes nothing (logged).
void LOAD_NPC_INSTANCES(const std::string& filename, std::span<NPCINST> npcs);
void LOAD_NPC_INSTANCES(RELOAD::NODE* node, std::span<NPCINST> npcs);
// Without an "id" child nothing is read; a loaded NPC is visible (ID > 0).
void LOAD_NPC_INSTANCE(RELOAD::NODE* node, NPCINST& npc, XYPAIR offset = {});
