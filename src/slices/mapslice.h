// The Map slice (type 6): one tile layer of a map drawn inside the slice tree,
// so that it scrolls and sorts with the rest of the tree. The slice points at
// the layer, the wallmap and the tileset and owns none of them: whoever frees
// one first clears the slice's reference or deletes the slice.
#pragma once

#include <cstdint>

#include "graphics/tilemap.h"
#include "slices/slices.h"

// Owned by the slice through SliceData.
struct MAPSLICEDATA {
    int32_t Map = 0;  // the layer number the slice stands for; kept for its users
    // Colour 0 of the tiles is not drawn.
    int32_t Transparent = NO;
    // 0 every tile, 1 only the tiles that are not overhead, 2 only the overhead ones.
    int32_t Overlay = 0;
    TILESETDATA* Tileset = nullptr;  // null draws nothing
    TILEMAP* Tiles = nullptr;        // null draws nothing
    // The wallmap; a tile is overhead when its wall byte has bit 0x80. Read only
    // for Overlay 1 and 2.
    TILEMAP* Pass = nullptr;
};

// ChangeMapSlice's keep value for tiles and pass: never a real tile map, and
// distinct from null, which means "no layer".
inline TILEMAP* const MAPSLICE_KEEP = reinterpret_cast<TILEMAP*>(uintptr_t{1});

// Fills type 6's entry of slice_type_hooks; SLICE_TYPES_INIT calls it.
void MAP_SLICE_INIT();

// Only NewSliceOfType calls it (which also protects the slice); the size stays 0 x 0.
Slice* NewMapSlice(Slice* parent, const MAPSLICEDATA& dat);
// The record without a type check; null (logged) for a null slice.
MAPSLICEDATA* GetMapSliceData(Slice* sl);
// tiles and pass are kept for MAPSLICE_KEEP; new tiles make the slice 20
// pixels a tile (0 x 0 for null). transparent below -1 keeps (else YES when
// not 0), overlay outside 0..2 keeps.
void ChangeMapSlice(Slice* sl, TILEMAP* tiles = MAPSLICE_KEEP, TILEMAP* pass = MAPSLICE_KEEP,
                    int32_t transparent = -2, int32_t overlay = -1);
// Null is allowed: the slice then draws nothing.
void ChangeMapSliceTileset(Slice* sl, TILESETDATA* tileset);

// ---- The hooks ------------------------------------------------------------------------
// The layer with its top-left corner at the slice's screen position, over the
// page's clip rectangle (the slice's size does not limit it).
void DrawMapSlice(Slice* sl, int32_t page);
void DisposeMapSlice(Slice* sl);
// A Map slice stores nothing of its own: a loaded one is a new, empty Map slice.
void SaveMapSlice(Slice* sl, RELOAD::NODE* node);
void LoadMapSlice(Slice* sl, RELOAD::NODE* node);
