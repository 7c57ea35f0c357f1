// Map lumps.
#include "game/game_maps.h"

#include <string>

#include <array>

#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "game/game.h"
#include "game/gameseams.h"
#include "game/moresubs.h"
#include "game/game_slices.h"
#include "game/menustuf.h"
#include "game/game_udts.h"
#include "game/heromove.h"
#include "game/npcmove.h"
#include "game/pathfinding.h"
#include "game/vehicles.h"
#include "game/yetmore2_mapstate.h"
#include "game/walkabouts.h"
#include "gamedata/doors.h"
#include "gamedata/enemies.h"
#include "gamedata/fades.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/scriptnames.h"
#include "gamedata/uicolors.h"
#include "gamedata/npcs.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "gamedata/zonemap.h"
#include "script/scripting.h"
#include "script/scriptlog.h"
#include "storage/records.h"
#include "ui/menus.h"

// Loads the lumps of a map into the game's shared state and moves the party between maps. USEDOOR
// resolves a door to its link, puts the leader on the destination door and hands over to
// PREPARE_MAP, which stores the old map's state, loads the new map and starts its script. The
// LOADMAP_ functions each refresh one part from its lump and reset its entry in LUMP_RELOADING,
// which holds the change flags and file hashes. Order matters throughout, since GMAP, GAM.MAP and
// the tile size are globals that later steps read.
LUMPRELOADOPTIONS LUMP_RELOADING;

namespace {

constexpr int32_t MAP_RECORD_BINSIZE = 4;

// The bookkeeping of a fresh load; the hash is the file's before the load.
void loaded(LUMPRELOADSTATE& state, const std::string& file, bool clear_dirty = true) {
    // LOADMAP_NPCL passes false here, so a DIRTY mark on the NPC placements outlives their reload.
    if (clear_dirty) state.DIRTY = NO;
    state.CHANGED = NO;
    state.HASH = static_cast<uint64_t>(FILE_HASH64(file));
}

}  // namespace

// Must follow any change to GMAP, because the map slice and tilesets are derived from it. A stored
// layer count of 0 is replaced by 2 first, so the refresh already sees the usable value.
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
    // The record size is in bytes and GMAP holds two-byte words, hence the halving above. GMAP
    // only grows, so indexes that were valid before stay valid.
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
    // Other code sizes itself by this, such as the blank zone map in LOADMAP_ZONEMAP. With no
    // layers the size becomes zero.
    MAPSIZETILES = MAPTILES.empty() ? XYPAIR{} : MAPTILES[0].SIZE();
    UPDATE_MAP_SLICES_FOR_NEW_TILEMAP();
    // The new tilemap may be smaller than the old one, so the leader's position is fitted to it;
    // the position must therefore be set before this load.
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
        // A map without a zone lump gets an empty zone map as large as its tiles, with hash 0. The
        // tilemap therefore has to be loaded first, or the size would be that of the previous map.
        CLEANZONEMAP(ZMAP, MAPSIZETILES.X, MAPSIZETILES.Y);
        LUMP_RELOADING.ZONEMAP.HASH = 0;
    }
}

// Reloads the parts whose bits are set in mask. The tilemap comes before the zone map, which may
// need the new size.
void LOADMAP_BITMASK(int32_t map, int32_t mask) {
    if (mask & MAPPART_GMAP) LOADMAP_GMAP(map);
    if (mask & MAPPART_NPCL) LOADMAP_NPCL(map);
    if (mask & MAPPART_NPCD) LOADMAP_NPCD(map);
    if (mask & MAPPART_TILEMAP) LOADMAP_TILEMAP(map);
    if (mask & MAPPART_PASSMAP) LOADMAP_PASSMAP(map);
    if (mask & MAPPART_ZONEMAP) LOADMAP_ZONEMAP(map);
}

// ---- Entering a map and doors ---------------------------------------------------------------

MapEntryHooks mapentry_hooks;
// Slot of the last formation picked. It survives between calls, so RANDOM_FORMATION carries on
// from there, even in another set.
int32_t FORMATION_CURSOR = 0;

