// Map state files.
#include "game/yetmore2_mapstate.h"

#include <cctype>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/moresubs_reset.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/npcs.h"
#include "gamedata/scripterr.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemap.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "storage/filelayer.h"

namespace {

// Every suffix ends in ".tmp", which DELETETEMPS relies on to recognise these files; a part with
// another ending would survive that clean-up.
const char* const SUFFIX_GMAP = "_map.tmp";
const char* const SUFFIX_NPCL = "_l.reld.tmp";
const char* const SUFFIX_NPCD = "_n.tmp";
const char* const SUFFIX_TILEMAP = "_t.tmp";
const char* const SUFFIX_PASSMAP = "_p.tmp";
const char* const SUFFIX_ZONEMAP = "_z.tmp";

std::string size_text(XYPAIR size) {
    return std::to_string(size.X) + "*" + std::to_string(size.Y);
}

// The size messages go to the running script command when there is one, so
// that the author sees which command met the stale state.
void report_size(const char* routine, int32_t map, const std::string& prefix, const char* suffix,
                 const std::string& msg) {
    if (INSIDEINTERPRETER) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + msg, 4);
    } else {
        DEBUG(std::string(routine) + "(" + MAPSTATETEMP(map, prefix) + suffix + "): " + msg);
    }
}

// Whether a tile or wall state file has the size of the current map's own
// lump; a mismatch is reported. The current map, not `map`: a script slot's
// number names no map, and the state must fit the map it is loaded into.
bool state_fits_lump(const char* routine, const char* what, const char* suffix, int32_t map,
                     const std::string& prefix, const std::string& lumpkind) {
    // Only the two headers are compared, before any live data is touched, so a refusal leaves
    // MAPTILES or PASS exactly as they were.
    TILEMAPINFO mapinfo, stateinfo;
    GETTILEMAPINFO(MAPLUMPNAME(GAM.MAP.ID, lumpkind), mapinfo);
    GETTILEMAPINFO(MAPSTATETEMP(map, prefix) + suffix, stateinfo);
    if (mapinfo.SIZE() == stateinfo.SIZE()) return true;
    report_size(routine, map, prefix, suffix,
                std::string(what) + size_text(stateinfo.SIZE()) + ", while the map is size " +
                    size_text(mapinfo.SIZE()));
    return false;
}

// Takes one bit, not a mask: the switch compares the whole value, so two bits combined would reach
// default and save nothing. SAVEMAPSTATE_BITMASK does the splitting.
void save_part(int32_t part, int32_t map, const std::string& prefix) {
    switch (part) {
        case MAPPART_GMAP: SAVEMAPSTATE_GMAP(map, prefix); break;
        case MAPPART_NPCL: SAVEMAPSTATE_NPCL(map, prefix); break;
        case MAPPART_NPCD: SAVEMAPSTATE_NPCD(map, prefix); break;
        case MAPPART_TILEMAP: SAVEMAPSTATE_TILEMAP(map, prefix); break;
        case MAPPART_PASSMAP: SAVEMAPSTATE_PASSMAP(map, prefix); break;
        case MAPPART_ZONEMAP: SAVEMAPSTATE_ZONEMAP(map, prefix); break;
        default: break;
    }
}

// The loading twin of save_part, with the same one-bit rule; dontfallback is handed on unchanged,
// so each part decides on its own whether to use its lump.
void load_part(int32_t part, int32_t map, const std::string& prefix, bool dontfallback) {
    switch (part) {
        case MAPPART_GMAP: LOADMAPSTATE_GMAP(map, prefix, dontfallback); break;
        case MAPPART_NPCL: LOADMAPSTATE_NPCL(map, prefix, dontfallback); break;
        case MAPPART_NPCD: LOADMAPSTATE_NPCD(map, prefix, dontfallback); break;
        case MAPPART_TILEMAP: LOADMAPSTATE_TILEMAP(map, prefix, dontfallback); break;
        case MAPPART_PASSMAP: LOADMAPSTATE_PASSMAP(map, prefix, dontfallback); break;
        case MAPPART_ZONEMAP: LOADMAPSTATE_ZONEMAP(map, prefix, dontfallback); break;
        default: break;
    }
}

