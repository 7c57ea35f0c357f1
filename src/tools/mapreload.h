// The map-mode reload pass: after the general pass it takes every remaining
// reported lump out of MODIFIED_LUMPS. Each part of the current map follows
// its reload mode in LUMP_RELOADING (0 never, 1 always, 2 while the game has
// not changed it, -1 merged with the game's changes); another map's lumps drop
// that map's remembered state. The backups in TMPDIR ("mapbackup.t", ".p",
// ".l", ".map") hold each part as last taken over in full, which the merges
// compare against. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace testplay {

// Copies the entered map's "t", "p" and "l" lumps and the ".map" lump into the backups.
void MAKE_MAP_BACKUPS();
void TRY_TO_RELOAD_LUMPS_ONMAP();
// True when the lump is a tile, wall, foe, zone, NPC-instance or
// NPC-definition lump of some map and was dealt with.
bool TRY_RELOAD_MAP_LUMP(const std::string& basename, const std::string& extn);
// The ".map" lump changed.
void RELOAD_MAP_LUMP();

// The reloads of one part of the current map; merge false is a full load.
void RELOADMAP_GMAP_NO_TILESETS();
void RELOADMAP_TILEMAP_AND_TILESETS(bool merge);
void RELOADMAP_PASSMAP(bool merge);
void RELOADMAP_FOEMAP();
void RELOADMAP_ZONEMAP();
void RELOADMAP_NPCL(bool merge);
void RELOADMAP_NPCD();

// Whether the current map's lump with the part letter has the map's size;
// when not, the author is told to reload the map (what names the part).
bool TILEMAP_IS_SAME_SIZE(const std::string& letter, const std::string& what);
// The words of the general map data that travel with the tilemap.
bool GMAP_INDEX_AFFECTS_TILES(int32_t index);

}  // namespace testplay