namespace {

constexpr int32_t GMAP_MUSIC = 1;
constexpr int32_t GMAP_NAME_TICKS = 4;
constexpr int32_t GMAP_AUTORUN = 7;
constexpr int32_t GMAP_AUTORUN_ARG = 8;
constexpr int32_t GMAP_AFTERBATTLE = 12;
constexpr int32_t GMAP_NPC_STATE_MODE = 17;
constexpr int32_t GMAP_TILE_STATE_MODE = 18;
// Unlike the constants above, this is a value of GEN[genCameraMode], not an index into GMAP.
constexpr int32_t CAMERA_SLICE = 4;

bool suspended(int32_t bit) {
    return XREADBIT(GEN, bit, genSuspendBits) != 0;
}


std::string map_name_shown(int32_t map) {
    std::string text = GETMAPNAME(map);
    if (menu_hooks.embedtext) menu_hooks.embedtext(text, 0, -1);
    return text;
}

}  // namespace

// Enters GAM.MAP.ID. The caller sets the ID, the leader's position and GAM.MAP.SAME beforehand.
// After a battle (afterbat) the NPCs and map slices in memory are kept, while tiles, passability,
// zones and foes are loaded again.
void PREPARE_MAP(bool afterbat, bool afterload) {
    const int32_t map = GAM.MAP.ID;
    SCRIPT_LOG_OUT("\nLoading map " + std::to_string(map) + (afterbat ? " (reloading after a battle)" : ""));
    // GMAP still describes the map being left, so its state modes are tested before
    // LOADMAPSTATE_GMAP replaces it. Only mode 1 saves on leaving; a negative LASTMAP means there
    // is no map to save.
    if (GAM.MAP.LASTMAP >= 0) {
        if (gmap_word(GMAP_NPC_STATE_MODE) == 1) {
            SAVEMAPSTATE_NPCD(GAM.MAP.LASTMAP, "map");
            SAVEMAPSTATE_NPCL(GAM.MAP.LASTMAP, "map");
        }
        if (gmap_word(GMAP_TILE_STATE_MODE) == 1) {
            SAVEMAPSTATE_TILEMAP(GAM.MAP.LASTMAP, "map");
            SAVEMAPSTATE_PASSMAP(GAM.MAP.LASTMAP, "map");
            SAVEMAPSTATE_ZONEMAP(GAM.MAP.LASTMAP, "map");
        }
    }
    if (RUNNING_AS_SLAVE && mapentry_hooks.make_map_backups) mapentry_hooks.make_map_backups();
    GAM.MAP.LASTMAP = map;
    LOADMAPSTATE_GMAP(map, "map");

    if (!suspended(suspendAmbientMusic)) {
        const int32_t music = gmap_word(GMAP_MUSIC);
        // The word is the song number plus one: 5 queues song 4, and 0 queues -1. A word of -1
        // changes nothing on a normal entry, but after a battle brings back the remembered song.
        if (music >= 0) {
            QUEUE_MUSIC_CHANGE(music - 1);
        } else if (music == -1 && afterbat) {
            QUEUE_MUSIC_CHANGE(GAM.REMEMBERMUSIC);
        }
    }
    GAM.MAP.NAME = GETMAPNAME(map);

    // Modes 0 and 1 go through the saved-state loaders; from 2 upward the lumps are read directly,
    // ignoring any saved state.
    if (gmap_word(GMAP_TILE_STATE_MODE) < 2) {
        LOADMAPSTATE_TILEMAP(map, "map");
        LOADMAPSTATE_PASSMAP(map, "map");
        LOADMAPSTATE_ZONEMAP(map, "map");
    } else {
        LOADMAP_TILEMAP(map);
        LOADMAP_PASSMAP(map);
        LOADMAP_ZONEMAP(map);
    }
    LOADMAP_FOEMAP(map);

    if (!afterbat || GET_GEN_BOOL("/mouse/move_hero/cancel_on_battle")) CANCEL_HERO_PATHFINDING(0, true);

    if (!afterbat) {
        RECREATE_MAP_SLICES();
        GAM.SHOWTEXT = map_name_shown(map);
        GAM.SHOWTEXT_TICKS = gmap_word(GMAP_NAME_TICKS);
        if (gmap_word(GMAP_NPC_STATE_MODE) < 2) {
            LOADMAPSTATE_NPCD(map, "map");
            LOADMAPSTATE_NPCL(map, "map");
        } else {
            LOADMAP_NPCD(map);
            LOADMAP_NPCL(map);
        }
    }
    DESERDOORS(GAME + ".dox", GAM.MAP.DOOR, map);
    // A door leading back into the same map keeps the party mounted; any other normal entry ends
    // the ride.
    if (!afterbat && GAM.MAP.SAME == NO) FORCEDISMOUNT();
    if (!afterbat && !afterload) RESETCATERPILLAR();
    if (afterload) {
        HEROW[0].XGO = HEROW[0].YGO = 0;
        HEROW[0].SPEED = 4;
        CHANGE_HERO_SPEED(0, 4);
    }
    // Restores the ride after a same-map entry: heights for the four heroes and the vehicle NPC,
    // then the speed, where a stored 3 means 10. It follows the afterload reset so that the
    // vehicle's speed wins.
    if (VSTATE.ACTIVE != NO && GAM.MAP.SAME != NO) {
        for (int32_t r = 0; r < 4; r++) HEROZ(r) = VSTATE.DAT.ELEVATION;
        if (VSTATE.NPC >= 0 && VSTATE.NPC < MAX_NPC_INSTANCES) NPC[VSTATE.NPC].Z = VSTATE.DAT.ELEVATION;
        CHANGE_HERO_SPEED(0, VSTATE.DAT.SPEED == 3 ? 10 : VSTATE.DAT.SPEED);
    }
    TXT.SAYER = -1;
    // A camera following a slice that no longer exists falls back to mode 0, with its argument
    // cleared.
    if (!afterbat && GEN[genCameraMode] == CAMERA_SLICE && !VALID_PLOTSLICE(GEN[genCameraArg1])) {
        GEN[genCameraMode] = 0;
        GEN[genCameraArg1] = 0;
    }

    if (!afterbat) {
        const int32_t trigger = TRIGGER_OR_DEFAULT(gmap_word(GMAP_AUTORUN), GEN[genDefaultAutorunScript]);
        if (trigger != 0) {
            TRIGGER_SCRIPT(trigger, 1, true, "map autorun", "map " + std::to_string(map), MAINFIBREGROUP);
            TRIGGER_SCRIPT_ARG(0, gmap_word(GMAP_AUTORUN_ARG), "arg");
        }
    } else {
        const int32_t trigger = TRIGGER_OR_DEFAULT(gmap_word(GMAP_AFTERBATTLE), GEN[genDefaultAfterBattleScript]);
        if (trigger != 0) {
            TRIGGER_SCRIPT(trigger, 1, false, "afterbattle", "", MAINFIBREGROUP);
            TRIGGER_SCRIPT_ARG(0, GAM.WONBATTLE != NO ? 1 : 0, "wonbattle");
        }
    }
    // Cleared only now, since the dismount and vehicle steps above read it. A later entry that
    // does not set it counts as a change of map.
    GAM.MAP.SAME = NO;
    for (int32_t r = 0; r < CATERPILLAR_SIZE(); r++) UPDATE_HERO_ZONES(r);
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        if (NPC[i].ID > 0) UPDATE_NPC_ZONES(i);
    }
    CHECK_PATHFINDING_FOR_MAP_CHANGE();
}

