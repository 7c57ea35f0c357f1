/*
 * Fills a MAPDATA from the open game's lumps and gives the map-data modules whole-buffer byte
 * reads and writes. LOAD builds on LOAD_FOR_MINIMAP, whose first tile layer supplies the WIDE and
 * HIGH that the zone map needs. The byte helpers open and close their own handle on each call and
 * keep no state.
 */
#include "gamedata/mapdata.h"

#include <algorithm>

#include "foundation/errors.h"
#include "foundation/files.h"
#include "gamedata/doors.h"
#include "gamedata/general.h"
#include "gamedata/mapdata_internal.h"
#include "gamedata/npcs.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "storage/filelayer.h"
#include "storage/records.h"

// ---- Lump bytes shared by the map-data modules ------------------------------------------

bool read_lump_bytes(const std::string& file, int64_t offset, size_t n,
                     std::vector<uint8_t>& out, int64_t& length) {
    // Both outputs are reset before the open, so a failure leaves n zero bytes and a length of 0.
    out.assign(n, 0);
    length = 0;
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fh) != 0) return false;
    length = file_lof(fh);
    // File positions count from 1, hence offset + 1. With n of 0 the call only fetches the length.
    if (n > 0) file_get(fh, offset + 1, out.data(), n);
    file_close(fh);
    return true;
}

bool write_lump_bytes(const std::string& file, const std::vector<uint8_t>& bytes) {
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_WRITE, fh) != 0) {
        showerror("Couldn't save " + file);
        return false;
    }
    const bool ok = file_put(fh, 1, bytes.data(), bytes.size());
    file_close(fh);
    if (!ok) showerror("Couldn't save " + file);
    return ok;
}

// ---- MAPDATA ----------------------------------------------------------------------------

namespace {
constexpr int32_t GMAP_BINSIZE_ID = 4;
}

MAPDATA::~MAPDATA() {
    CLEANNPCL(NPC);
    ID = -1;
}

void MAPDATA::LOAD_FOR_MINIMAP(int32_t id) {
    ID = id;
    // The buffer reaches at least to gmapLayersBelow, so the default below can be set however
    // short the record is.
    GMAP.assign(static_cast<size_t>(std::max(DIMBINSIZE(GMAP_BINSIZE_ID) + 1, gmapLayersBelow + 1)),
                0);
    LOADRECORD(GMAP, GAME + ".map", GETBINSIZE(GMAP_BINSIZE_ID) / 2, id);
    if (GMAP[gmapLayersBelow] == 0) GMAP[gmapLayersBelow] = 2;
    LOADTILEMAPS(TILES, MAPLUMPNAME(id, "t"));
    WIDE = TILES.empty() ? 0 : TILES[0].WIDE;
    HIGH = TILES.empty() ? 0 : TILES[0].HIGH;
    LOADTILEMAP(PASS, MAPLUMPNAME(id, "p"));
}

void MAPDATA::LOAD(int32_t id) {
    LOAD_FOR_MINIMAP(id);
    NAME = GETMAPNAME(id);
    LOADTILEMAP(FOEMAP, MAPLUMPNAME(id, "e"));
    const std::string zonefile = MAPLUMPNAME(id, "z");
    // The empty zone map comes first, because the lump is optional and its size depends on the
    // layers already loaded.
    CLEANZONEMAP(ZMAP, WIDE, HIGH);
    if (ISFILE(zonefile)) LOADZONEMAP(ZMAP, zonefile);
    LOADNPCL(MAPLUMPNAME(id, "l"), NPC);
    LOADNPCD(MAPLUMPNAME(id, "n"), NPC_DEF);
    CLEANDOORS(DOOR);
    DESERDOORS(GAME + ".dox", DOOR, id);
    CLEANDOORLINKS(DOORLINK);
    DESERDOORLINKS(MAPLUMPNAME(id, "d"), DOORLINK);
}
