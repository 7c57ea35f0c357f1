// The Map slice: drawing a tile layer at the slice's place, and the type's
// record, constructor and change operations.
#include "slices/mapslice.h"

#include "foundation/debuglog.h"
#include "slices/slicetypes_internal.h"

void MAP_SLICE_INIT() {
    slice_type_hooks.types[slMap] = {slicetypes::construct_from_defaults<MAPSLICEDATA, NewMapSlice>,
                                     slicetypes::data_table<MAPSLICEDATA>("MapSliceData")};
}

Slice* NewMapSlice(Slice* parent, const MAPSLICEDATA& dat) {
    Slice* sl = slicetypes::new_typed_slice(parent, dat, slMap);
    if (!sl) return nullptr;
    // No Clone hook: cloning leaves Map slices out (CloneSliceTree).
    sl->Draw = DrawMapSlice;
    sl->Dispose = DisposeMapSlice;
    sl->Save = SaveMapSlice;
    sl->Load = LoadMapSlice;
    return sl;
}

MAPSLICEDATA* GetMapSliceData(Slice* sl) {
    if (!sl) {
        DEBUG("GetMapSliceData null ptr");
        return nullptr;
    }
    return sl->MapData();
}

void ChangeMapSlice(Slice* sl, TILEMAP* tiles, TILEMAP* pass, int32_t transparent,
                    int32_t overlay) {
    if (!sl) {
        DEBUG("ChangeMapSlice null ptr");
        return;
    }
    if (!slicetypes::is_type_or_report(sl, slMap, "a map")) return;
    MAPSLICEDATA* dat = sl->MapData();
    if (!dat) return;
    // The keep value is only compared, never followed, so this test has to come before tiles is
    // read. Null passes it and empties the slice.
    if (tiles != MAPSLICE_KEEP) {
        dat->Tiles = tiles;
        // The product is made in 64 bits and then wrapped; a layer 30 tiles wide gives a width of
        // 600.
        sl->Width = tiles ? slicetypes::wrap32(int64_t{tiles->WIDE} * TILE_SIZE) : 0;
        sl->Height = tiles ? slicetypes::wrap32(int64_t{tiles->HIGH} * TILE_SIZE) : 0;
    }
    if (pass != MAPSLICE_KEEP) dat->Pass = pass;
    // -1 is not a keep value here: like any other non-zero value it stores YES.
    if (transparent >= -1) dat->Transparent = transparent != 0 ? YES : NO;
    if (overlay >= 0 && overlay <= 2) dat->Overlay = overlay;
}

void ChangeMapSliceTileset(Slice* sl, TILESETDATA* tileset) {
    if (!sl) {
        DEBUG("ChangeMapSliceTileset null ptr");
        return;
    }
    if (!slicetypes::is_type_or_report(sl, slMap, "a map")) return;
    // Unlike new tiles, a new tileset leaves the slice's size alone.
    if (MAPSLICEDATA* dat = sl->MapData()) dat->Tileset = tileset;
}

void DrawMapSlice(Slice* sl, int32_t page) {
    if (!sl || !sl->MapData()) return;
    const MAPSLICEDATA& dat = *sl->MapData();
    if (!dat.Tiles || !dat.Tileset) return;
    // The map offset is the negated screen position: a slice at ScreenX 30 passes -30, which puts
    // the layer's left edge at 30 on the page.
    DRAWMAP(*dat.Tiles, wrap_neg(sl->ScreenX), wrap_neg(sl->ScreenY), *dat.Tileset, page,
            dat.Transparent != NO, dat.Overlay, dat.Pass, 0, -1, nullptr);
}

void DisposeMapSlice(Slice* sl) {
    slicetypes::dispose<MAPSLICEDATA>(sl);
}

void SaveMapSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node) DEBUG("SaveMapSlice null ptr");
}

// The record holds only references to data owned elsewhere, so a loaded slice draws nothing until
// ChangeMapSlice and ChangeMapSliceTileset give it tiles and a tileset.
void LoadMapSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node) DEBUG("LoadMapSlice null ptr");
}