// The order here is the order of saving and loading. Tiles must stay ahead of zones:
// LOADMAPSTATE_TILEMAP sets MAPSIZETILES, and LOADMAPSTATE_ZONEMAP then measures the zone state
// against it.
constexpr int32_t PART_BITS[] = {MAPPART_GMAP,    MAPPART_NPCL,    MAPPART_NPCD,
                                 MAPPART_TILEMAP, MAPPART_PASSMAP, MAPPART_ZONEMAP};
// Entry i is the file suffix of PART_BITS[i]. DELETEMAPSTATE pairs the two arrays by index, so a
// part added or moved in one must be added or moved in the other, or another part's file gets
// deleted.
const char* const PART_SUFFIXES[] = {SUFFIX_GMAP,    SUFFIX_NPCL,    SUFFIX_NPCD,
                                     SUFFIX_TILEMAP, SUFFIX_PASSMAP, SUFFIX_ZONEMAP};

bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}
// The length test must come first: the sizes are unsigned, so for a name shorter than the suffix
// the subtraction would wrap and compare would throw.
bool ends_with(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Map 12 with prefix "map" gives TMPDIR + "map12", and the tile suffix makes that "map12_t.tmp".
// No separator is inserted, so TMPDIR has to end with its own.
std::string MAPSTATETEMP(int32_t map, const std::string& prefix) {
    return TMPDIR + prefix + std::to_string(map);
}

// ---- Saving ---------------------------------------------------------------------------------

void SAVEMAPSTATE_GMAP(int32_t map, const std::string& prefix) {
    const std::string file = MAPSTATETEMP(map, prefix) + SUFFIX_GMAP;
    std::vector<uint8_t> bytes(GMAP.size() * 4);
    for (size_t i = 0; i < GMAP.size(); i++) {
        // Going through unsigned keeps the bit pattern of negative values: -2 becomes FE FF FF FF,
        // lowest byte first, whatever the byte order of the machine.
        const uint32_t w = static_cast<uint32_t>(GMAP[i]);
        for (size_t b = 0; b < 4; b++) bytes[i * 4 + b] = static_cast<uint8_t>(w >> (8 * b));
    }
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_WRITE, fh) != 0) {
        DEBUG("Couldn't save map state " + file);
        return;
    }
    // A failed write is only logged, and the handle is closed either way. LOADMAPSTATE_GMAP reads
    // from the same position 1.
    if (!file_put(fh, 1, bytes.data(), bytes.size())) DEBUG("Couldn't save map state " + file);
    file_close(fh);
}

void SAVEMAPSTATE_NPCL(int32_t map, const std::string& prefix) {
    SAVE_NPC_INSTANCES(MAPSTATETEMP(map, prefix) + SUFFIX_NPCL, NPC);
}

void SAVEMAPSTATE_NPCD(int32_t map, const std::string& prefix) {
    SAVENPCD(MAPSTATETEMP(map, prefix) + SUFFIX_NPCD, NPCS);
}

void SAVEMAPSTATE_TILEMAP(int32_t map, const std::string& prefix) {
    SAVETILEMAPS(MAPTILES, MAPSTATETEMP(map, prefix) + SUFFIX_TILEMAP);
}

void SAVEMAPSTATE_PASSMAP(int32_t map, const std::string& prefix) {
    SAVETILEMAP(PASS, MAPSTATETEMP(map, prefix) + SUFFIX_PASSMAP);
}

void SAVEMAPSTATE_ZONEMAP(int32_t map, const std::string& prefix) {
    SAVEZONEMAP(ZMAP, MAPSTATETEMP(map, prefix) + SUFFIX_ZONEMAP);
}