// Returns the lowest-numbered existing door on the tile, or -1.
int32_t FIND_DOOR(XYPAIR tilepos) {
    for (int32_t i = 0; i < MAX_DOORS; i++) {
        const DOOR& d = GAM.MAP.DOOR[i];
        if (d.EXISTS != NO && d.POS.X == tilepos.X && d.POS.Y == tilepos.Y) return i;
    }
    return -1;
}

void CHECKDOORS() {
    if (VSTATE.ACTIVE != NO && VSTATE.DAT.ENABLE_DOOR_USE == NO) return;
    if (suspended(suspendDoors)) return;
    const int32_t door = FIND_DOOR(HEROTPOS(0));
    if (door >= 0) USEDOOR(door, true);
}

// The first link in file order whose two tag conditions both hold wins. If links 2 and 6 both
// start at this door and a tag of link 2 fails, the result is 6.
int32_t FIND_DOORLINK_ID(int32_t door, const DOOR& thisdoor, std::span<const DOORLINK> links) {
    if (thisdoor.EXISTS == NO) return -1;
    for (size_t i = 0; i < links.size(); i++) {
        const DOORLINK& l = links[i];
        if (l.SOURCE == door && ISTAG(l.TAG1, YES) != NO && ISTAG(l.TAG2, YES) != NO) return static_cast<int32_t>(i);
    }
    return -1;
}

