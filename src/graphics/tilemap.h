// Tile map layers and backdrops: the tile-map record and its accessors, the
// animated tile numbers, the tile chosen at a map position (edges, empty
// tiles, the overhead pass), drawing a layer onto a page or Frame, composing
// all layers at one tile, and the MXS pages of backdrops and tilesets.
// A tile is 20 x 20 pixels. Main thread only (the settings below are shared).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/numbers.h"

struct Frame;
struct Palette16;

constexpr int32_t TILE_SIZE = 20;
// A tileset strip is 20 pixels wide; tile t starts at row 20 * t.
constexpr int32_t TILESET_STRIP_TILES = 160;
// One MXS page: 320 x 200 pixels in four planes of 16000 bytes.
constexpr int32_t MXS_PAGE_BYTES = 64000;

// One layer of tile bytes (also the pass and foe maps). Made and freed by
// the game-data loaders; DATA holds WIDE * HIGH bytes, row by row.
struct TILEMAP {
    int32_t WIDE = 0;
    int32_t HIGH = 0;
    std::vector<uint8_t> DATA;
    int32_t LAYERNUM = 0;  // 0 is the bottom layer
    XYPAIR SIZE() const { return {WIDE, HIGH}; }
};

// The running state of one tile animation pattern.
struct TILEANIMSTATE {
    int32_t CYCLE = 0;  // tiles added to the pattern's first tile
    int32_t PT = 0;
    int32_t SKIP = 0;
};

// One loaded tileset of a layer (loaded and animated by the game data).
struct TILESETDATA {
    int32_t NUM = 0;
    Frame* SPR = nullptr;  // the 20 x 3200 strip; one reference
    TILEANIMSTATE ANIM[2];
    int32_t TASTUF[41] = {};  // TASTUF[0] and TASTUF[20]: first tiles of patterns 0 and 1
};

// Offsets of the two animated ranges, set by SETANIM.
extern int32_t ANIM1;
extern int32_t ANIM2;
// Drawn outside the bottom layer's edges; -1: the map wraps around.
extern int32_t BORDERTILE;

// The default of READBLOCK that means "no default": reading outside the map
// is then a programming error.
constexpr int32_t READBLOCK_NO_DEFAULT = 112343211;

// The tile at x, y, or deflt outside the map (0 and a report without one).
int32_t READBLOCK(const TILEMAP& map, int32_t x, int32_t y,
                  int32_t deflt = READBLOCK_NO_DEFAULT);
// Stores the low byte of v; outside the map reports and stores nothing.
void WRITEBLOCK(TILEMAP& map, int32_t x, int32_t y, int32_t v);
// The tileset tile that tile number todraw shows (160-207 and 208-255 animate).
int32_t TRANSLATE_ANIMATED_TILE(int32_t todraw);
void SETANIM(int32_t cycle1, int32_t cycle2);
void SETANIM(const TILESETDATA& tileset);
void SETOUTSIDE(int32_t defaulttile);

// The tile number to draw at tile position x, y of tmap, or -1 for nothing.
// overheadmode 0 takes every tile, 1 those whose pass-map byte lacks bit 128,
// 2 those that have it (pmapptr is then required).
int32_t CALCBLOCK(const TILEMAP& tmap, int32_t x, int32_t y, int32_t overheadmode,
                  const TILEMAP* pmapptr);

// Draws one layer with x, y (map pixels) at the destination's top-left
// corner. trans: colour 0 (or the strip's mask) is transparent. pal may be null.
// With the layer's tileset (standard tile numbering, its animation offsets):
void DRAWMAP(const TILEMAP& tmap, int32_t x, int32_t y, const TILESETDATA& tileset, int32_t p,
             bool trans = false, int32_t overheadmode = 0, const TILEMAP* pmapptr = nullptr,
             int32_t ystart = 0, int32_t yheight = -1, Palette16* pal = nullptr);
// With a strip, onto the band of page p from row ystart, yheight rows high
// (-1: to the page's bottom). largetileset: tile numbers are taken as they are.
void DRAWMAP(const TILEMAP& tmap, int32_t x, int32_t y, Frame* tilesetsprite, int32_t p,
             bool trans, int32_t overheadmode, const TILEMAP* pmapptr, int32_t ystart,
             int32_t yheight, bool largetileset, Palette16* pal = nullptr);
// With a strip, onto a Frame (within the clip already set on it).
void DRAWMAP(const TILEMAP& tmap, int32_t x, int32_t y, Frame* tilesetsprite, Frame* dest,
             bool trans = false, int32_t overheadmode = 0, const TILEMAP* pmapptr = nullptr,
             bool largetileset = false, Palette16* pal = nullptr);

// Composes tile tx, ty of every layer onto the 20 x 20 composed_tile (not
// cleared first), bottom layer opaque; an overhead tile of the bottom layer
// hides the layers above it. tilesets[i] belongs to tiles[i].
void DRAW_LAYERS_AT_TILE(Frame* composed_tile, std::span<const TILEMAP> tiles,
                         std::span<TILESETDATA* const> tilesets, int32_t tx, int32_t ty,
                         const TILEMAP* pmapptr = nullptr);

// ---- MXS pages -----------------------------------------------------------------------
// Page record of an MXS file as a new 320 x 200 Frame; a page that cannot
// be read comes back blank after a logged error. Null only without memory.
Frame* FRAME_LOAD_MXS(const std::string& filen, int32_t record);
// Clears dest and draws page record of the file onto it at 0, 0.
void LOADMXS(const std::string& filen, int32_t record, Frame* dest);
// Writes the top-left 320 x 200 pixels of fr as page record of the file.
void STOREMXS(const std::string& fil, int32_t record, Frame* fr);
// A new 20 x 3200 tileset strip of the 160 tiles of a 320 x 200 page.
Frame* MXS_FRAME_TO_TILESET(Frame* spr);
