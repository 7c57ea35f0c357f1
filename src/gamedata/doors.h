// The doors of the maps (game-wide lump GAME + ".dox") and the door links of
// one map (its "d" lump). Records DOOR and DOORLINK are in gamedata/udts.h.
// Main thread only.
//
// ".dox": a 600-byte record per map at 600 * map, no header: 100 x words,
// 100 (y + 1) words, 100 unsigned flag words (bit 0: the door exists).
// "d": a 7-byte header, then five arrays of 200 words: SOURCE, DEST,
// DEST_MAP, TAG1, TAG2.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gamedata/udts.h"

// Reads the map's record into the first 100 doors; a lump that cannot be
// opened leaves them as they are. Flag bits other than bit 0 are shown once
// per run as game data the engine does not know.
void DESERDOORS(const std::string& filename, std::span<DOOR> doors, int32_t record);
// Writes the map's record in place; the other maps' records are kept.
void SERDOORS(const std::string& filename, std::span<const DOOR> doors, int32_t record);
void CLEANDOORS(std::span<DOOR> doors);
// One door of any map of the open game; false (nothing read) for a door
// outside 0-99, a map outside 0..GEN(genLastMap) or a lump that cannot be opened.
bool READ_ONE_DOOR(DOOR& thisdoor, int32_t map_id, int32_t door_id);

// Reads the first 200 links; a lump that cannot be opened is logged and
// leaves them as they are.
void DESERDOORLINKS(const std::string& filename, std::span<DOORLINK> links);
// Replaces the lump. Without withhead the 7 header bytes are written as zeros.
void SERDOORLINKS(const std::string& filename, std::span<const DOORLINK> links,
                  bool withhead = true);
// Every link unused (SOURCE -1, the rest 0).
void CLEANDOORLINKS(std::span<DOORLINK> links);
