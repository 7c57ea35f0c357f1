// Map lumps.
#include "game/game_maps.h"

#include <string>

#include "foundation/files.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/npcs.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "gamedata/zonemap.h"
#include "storage/records.h"

LUMPRELOADOPTIONS LUMP_RELOADING;

namespace {

constexpr int32_t MAP_RECORD_BINSIZE = 4;

// The bookkeeping of a fresh load; the hash is the file's before the load.
void loaded(LUMPRELOADSTATE& state, const std::string& file, bool clear_dirty = true) {
    if (clear_dirty) state.DIRTY = NO;
    state.CHANGED = NO;
    state.HASH = static_cast<uint64_t>(FILE_HASH64(file));
}

}  // namespace

void GMAP_UPDATES() {
    if (GMAP.size() > static_cast<size_t>(gmapLayersBelow) && GMAP[gmapLayersBelow] == 0) GMAP[gmapLayersBelow] = 2;
    REFRESH_MAP_SLICE();
    LOADMAPTILESETS(TILESETS, GMAP, true);
    REFRESH_MAP_SLICE_TILESETS();
}

void LOADMAP_GMAP(int32_t map) {
    LUMP_RELOADING.GMAP.DIRTY = NO;
    LUMP_RELOADING.GMAP.CHANGED = NO;
    const int32_t words = GETBINSIZE(MAP_RECORD_BINSIZE) / 2;
    if (GMAP.size() < static_cast<size_t>(words)) GMAP.resize(static_cast<size_t>(words), 0);
    LOADRECORD(GMAP, GAME + ".map", words, map, true);
    GMAP_UPDATES();
}

void LOADMAP_NPCL(int32_t map) {
    const std::string file = MAPLUMPNAME(map, "l");
    loaded(LUMP_RELOADING.NPCL, file, false);
    LOADNPCL(file, NPC);
    VISNPC();
}

void LOADMAP_NPCD(int32_t map) {
    const std::string file = MAPLUMPNAME(map, "n");
    loaded(LUMP_RELOADING.NPCD, file);
    LOADNPCD(file, NPCS);
    VISNPC();
    RESET_NPC_GRAPHICS();
}

void LOADMAP_TILEMAP(int32_t map) {
    const std::string file = MAPLUMPNAME(map, "t");
    loaded(LUMP_RELOADING.MAPTILES, file);
    LOADTILEMAPS(MAPTILES, file, false);
    MAPSIZETILES = MAPTILES.empty() ? XYPAIR{} : MAPTILES[0].SIZE();
    UPDATE_MAP_SLICES_FOR_NEW_TILEMAP();
    CROPPOSITION(HEROX(0), HEROY(0), 20);
}

void LOADMAP_PASSMAP(int32_t map) {
    const std::string file = MAPLUMPNAME(map, "p");
    loaded(LUMP_RELOADING.PASSMAP, file);
    LOADTILEMAP(PASS, file);
}

void LOADMAP_FOEMAP(int32_t map) {
    const std::string file = MAPLUMPNAME(map, "e");
    loaded(LUMP_RELOADING.FOEMAP, file);
    LOADTILEMAP(FOEMAP, file);
}

void LOADMAP_ZONEMAP(int32_t map) {
    const std::string file = MAPLUMPNAME(map, "z");
    LUMP_RELOADING.ZONEMAP.DIRTY = NO;
    LUMP_RELOADING.ZONEMAP.CHANGED = NO;
    if (ISFILE(file)) {
        LUMP_RELOADING.ZONEMAP.HASH = static_cast<uint64_t>(FILE_HASH64(file));
        LOADZONEMAP(ZMAP, file);
    } else {
        CLEANZONEMAP(ZMAP, MAPSIZETILES.X, MAPSIZETILES.Y);
        LUMP_RELOADING.ZONEMAP.HASH = 0;
    }
}

void LOADMAP_BITMASK(int32_t map, int32_t mask) {
    if (mask & MAPPART_GMAP) LOADMAP_GMAP(map);
    if (mask & MAPPART_NPCL) LOADMAP_NPCL(map);
    if (mask & MAPPART_NPCD) LOADMAP_NPCD(map);
    if (mask & MAPPART_TILEMAP) LOADMAP_TILEMAP(map);
    if (mask & MAPPART_PASSMAP) LOADMAP_PASSMAP(map);
    if (mask & MAPPART_ZONEMAP) LOADMAP_ZONEMAP(map);
}
