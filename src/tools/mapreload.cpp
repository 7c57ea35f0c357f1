// The map-mode reload pass (mapreload.h).
#include "tools/mapreload.h"

#include <algorithm>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "game/yetmore2_mapstate.h"
#include "gamedata/doors.h"
#include "gamedata/general.h"
#include "gamedata/npcs.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "gamedata/zonemap.h"
#include "storage/records.h"
#include "tools/editorlink.h"
#include "tools/livereload.h"

namespace testplay {

namespace {

constexpr int32_t MAP_RECORD_BINSIZE = 4;
// Word of GMAP that holds the music: 0 is silence and a positive n means song n - 1.
constexpr int32_t GMAP_MUSIC = 1;

std::string current_lump(const std::string& letter) {
    return MAPLUMPNAME(GAM.MAP.ID, letter);
}

// Builds the path of a map's saved state file. Suffixes such as "_t.tmp" or "_l.reld.tmp" tell the
// parts apart, so one part can be forgotten while the others stay.
std::string remembered(int32_t map, const std::string& suffix) {
    return MAPSTATETEMP(map, "map") + suffix;
}

uint64_t hash_of(const std::string& file) {
    return static_cast<uint64_t>(FILE_HASH64(file));
}

void log_reload(const char* what, const char* part, const LUMPRELOADSTATE& st) {
    DEBUGINFO(std::string(what) + " " + part + ".dirty=" + std::to_string(st.DIRTY) + " " + part +
              ".changed=" + std::to_string(st.CHANGED) + " " + part + ".mode=" + std::to_string(st.MODE));
}

int32_t map_record_words() {
    // The record size is in bytes and a word takes two, so a record of 40 bytes has 20 words.
    return GETBINSIZE(MAP_RECORD_BINSIZE) / 2;
}

// The current map's record of the ".map" lump into the words of GMAP that
// do (tile_words) or do not travel with the tilemap.
void take_gmap_words(bool tile_words) {
    // Sized to the larger of GMAP and the file's record so that record[i] exists for each word of
    // GMAP. Words that a shorter record lacks are taken as 0.
    std::vector<int32_t> record(std::max<size_t>(GMAP.size(), static_cast<size_t>(map_record_words())), 0);
    LOADRECORD(record, GAME + ".map", map_record_words(), GAM.MAP.ID, true);
    for (size_t i = 0; i < GMAP.size(); i++)
        if (GMAP_INDEX_AFFECTS_TILES(static_cast<int32_t>(i)) == tile_words) GMAP[i] = record[i];
}

// The rule of the parts with a dirty flag: a changed lump of the current
// map, taken over by reload(merge) as its mode says.
template <typename Reload>
void changed_part(LUMPRELOADSTATE& st, uint64_t hash, bool can_merge, Reload reload) {
    // An equal hash means the content is what was last loaded, as when a lump is reported twice,
    // so nothing is marked or reloaded.
    if (hash == st.HASH) return;
    st.CHANGED = YES;
    // Once the game has changed the part, mode 1 discards those changes, mode -1 merges if the
    // part can be merged, and mode 2 waits with CHANGED left set. An unchanged part gets a full
    // load in any mode but 0, even -1, because there is nothing of the game's to merge.
    if (st.DIRTY != NO) {
        if (st.MODE == 1) reload(false);
        else if (st.MODE == -1 && can_merge) reload(true);
    } else if (st.MODE != 0) {
        reload(false);
    }
}

LUMPRELOADSTATE* part_of_letter(char letter) {
    // These six letters are the whole list of map parts. The null for any other letter makes
    // TRY_RELOAD_MAP_LUMP refuse the lump, and its switch relies on that.
    switch (letter) {
        case 't': return &LUMP_RELOADING.MAPTILES;
        case 'p': return &LUMP_RELOADING.PASSMAP;
        case 'e': return &LUMP_RELOADING.FOEMAP;
        case 'z': return &LUMP_RELOADING.ZONEMAP;
        case 'l': return &LUMP_RELOADING.NPCL;
        case 'n': return &LUMP_RELOADING.NPCD;
        default: return nullptr;
    }
}

// Decides whether the editor touched an NPC slot. Only position, ID, direction and frame count; a
// difference in any other field goes unnoticed by the merge.
bool same_npc(const NPCINST& a, const NPCINST& b) {
    return a.X == b.X && a.Y == b.Y && a.ID == b.ID && a.DIR == b.DIR && a.FRAME == b.FRAME;
}

}  // namespace

void MAKE_MAP_BACKUPS() {
    WRITEABLECOPYFILE(current_lump("t"), TMPDIR + "mapbackup.t");
    WRITEABLECOPYFILE(current_lump("p"), TMPDIR + "mapbackup.p");
    WRITEABLECOPYFILE(current_lump("l"), TMPDIR + "mapbackup.l");
    // This lump holds the records of all maps, so its backup also shows which other maps were
    // edited.
    WRITEABLECOPYFILE(GAME + ".map", TMPDIR + "mapbackup.map");
}

void TRY_TO_RELOAD_LUMPS_ONMAP() {
    // The general pass goes first because the loop below empties the set: a lump still there is
    // either a map part or gets logged and dropped.
    TRY_RELOAD_LUMPS_ANYWHERE();
    while (!MODIFIED_LUMPS.empty()) {
        // Taken out first: the reloads' dialogs may append entries.
        const std::string name = MODIFIED_LUMPS.front();
        // Removing the entry before looking at it also guarantees progress, since each round
        // shortens the list whether or not a rule matches.
        MODIFIED_LUMPS.erase(MODIFIED_LUMPS.begin());
        const std::string extn = JUSTEXTENSION(name);
        if (extn == "map") {
            RELOAD_MAP_LUMP();
        } else if (extn == "dox") {
            DESERDOORS(GAME + ".dox", GAM.MAP.DOOR, GAM.MAP.ID);
        } else if (TRY_RELOAD_MAP_LUMP(TRIMEXTENSION(name), extn)) {
        } else if (extn == "tap") {
            RELOADTILEANIMATIONS(TILESETS, GMAP);
        } else if (extn == "dt1") {
            WRITEABLECOPYFILE(GAME + ".dt1", TMPDIR + "dt1.tmp");
        } else if (extn == "for") {
            WRITEABLECOPYFILE(GAME + ".for", TMPDIR + "for.tmp");
        } else {
            // The entry is already gone, so an unknown lump is logged once and not tried again.
            DEBUGINFO("did not reload " + name);
        }
    }
}

bool TRY_RELOAD_MAP_LUMP(const std::string& basename, const std::string& extn) {
    // Lump names carry the map number in two ways. "game.t05" has it in the three-letter
    // extension, so x is 5; "123.t" has it in the base name, so x is -1 and b is 123. A base name
    // counts only from 100 up and only when the extension gave no number.
    const int32_t x = extn.size() == 3 ? STR2INT(extn.substr(1), -1) : -1;
    const int32_t b = STR2INT(basename, -1);
    const int32_t map = (b >= 100 && x == -1) ? b : x;
    if (map < 0 || extn.empty()) return false;
    const char letter = extn[0];
    LUMPRELOADSTATE* part = part_of_letter(letter);
    if (!part) return false;

    if (map != GAM.MAP.ID) {
        const std::string suffix = std::string("_") + letter + (letter == 'l' ? ".reld.tmp" : ".tmp");
        // Another map isn't loaded, so only its saved state has to go; otherwise the old state
        // would hide the edit on the next visit. Mode 0 keeps that state.
        if (part->MODE != 0) SAFEKILL(remembered(map, suffix));
        return true;
    }

    // Hashed once here for comparison. The reload functions store the hash themselves when they
    // take the file over.
    const uint64_t h = hash_of(current_lump(std::string(1, letter)));
    switch (letter) {
        case 't': changed_part(*part, h, true, RELOADMAP_TILEMAP_AND_TILESETS); break;
        case 'p': changed_part(*part, h, true, RELOADMAP_PASSMAP); break;
        case 'e':
            if (h != part->HASH) {
                part->CHANGED = YES;
                // The foe map ignores the dirty flag and reloads at once only in mode 1. In the
                // other modes the change is just recorded.
                if (part->MODE == 1) RELOADMAP_FOEMAP();
            }
            break;
        // With merging ruled out, changed_part passes only false, so the lambda can ignore its
        // argument.
        case 'z': changed_part(*part, h, false, [](bool) { RELOADMAP_ZONEMAP(); }); break;
        case 'l':
            if (h != part->HASH) {
                part->CHANGED = YES;
                // NPC instances don't consult the dirty flag either: mode -1 merges, and modes 1
                // and 2 load the file in full.
                if (part->MODE != 0) RELOADMAP_NPCL(part->MODE == -1);
            }
            break;
        // Only 'n' can get here, because part_of_letter has turned away all other letters.
        default: changed_part(*part, h, false, [](bool) { RELOADMAP_NPCD(); }); break;
    }
    return true;
}

void RELOAD_MAP_LUMP() {
    std::vector<int32_t> mask(static_cast<size_t>(std::max(DIMBINSIZE(MAP_RECORD_BINSIZE) + 1, map_record_words())));
    // Words that travel with the tilemap are masked out, so an edit to those alone doesn't count
    // as a general change. RELOADMAP_TILEMAP_AND_TILESETS brings them in.
    for (size_t i = 0; i < mask.size(); i++) mask[i] = GMAP_INDEX_AFFECTS_TILES(static_cast<int32_t>(i)) ? NO : YES;
    std::vector<int32_t> differs;
    if (!COMPARE_FILES_BY_RECORD(differs, GAME + ".map", TMPDIR + "mapbackup.map", map_record_words(),
                                 mask.data())) {
        DEBUG("reload_MAP_lump: couldn't compare!");
        return;
    }
    LUMPRELOADSTATE& st = LUMP_RELOADING.GMAP;
    // Each edited map, the current one included, loses its saved general data unless the mode is
    // 0.
    for (size_t map = 0; map < differs.size(); map++)
        if (differs[map] != 0 && st.MODE != 0) SAFEKILL(remembered(static_cast<int32_t>(map), "_map.tmp"));
    const size_t current = static_cast<size_t>(GAM.MAP.ID);
    // The current map may lie beyond the compared records or be unchanged; either way the live
    // data stays.
    if (current >= differs.size() || differs[current] == 0) return;
    st.CHANGED = YES;
    // The game's own changes give way only in mode 1; without such changes any mode but 0 reloads.
    if (st.DIRTY != NO ? st.MODE == 1 : st.MODE != 0) RELOADMAP_GMAP_NO_TILESETS();
}

void RELOADMAP_GMAP_NO_TILESETS() {
    LUMPRELOADSTATE& st = LUMP_RELOADING.GMAP;
    log_reload("RELOADMAP_GMAP_NO_TILESETS", "gmap", st);
    st.DIRTY = NO;
    st.CHANGED = NO;
    // Tile words stay as they are, since taking them without the matching tilemap would pair old
    // tiles with new tilesets.
    take_gmap_words(false);
    GMAP_UPDATES();
    SAFEKILL(remembered(GAM.MAP.ID, "_map.tmp"));
    const int32_t music = GMAP.size() > GMAP_MUSIC ? GMAP[GMAP_MUSIC] : -1;
    // A value of 5 starts song 4, and 0 stops the music. A negative or absent word leaves the
    // current song playing.
    if (music > 0)
        live_reload_services.wrappedsong(music - 1);
    else if (music == 0)
        live_reload_services.stopsong();
}

void RELOADMAP_TILEMAP_AND_TILESETS(bool merge) {
    LUMPRELOADSTATE& st = LUMP_RELOADING.MAPTILES;
    log_reload("RELOADMAP_TILEMAP_AND_TILESETS", "maptiles", st);
    SAFEKILL(remembered(GAM.MAP.ID, "_t.tmp"));
    // Leaving here keeps CHANGED and the old hash, so the part still counts as not taken over. The
    // saved state has already been deleted.
    if (!TILEMAP_IS_SAME_SIZE("t", "tilemaps")) return;
    st.CHANGED = NO;
    const std::string file = current_lump("t");
    st.HASH = hash_of(file);
    if (merge) {
        // The backup is the common ancestor: tiles the editor changed since then are brought into
        // the live map. DIRTY stays set because the game's own changes are still in it.
        MERGETILEMAPS(MAPTILES, file, TMPDIR + "mapbackup.t");
    } else {
        st.DIRTY = NO;
        LOADTILEMAPS(MAPTILES, file);
        // After a full load the live map equals the file, so this file becomes the base for later
        // merges.
        WRITEABLECOPYFILE(file, TMPDIR + "mapbackup.t");
    }
    // The tile words must be in GMAP before the next call, which picks the tilesets from it. The
    // slices come last, when both tiles and tilesets are new.
    take_gmap_words(true);
    LOADMAPTILESETS(TILESETS, GMAP, true);
    UPDATE_MAP_SLICES_FOR_NEW_TILEMAP();
}

void RELOADMAP_PASSMAP(bool merge) {
    LUMPRELOADSTATE& st = LUMP_RELOADING.PASSMAP;
    log_reload("RELOADMAP_PASSMAP", "passmap", st);
    SAFEKILL(remembered(GAM.MAP.ID, "_p.tmp"));
    if (!TILEMAP_IS_SAME_SIZE("p", "wallmap")) return;
    st.CHANGED = NO;
    const std::string file = current_lump("p");
    st.HASH = hash_of(file);
    if (merge) {
        MERGETILEMAP(PASS, file, TMPDIR + "mapbackup.p");
    } else {
        // Cleared only on a full load, as after a merge the walls still contain the game's
        // changes. The backup is likewise renewed only on this path.
        st.DIRTY = NO;
        LOADTILEMAP(PASS, file);
        WRITEABLECOPYFILE(file, TMPDIR + "mapbackup.p");
    }
}

void RELOADMAP_FOEMAP() {
    LUMPRELOADSTATE& st = LUMP_RELOADING.FOEMAP;
    log_reload("RELOADMAP_FOEMAP", "foemap", st);
    SAFEKILL(remembered(GAM.MAP.ID, "_e.tmp"));
    // As with the other tile layers, a wrong size leaves the flags and hash as they were. There is
    // no merge and no backup for foes, so past this point the load is always full.
    if (!TILEMAP_IS_SAME_SIZE("e", "foemap")) return;
    st.CHANGED = NO;
    st.DIRTY = NO;
    const std::string file = current_lump("e");
    LOADTILEMAP(FOEMAP, file);
    st.HASH = hash_of(file);
}

void RELOADMAP_ZONEMAP() {
    LUMPRELOADSTATE& st = LUMP_RELOADING.ZONEMAP;
    log_reload("RELOADMAP_ZONEMAP", "zonemap", st);
    st.CHANGED = NO;
    st.DIRTY = NO;
    SAFEKILL(remembered(GAM.MAP.ID, "_z.tmp"));
    const std::string file = current_lump("z");
    // A map may have no zone lump. The zones are then reset to an empty map of the current size,
    // with a hash of 0.
    if (ISFILE(file)) {
        LOADZONEMAP(ZMAP, file);
        st.HASH = hash_of(file);
    } else {
        CLEANZONEMAP(ZMAP, MAPSIZETILES.X, MAPSIZETILES.Y);
        st.HASH = 0;
    }
}

void RELOADMAP_NPCL(bool merge) {
    LUMPRELOADSTATE& st = LUMP_RELOADING.NPCL;
    st.CHANGED = NO;
    SAFEKILL(remembered(GAM.MAP.ID, "_l.reld.tmp"));
    const std::string file = current_lump("l");
    st.HASH = hash_of(file);
    if (merge) {
        // Both lists get the length of NPC so that one index names the same slot in all three.
        std::vector<NPCINST> theirs(NPC.size()), base(NPC.size());
        LOADNPCL(file, theirs);
        LOADNPCL(TMPDIR + "mapbackup.l", base);
        for (size_t i = 0; i < NPC.size(); i++) {
            // Slots the editor left alone keep their live state. If the backup has an NPC at X 20,
            // the editor moved it to 40 and the game walked it to 60, the slot takes 40; had the
            // editor not moved it, it would stay at 60.
            if (same_npc(theirs[i], base[i])) continue;
            // A slot the editor emptied keeps what the game put there since.
            if (theirs[i].ID == 0 && NPC[i].ID != base[i].ID) continue;
            // Releases what the live instance holds before the assignment overwrites it.
            CLEANNPCINST(NPC[i]);
            NPC[i] = theirs[i];
            theirs[i] = NPCINST{};  // the slot owns what the file's instance held
        }
        // Releases the instances that were not taken over; the moved ones were blanked above, so
        // they are not released twice.
        for (NPCINST& inst : theirs) CLEANNPCINST(inst);
        for (NPCINST& inst : base) CLEANNPCINST(inst);
    } else {
        LOADNPCL(file, NPC);
        WRITEABLECOPYFILE(file, TMPDIR + "mapbackup.l");
    }
    VISNPC();
}

void RELOADMAP_NPCD() {
    LUMPRELOADSTATE& st = LUMP_RELOADING.NPCD;
    st.CHANGED = NO;
    st.DIRTY = NO;
    SAFEKILL(remembered(GAM.MAP.ID, "_n.tmp"));
    const std::string file = current_lump("n");
    st.HASH = hash_of(file);
    // The definitions are loaded before the two refreshes, so visibility and graphics are worked
    // out from the new ones.
    LOADNPCD(file, NPCS);
    VISNPC();
    RESET_NPC_GRAPHICS();
}

bool TILEMAP_IS_SAME_SIZE(const std::string& letter, const std::string& what) {
    TILEMAPINFO info;
    GETTILEMAPINFO(current_lump(letter), info);
    if (info.WIDE == MAPSIZETILES.X && info.HIGH == MAPSIZETILES.Y) return true;
    live_reload_services.notification(
        "Could not reload " + what +
        " because the map size has changed. The map must be reloaded. You can do so by pressing F5 to access the "
        "Live Preview Debug Menu and selecting 'Reload map'.");
    return false;
}

bool GMAP_INDEX_AFFECTS_TILES(int32_t index) {
    switch (index) {
        // Changing this list shifts words between the two reloads: those listed arrive with the
        // tilemap, the rest with the general map data. Both RELOAD_MAP_LUMP and take_gmap_words
        // depend on it.
        case 0: case 19: case 22: case 23: case 24: case 26: case 27: case 28: case 29: case 30: case 31:
            return true;
        default: return false;
    }
}

}  // namespace testplay