// Bits that match no entry of PART_BITS are ignored, and a mask of 0 writes nothing.
void SAVEMAPSTATE_BITMASK(int32_t map, int32_t mask, const std::string& prefix) {
    for (int32_t bit : PART_BITS) {
        if (mask & bit) save_part(bit, map, prefix);
    }
}

// ---- Loading --------------------------------------------------------------------------------

void LOADMAPSTATE_GMAP(int32_t map, const std::string& prefix, bool dontfallback) {
    const std::string file = MAPSTATETEMP(map, prefix) + SUFFIX_GMAP;
    if (!ISFILE(file)) {
        // The fallback treats map as a real map number. For a script slot it would fetch an
        // unrelated map's lump, slot 3 reading map 3, so slot loads need dontfallback.
        if (!dontfallback) LOADMAP_GMAP(map);
        return;
    }
    // The reload flags are cleared only once a state file is known to exist; on the early return
    // above, this function leaves them alone.
    LUMP_RELOADING.GMAP.DIRTY = NO;
    LUMP_RELOADING.GMAP.CHANGED = NO;
    int32_t fh = 0;
    if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fh) == 0) {
        // A file shorter than GMAP leaves the rest 0: reads past the end are zeros.
        std::vector<uint8_t> bytes(GMAP.size() * 4, 0);
        file_get(fh, 1, bytes.data(), bytes.size());
        file_close(fh);
        for (size_t i = 0; i < GMAP.size(); i++) {
            // Reverses the saving loop: FE FF FF FF is gathered into 0xFFFFFFFE and cast back to
            // -2.
            uint32_t w = 0;
            for (size_t b = 0; b < 4; b++) w |= static_cast<uint32_t>(bytes[i * 4 + b]) << (8 * b);
            GMAP[i] = static_cast<int32_t>(w);
        }
    }
    // Must follow the loop, so that it sees the complete new GMAP. It also runs when the open
    // failed and GMAP kept its old values.
    GMAP_UPDATES();
}

void LOADMAPSTATE_NPCL(int32_t map, const std::string& prefix, bool dontfallback) {
    const std::string file = MAPSTATETEMP(map, prefix) + SUFFIX_NPCL;
    if (!ISFILE(file)) {
        if (!dontfallback) LOADMAP_NPCL(map);
        return;
    }
    LOAD_NPC_INSTANCES(file, NPC);
    // Needed after a change to either the instances or the definitions, so LOADMAPSTATE_NPCD calls
    // it too. When both parts are loaded from files, this first call still works with the old
    // definitions.
    VISNPC();
}

void LOADMAPSTATE_NPCD(int32_t map, const std::string& prefix, bool dontfallback) {
    const std::string file = MAPSTATETEMP(map, prefix) + SUFFIX_NPCD;
    if (!ISFILE(file)) {
        if (!dontfallback) LOADMAP_NPCD(map);
        return;
    }
    LOADNPCD(file, NPCS);
    VISNPC();
    RESET_NPC_GRAPHICS();
}

void LOADMAPSTATE_TILEMAP(int32_t map, const std::string& prefix, bool dontfallback) {
    const std::string file = MAPSTATETEMP(map, prefix) + SUFFIX_TILEMAP;
    // ISFILE is tested first, so a missing file, which is an ordinary case, falls through to the
    // lump without a size report.
    if (!ISFILE(file) ||
        !state_fits_lump("loadmapstate_tilemap", " Tried to load saved tilemap state which is size ",
                         SUFFIX_TILEMAP, map, prefix, "t")) {
        if (!dontfallback) LOADMAP_TILEMAP(map);
        return;
    }
    LUMP_RELOADING.MAPTILES.DIRTY = NO;
    LUMP_RELOADING.MAPTILES.CHANGED = NO;
    LOADTILEMAPS(MAPTILES, file, false);
    // Layer 0 stands for the size of the whole map, and no layers at all gives 0*0. The slices and
    // the zone loader come after this and need the new value.
    MAPSIZETILES = MAPTILES.empty() ? XYPAIR{} : MAPTILES[0].SIZE();
    UPDATE_MAP_SLICES_FOR_NEW_TILEMAP();
    // Only hero 0 is cropped here, once the new tiles and MAPSIZETILES are in place.
    CROPPOSITION(HEROX(0), HEROY(0), 20);
}

