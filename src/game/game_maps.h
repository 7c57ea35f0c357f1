// Map lumps: each part of map n loaded from the working folder into the
// current-map globals of the play state, with the bookkeeping that live
// reloading compares. Main thread only.
#pragma once

#include <cstdint>

#include <span>
#include <string>

#include "foundation/common.h"
#include "gamedata/udts.h"

struct LUMPRELOADSTATE {
    int32_t MODE = 0;
    int32_t DIRTY = NO;    // the game changed the loaded copy
    int32_t CHANGED = NO;  // the file changed since it was loaded
    uint64_t HASH = 0;     // FILE_HASH64 of the file as loaded
};

struct LUMPRELOADOPTIONS {
    LUMPRELOADSTATE GMAP, MAPTILES, PASSMAP, FOEMAP, ZONEMAP, NPCL, NPCD, ZVP;
};
extern LUMPRELOADOPTIONS LUMP_RELOADING;

// The part bits of LOADMAP_BITMASK and the map-state files; the
// formation-set map has none.
enum MAPPARTBITS : int32_t {
    MAPPART_GMAP = 1,
    MAPPART_NPCL = 2,
    MAPPART_NPCD = 4,
    MAPPART_TILEMAP = 8,
    MAPPART_PASSMAP = 16,
    MAPPART_ZONEMAP = 32,
};

// None checks that map is the current one.
void LOADMAP_GMAP(int32_t map);
void LOADMAP_NPCL(int32_t map);
void LOADMAP_NPCD(int32_t map);
// Also clamps (or wraps) the leader into the new map before anything else.
void LOADMAP_TILEMAP(int32_t map);
void LOADMAP_PASSMAP(int32_t map);
void LOADMAP_FOEMAP(int32_t map);
// A map without a zone lump gets an empty zone map the tile map's size.
void LOADMAP_ZONEMAP(int32_t map);
// The parts whose bits are set, in the order of the bits.
void LOADMAP_BITMASK(int32_t map, int32_t mask);
// After GMAP changed: word 31 = 0 becomes 2, the slices and tilesets follow.
void GMAP_UPDATES();

// ---- Entering a map and doors ---------------------------------------------------------------

// An upward hook: what entering a map asks of the developer tools, which
// fill it. A null member does nothing.
struct MapEntryHooks {
    // During test play, before a map is entered: copies the current map's
    // lumps to backups in TMPDIR.
    void (*make_map_backups)() = nullptr;
};
extern MapEntryHooks mapentry_hooks;

// Brings the current-map globals, slices, caterpillar and scripts in line
// with GAM.MAP.ID. afterbat: back from a battle on the same map.
void PREPARE_MAP(bool afterbat, bool afterload);
void USEDOOR(int32_t door, bool fadescreen = true);
// The lowest existing door of the current map on the tile, or -1.
int32_t FIND_DOOR(XYPAIR tilepos);
// Uses the door under the leader, if any.
void CHECKDOORS();
// The link door takes now on map (-1 the current one); link is untouched
// when the answer is false.
bool FIND_DOORLINK(DOORLINK& link, int32_t door, int32_t map = -1);
// The first link of door whose tags both hold, or -1.
int32_t FIND_DOORLINK_ID(int32_t door, const DOOR& thisdoor, std::span<const DOORLINK> links);
// A formation of the set, or -1 for a set without one.
int32_t RANDOM_FORMATION(int32_t set);
// The slot RANDOM_FORMATION stopped on last; kept for the whole run.
extern int32_t FORMATION_CURSOR;
