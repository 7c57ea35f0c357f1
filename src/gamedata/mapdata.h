// A whole map in one record: its general map record, tile layers, pass and
// foe maps, zones, NPC definitions and instances, doors and door links, read
// from the open game's lumps. The developer tools and the minimap use it; map
// mode keeps the same parts in globals of its own. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "gamedata/udts.h"
#include "gamedata/zonemap.h"
#include "graphics/tilemap.h"

struct MAPDATA {
    int32_t ID = -1;  // -1: nothing loaded
    std::string NAME;
    int32_t WIDE = 0, HIGH = 0;  // of the tile layers
    std::vector<TILEMAP> TILES;
    TILEMAP PASS, FOEMAP;
    ZONEMAP ZMAP;
    // One ".map" record; room for the game's and this engine's record length.
    std::vector<int32_t> GMAP;
    std::array<::DOOR, MAX_DOORS> DOOR;
    std::array<::DOORLINK, MAX_DOORLINKS> DOORLINK;
    std::vector<NPCTYPE> NPC_DEF;
    std::array<NPCINST, MAX_NPC_INSTANCES> NPC;

    MAPDATA() = default;
    MAPDATA(const MAPDATA&) = delete;
    MAPDATA& operator=(const MAPDATA&) = delete;
    // Frees the tiles, zones and instances (their slices too); ID becomes -1.
    ~MAPDATA();
    XYPAIR SIZE() const { return {WIDE, HIGH}; }

    // What the minimap needs: ID, GMAP (a stored 0 in word 31 read as 2), the
    // tile layers of "t" with the size of layer 0, and PASS from "p".
    void LOAD_FOR_MINIMAP(int32_t id);
    // Everything: also NAME, FOEMAP ("e"), the zones ("z", or an empty zone
    // map of the map's size without that lump), the instances ("l"), the
    // definitions ("n"), the doors (".dox") and the links ("d").
    void LOAD(int32_t id);
};
