// Zone maps: author-defined, possibly overlapping sets of a map's tiles, each
// with an id, a name and three extra integers, and their lump "z" of each map
// (a RELOAD document, named by MAPLUMPNAME). Main thread only.
//
// Each tile has a 16-bit vector. Bit s (0-14) says the tile belongs to the
// zone whose id stands in slot s of the tile's list; the list is the one of
// its 4 x 4 block, or, when bit 15 is set (a crowded tile), a private list of
// its own in EXTRAID_HASH. In a list 0 marks a slot never used, 65535 one
// whose zone no tile of the block uses any more; used slots come first. A tile
// is in at most 15 zones, and a tile keeps its private list once it has one.
//
// Positions are in tiles; a position outside the map belongs to no zone and
// nothing changes there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/hashtable.h"
#include "foundation/numbers.h"
#include "graphics/tilemap.h"

constexpr int32_t MIN_ZONE_ID = 1;
constexpr int32_t MAX_ZONE_ID = 65534;
constexpr int32_t ZONE_SLOTS = 15;
constexpr uint16_t ZONE_SLOT_UNUSED = 0;      // never used
constexpr uint16_t ZONE_SLOT_FREED = 65535;   // its zone left the block
constexpr uint16_t ZONE_CROWDED_BIT = 0x8000;  // the tile has a private list
constexpr int32_t ZONE_MAX_SIZE = 32678;       // either side, in tiles

struct ZONEINFO {
    int32_t ID = 0;
    std::string NAME;
    int32_t HIDDEN = 0;    // shown or not by the tools; never stored in the lump
    int32_t NUMTILES = 0;  // kept by every set and unset
    int32_t EXTRA[3] = {};
};

// A crowded tile's private list: 15 zone ids (the slot marks as above).
struct ZONEHASHEDSEGMENT {
    uint16_t IDMAP[ZONE_SLOTS] = {};
};

struct ZONEMAP {
    int32_t NUMZONES = 0;
    // In the order the zones were first met. A reference into it stays valid
    // only until the next zone is added.
    std::vector<ZONEINFO> ZONES;
    int32_t WIDE = 0, HIGH = 0;
    int32_t WIDE_SEGMENTS = 0, HIGH_SEGMENTS = 0;  // 4 x 4 blocks across and down
    std::vector<uint16_t> BITMAP;     // WIDE * HIGH vectors, row by row
    std::vector<uint16_t> ZONEIDMAP;  // 16 words a block (15 used), blocks row by row
    // Key x * 65536 + y; values are ZONEHASHEDSEGMENTs the table owns.
    HASHTABLE EXTRAID_HASH;

    ZONEMAP() = default;
    ZONEMAP(const ZONEMAP&) = delete;
    ZONEMAP& operator=(const ZONEMAP&) = delete;
    ~ZONEMAP();
    XYPAIR SIZE() const { return {WIDE, HIGH}; }
};

// Frees what zmap holds and makes it an empty map of the size (each side
// held to 0..32678, a size outside that reported): no zones, no tiles in any.
void CLEANZONEMAP(ZONEMAP& zmap, int32_t wide, int32_t high);
// Frees everything; NUMZONES and the size become 0.
void DELETEZONEMAP(ZONEMAP& zmap);

bool CHECKZONEATTILE(const ZONEMAP& zmap, int32_t id, int32_t x, int32_t y);
// The ids (at most maxid) of the tile's zones in slot order; empty outside the
// map. Map mode and the lump writer pass 65534.
void GETZONESATTILE(const ZONEMAP& zmap, std::vector<int32_t>& zones, int32_t x, int32_t y,
                    int32_t maxid = MAX_ZONE_ID);
// The same as a new integer vector (foundation/vector.h) sorted ascending,
// marked temporary; the caller owns it.
int32_t* GETZONESATTILE(const ZONEMAP& zmap, int32_t x, int32_t y, int32_t maxid = MAX_ZONE_ID);
// The zone's record, appended (all else empty) when the zone is new.
ZONEINFO& GETZONEINFO(ZONEMAP& zmap, int32_t id);
// True on success or when the tile is in the zone already; false outside the
// map or when the tile is in 15 zones. id must lie in 1..65534.
bool SETZONETILE(ZONEMAP& zmap, int32_t id, int32_t x, int32_t y);
void UNSETZONETILE(ZONEMAP& zmap, int32_t id, int32_t x, int32_t y);
// value 0 unsets (true), anything else sets.
bool WRITEZONETILE(ZONEMAP& zmap, int32_t id, int32_t x, int32_t y, int32_t value);
// Bit bitnum (0-7) of each tile byte of tmap says whether the tile is in zone
// id; a tmap without data first becomes a zeroed layer of the zone map's size.
void ZONETOTILEMAP(const ZONEMAP& zmap, TILEMAP& tmap, int32_t id, int32_t bitnum);
// Logs the size, zone count, crowded tiles and memory; with x, y (not -1,
// inside the map) also that tile's vector and list.
void DEBUGZONEMAP(const ZONEMAP& zmap, int32_t x = -1, int32_t y = -1);

// The lump. Loading leaves zmap unchanged when the document cannot be read or
// its root, size or "zones" is wrong; a bad zone id in "zones" keeps the
// zones before it and no tiles. Everything is logged; nothing stops the game.
void LOADZONEMAP(ZONEMAP& zmap, const std::string& filename);
// rect, when given, saves only that part, as a map of its own.
void SAVEZONEMAP(const ZONEMAP& zmap, const std::string& filename, const RECTTYPE* rect = nullptr);

// ---- The steps, named for reference ---------------------------------------------
ZONEINFO& ZONEMAPADDZONEINFO(ZONEMAP& zmap);
void ZONEINFOBOOKKEEPING(ZONEMAP& zmap, int32_t id, int32_t delta);
ZONEHASHEDSEGMENT* ZONEMAPADDEXTRASEGMENT(ZONEMAP& zmap, int32_t x, int32_t y);
// 1 << the first slot of the list holding id, or 0.
uint16_t ZONEBITMASKFROMIDMAP(const uint16_t* idmap, int32_t id);
namespace RELOAD {
struct NODE;
}
void SERIALIZEZONETILES(const ZONEMAP& zmap, RELOAD::NODE* parent, const RECTTYPE& area);
// The "rows" subtree under parent (the document's root).
void DESERIALIZEZONETILES(ZONEMAP& zmap, RELOAD::NODE* parent);