void LOADMAPSTATE_PASSMAP(int32_t map, const std::string& prefix, bool dontfallback) {
    const std::string file = MAPSTATETEMP(map, prefix) + SUFFIX_PASSMAP;
    // Walls are measured against the current map's "p" lump rather than MAPSIZETILES, so unlike
    // the zone loader this one does not depend on the tiles having been loaded first.
    if (!ISFILE(file) ||
        !state_fits_lump("loadmapstate_passmap", "tried to load saved passmap state which is size ",
                         SUFFIX_PASSMAP, map, prefix, "p")) {
        if (!dontfallback) LOADMAP_PASSMAP(map);
        return;
    }
    LUMP_RELOADING.PASSMAP.DIRTY = NO;
    LUMP_RELOADING.PASSMAP.CHANGED = NO;
    LOADTILEMAP(PASS, file);
}

void LOADMAPSTATE_ZONEMAP(int32_t map, const std::string& prefix, bool dontfallback) {
    const std::string file = MAPSTATETEMP(map, prefix) + SUFFIX_ZONEMAP;
    if (!ISFILE(file)) {
        if (!dontfallback) LOADMAP_ZONEMAP(map);
        return;
    }
    LUMP_RELOADING.ZONEMAP.DIRTY = NO;
    LUMP_RELOADING.ZONEMAP.CHANGED = NO;
    // The zone size is checked only after loading, so on a mismatch ZMAP already holds the
    // wrong-sized state and has to be replaced below instead of merely refused.
    LOADZONEMAP(ZMAP, file);
    const XYPAIR zsize{ZMAP.WIDE, ZMAP.HIGH};
    if (zsize == MAPSIZETILES) return;
    report_size("loadmapstate_zonemap", map, prefix, SUFFIX_ZONEMAP,
                "tried to load saved zonemap state which is size " + size_text(zsize) +
                    ", while the map is size " + size_text(MAPSIZETILES));
    // With a 40*30 state on a 50*30 map, dontfallback leaves an empty 50*30 zone map; otherwise
    // the zones of map's lump are loaded over the state.
    if (dontfallback) {
        CLEANZONEMAP(ZMAP, MAPSIZETILES.X, MAPSIZETILES.Y);
    } else {
        LOADMAP_ZONEMAP(map);
    }
}

// Each part falls back separately: if only the tile file exists, tiles come from the state and
// walls from the lump.
void LOADMAPSTATE_BITMASK(int32_t map, int32_t mask, const std::string& prefix, bool dontfallback) {
    for (int32_t bit : PART_BITS) {
        if (mask & bit) load_part(bit, map, prefix, dontfallback);
    }
}

// ---- Deleting -------------------------------------------------------------------------------

void DELETEMAPSTATE(int32_t map, int32_t mask, const std::string& prefix) {
    const std::string start = MAPSTATETEMP(map, prefix);
    for (size_t i = 0; i < std::size(PART_BITS); i++) {
        if (mask & PART_BITS[i]) SAFEKILL(start + PART_SUFFIXES[i]);
    }
}

void DELETETEMPS() {
    for (const std::string& name : list_files(TMPDIR, "*", true)) {
        // The lower-cased copy is only for matching. KILLFILE gets the original spelling, since a
        // case-sensitive file system would not find the lowered one.
        std::string lower = name;
        // tolower is undefined for negative values other than EOF, so bytes above 127 must go
        // through unsigned char.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The match is on the two ends of the name, with no look at the number or part between
        // them, so "map12_t.tmp" and "state3_z.tmp" go, and so would "mapother.tmp".
        if ((starts_with(lower, "map") || starts_with(lower, "state")) && ends_with(lower, ".tmp")) {
            KILLFILE(TMPDIR + name);
        }
    }
}
