// The teleport tool: pick a map and a tile on its minimap, and the leader
// goes there. A modal loop at the game's tick length over the frozen map
// screen; the current map is shown from its live layers, which it only
// reads. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/numbers.h"
#include "game/game_udts.h"

struct Frame;
struct TILEMAP;
struct TILESETDATA;

// YES when the party moved to another map (the caller prepares it with
// PREPARE_MAP); NO when closed without teleporting or after a teleport
// within the map, which moved only the leader.
bool TELEPORTTOOL();

// Map MAP's layers, pass map and tilesets for the preview; false (with the
// on-screen report) when its tile layers could not be loaded.
bool TELEPORTTOOL_LOAD_MAP(int32_t MAP, std::vector<TILEMAP>& MAPTILES2, TILEMAP& PASS2,
                           std::array<TILESETDATA*, MAP_LAYERS>& TILESETS2);
// Rebuilds MINI and its layout on the current video page. ZOOM -1 picks a
// fitting zoom; MAXZOOM is recomputed each time. The layers must hold one.
void TELEPORTTOOL_GENERATE_MINIMAP(Frame*& MINI, const std::vector<TILEMAP>& MAPTILESX, const TILEMAP& PASSX,
                                   const std::array<TILESETDATA*, MAP_LAYERS>& TILESETSX, int32_t& ZOOM,
                                   int32_t& MAXZOOM, XYPAIR& MAPSIZE, XYPAIR& MINISIZE, XYPAIR& OFFSET,
                                   XYPAIR& CAMERA, XYPAIR DEST);
