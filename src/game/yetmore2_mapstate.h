// Map state files: how the party left a map (its NPCs, tiles, walls and
// zones, and its settings), kept in TMPDIR for the rest of the play-through,
// one file per part, and the numbered slots scripts keep the same way. The
// files are not part of save games. Main thread only.
//
// A part's file is MAPSTATETEMP(map, prefix) + its suffix: "_map.tmp"
// (GMAP, 32-bit little-endian words), "_l.reld.tmp" (NPC instances),
// "_n.tmp" (NPC definitions), "_t.tmp" (tile layers), "_p.tmp" (walls),
// "_z.tmp" (zones). Prefixes: "map" with the map's number, "state" with a
// script slot 0..31. Masks are the MAPPARTBITS of game/game_maps.h.
#pragma once

#include <cstdint>
#include <string>

// TMPDIR + prefix + map.
std::string MAPSTATETEMP(int32_t map, const std::string& prefix);

// Each writes the current map's part to its file, whatever map it came from,
// replacing what was there.
void SAVEMAPSTATE_GMAP(int32_t map, const std::string& prefix);
void SAVEMAPSTATE_NPCL(int32_t map, const std::string& prefix);
void SAVEMAPSTATE_NPCD(int32_t map, const std::string& prefix);
void SAVEMAPSTATE_TILEMAP(int32_t map, const std::string& prefix);
void SAVEMAPSTATE_PASSMAP(int32_t map, const std::string& prefix);
void SAVEMAPSTATE_ZONEMAP(int32_t map, const std::string& prefix);
// The parts whose bits are set, in bit order.
void SAVEMAPSTATE_BITMASK(int32_t map, int32_t mask, const std::string& prefix);

// Each loads the part from its file when there is one; otherwise, unless
// dontfallback, from map's lump. A tile or wall state whose size differs
// from the map's lump is refused (and the lump used unless dontfallback); a
// zone state of another size than MAPSIZETILES is replaced by the lump, or
// with dontfallback by an empty zone map. None changes a part's HASH.
void LOADMAPSTATE_GMAP(int32_t map, const std::string& prefix, bool dontfallback = false);
void LOADMAPSTATE_NPCL(int32_t map, const std::string& prefix, bool dontfallback = false);
void LOADMAPSTATE_NPCD(int32_t map, const std::string& prefix, bool dontfallback = false);
void LOADMAPSTATE_TILEMAP(int32_t map, const std::string& prefix, bool dontfallback = false);
void LOADMAPSTATE_PASSMAP(int32_t map, const std::string& prefix, bool dontfallback = false);
void LOADMAPSTATE_ZONEMAP(int32_t map, const std::string& prefix, bool dontfallback = false);
void LOADMAPSTATE_BITMASK(int32_t map, int32_t mask, const std::string& prefix, bool dontfallback = false);

// Deletes the files of the parts whose bits are set; a missing one is fine.
void DELETEMAPSTATE(int32_t map, int32_t mask, const std::string& prefix);
// Deletes every file (never a folder) in TMPDIR whose lower-cased name begins
// with "map" or "state" and ends with ".tmp".
void DELETETEMPS();