// Writes link only on success. A map of -1 means the current one, whose doors are taken from
// memory; those of another map are read from file.
bool FIND_DOORLINK(DOORLINK& link, int32_t door, int32_t map) {
    if (map == -1) map = GAM.MAP.ID;
    if (door < 0 || door >= MAX_DOORS) {
        DEBUG("Tried to lookup out-of-range door " + std::to_string(door) + " on map " + std::to_string(map));
        return false;
    }
    DOOR thisdoor;
    if (map == GAM.MAP.ID) {
        thisdoor = GAM.MAP.DOOR[door];
    } else if (!READ_ONE_DOOR(thisdoor, map, door)) {
        return false;
    }
    if (thisdoor.EXISTS == NO) return false;
    std::array<DOORLINK, MAX_DOORLINKS> links;
    DESERDOORLINKS(MAPLUMPNAME(map, "d"), links);
    const int32_t id = FIND_DOORLINK_ID(door, thisdoor, links);
    if (id < 0) return false;
    // A link may lead nowhere: a door number the destination map cannot have
    // counts as no link, instead of reading past its doors.
    if (links[id].DEST < 0 || links[id].DEST >= MAX_DOORS) {
        DEBUG("door link " + std::to_string(id) + " of map " + std::to_string(map) + " leads to door " +
              std::to_string(links[id].DEST) + ", which does not exist");
        return false;
    }
    link = links[id];
    return true;
}

void USEDOOR(int32_t door, bool fadescreen) {
    DOORLINK link;
    if (!FIND_DOORLINK(link, door)) return;
    // Compared before the ID is overwritten; afterwards the two would always match.
    GAM.MAP.SAME = link.DEST_MAP == GAM.MAP.ID ? YES : NO;
    GAM.MAP.ID = link.DEST_MAP;
    DESERDOORS(GAME + ".dox", GAM.MAP.DOOR, GAM.MAP.ID);
    // The destination's doors were loaded just above because the position is needed before
    // PREPARE_MAP. Tiles are 20 pixels wide, so a door at X 7 puts the leader at 140.
    HEROX(0) = GAM.MAP.DOOR[link.DEST].POS.X * 20;
    HEROY(0) = GAM.MAP.DOOR[link.DEST].POS.Y * 20;
    if (fadescreen) {
        FADEOUT(UILOOK[UI_FADE_DOOR]);
        QUEUE_FADE_IN(1, false);
    }
    PREPARE_MAP(false, false);
    GAM.RANDOM_BATTLE_COUNTDOWN = RANGE(100, 60);
}

int32_t RANDOM_FORMATION(int32_t set) {
    FORMATIONSET formset;
    LOADFORMATIONSET(formset, set);
    bool any = false;
    for (int32_t f : formset.FORMATIONS) any = any || f >= 0;
    // With no filled slot the inner loop below would never end.
    if (!any) return -1;
    const int32_t steps = RANDINT(RANGE(19, 27));
    for (int32_t i = 0; i <= steps; i++) {
        // Each round moves to the next filled slot, skipping negative ones. With only slots 2 and
        // 5 filled and the cursor on 2, steps = 1 gives two rounds: to 5, then round past 19 back
        // to 2.
        do {
            LOOPVAR(FORMATION_CURSOR, 0, 19, 1);
        } while (formset.FORMATIONS[FORMATION_CURSOR] < 0);
    }
    return formset.FORMATIONS[FORMATION_CURSOR];
}
