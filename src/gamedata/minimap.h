// Minimaps: a map's tile layers drawn at a few pixels per tile, each tile
// composed from all layers (graphics/tilemap.h's DRAW_LAYERS_AT_TILE) and
// then sampled down by one of three methods. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/numbers.h"
#include "graphics/tilemap.h"

struct Frame;

// The in-game minimap takes its method from GEN(genMinimapAlgorithm).
enum MINIMAPALGORITHMENUM : int32_t {
    MINIMAPSCALED = 0,   // each tile scaled smoothly (needs 32-bit pages)
    MINIMAPSCATTER = 1,  // one random pixel of each block
    MINIMAPMAJORITY = 2, // the most common colour of each block
};

constexpr int32_t MINIMAP_MAX_ZOOM = 20;

// The largest zoom (1-20) at which a map of mapsize tiles fits the current
// video page less margin pixels.
int32_t MINIMAP_ZOOM_AMOUNT(XYPAIR mapsize, XYPAIR margin = {});

// A new Frame (the caller's reference) of the layers at zoom pixels per tile,
// the size of layer 0. zoom -1 asks for MINIMAP_ZOOM_AMOUNT; any other zoom is
// held to 1..20; either way it is stored back. tilesets[i] draws tiles[i];
// pmapptr (or null) is the pass map whose overhead tiles hide upper layers.
// The scaled method gives a 32-bit Frame, and is replaced by the majority
// method while the video pages are 8-bit. Null, after a report, without layers
// or for a result too large to make.
Frame* CREATEMINIMAP(std::span<const TILEMAP> tiles, std::span<TILESETDATA* const> tilesets,
                     const TILEMAP* pmapptr, int32_t& zoom, int32_t algorithm);
Frame* CREATEMINIMAP(const TILEMAP& layer, TILESETDATA* tileset, int32_t& zoom, int32_t algorithm);

// The sampling methods, on a 20 x 20 composed tile.
// A new Frame of the tile scaled to zoom x zoom through the master palette.
Frame* MINIMAP_TILE_SCALED(Frame* composed_tile, int32_t zoom);
// The colour of a random pixel of the block of result pixel (x, y); the state
// is shared by every pixel of one minimap.
int32_t MINIMAP_PIXEL_SCATTER(int32_t x, int32_t y, float fraction, uint32_t& prng_state,
                              Frame* composed_tile);
// The colour most of the block's pixels hold (a three-slot majority count).
int32_t MINIMAP_PIXEL_RESERVOIR(int32_t x, int32_t y, int32_t zoom, Frame* composed_tile);
