// The tilemap lumps of a map (its tile layers "t", pass map "p" and foe map
// "e", named by MAPLUMPNAME) and the TILEMAP record in memory
// (graphics/tilemap.h): inspecting, loading, saving, cleaning, copying and
// the three-way merge of a lump the editor rewrote during test play; the
// map names of ".mn" and the words of the general map record ".map" that
// the game data itself reads. Main thread only.
//
// A tilemap lump: a 7-byte header that nothing reads (written as zeros), the
// width and height as 16-bit words at offsets 7 and 9, then each layer's
// width * height bytes row by row, layer after layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "graphics/tilemap.h"

// ---- Sizes ------------------------------------------------------------------------
constexpr int32_t TILEMAP_HEADER_BYTES = 11;  // the header and the two size words
constexpr int32_t MIN_MAP_WIDTH = 16;
constexpr int32_t MIN_MAP_HEIGHT = 10;
constexpr int32_t MAX_MAP_SIZE = 32678;  // either side, in tiles
constexpr int32_t MAX_MAP_LAYERS = 16;

// ---- Words of the general map record (one record of GAME + ".map") ----------------
enum GMAPWORD : int32_t {
    gmapDefaultTileset = 0,  // a tileset number
    gmapEdgeMode = 5,        // 0 crop, 1 wrap, 2 the default edge tile outside
    gmapEdgeTile = 6,
    gmapSaveOffsetX = 20,  // the save-position offset, in tiles
    gmapSaveOffsetY = 21,
    gmapLayerTilesets0 = 22,  // layers 0-2
    gmapLayerTilesets3 = 26,  // layers 3-7
    gmapLayersBelow = 31,     // layers drawn beneath the walkabouts; a stored 0 means 2
    gmapDefaultZone = 32,
    gmapDefaultWallZone = 33,
    gmapLayerNames = 34,  // 21 words a layer: a length word and 40 characters
    gmapLayerTilesets8 = 370,  // layers 8-15
};
constexpr int32_t GMAP_LAYER_NAME_WORDS = 21;
constexpr int32_t GMAP_LAYER_NAME_CHARS = 40;

// ---- Inspecting --------------------------------------------------------------------
struct TILEMAPINFO {
    int32_t WIDE = 0;
    int32_t HIGH = 0;
    int32_t LAYERS = 0;
    std::string ERR;  // empty, or why the lump is unusable
    XYPAIR SIZE() const { return {WIDE, HIGH}; }
};

// Fills info from the lump's size words and length without loading tiles.
// True for a usable lump (a valid size and 1-16 whole layers); otherwise
// info.ERR says why, and the file name with it is written to the debug log.
bool GETTILEMAPINFO(const std::string& filename, TILEMAPINFO& info);

// ---- Loading and saving ----------------------------------------------------------
// Layer 0 of a lump, its size clamped into 16..32678 x 10..32678, LAYERNUM 0;
// what the file lacks reads as 0. A lump that cannot be opened, is shorter
// than its header or cannot hold one layer of its stored size gives a zeroed
// 16 x 10 layer, and the problem is reported.
void LOADTILEMAP(TILEMAP& map, const std::string& filename);
// Every layer of a lump, numbered 0 upward; true on success. Without
// allowfail a damaged lump is repaired: the size clamped, the layer count
// taken from the length and clamped into 1..16, missing bytes read as 0; a
// lump that cannot be opened shows an error and leaves the layers without
// data, and one that cannot hold one layer of its stored size shows an
// error and gives one zeroed 16 x 10 layer (false). With allowfail every
// problem is a silent false and the layers are left without data.
bool LOADTILEMAPS(std::vector<TILEMAP>& layers, const std::string& filename,
                  bool allowfail = false);
// Replace the file: one layer, or every layer at layer 0's size.
void SAVETILEMAP(const TILEMAP& tmap, const std::string& filename);
void SAVETILEMAPS(std::span<const TILEMAP> tmaps, const std::string& filename);

// ---- In memory ------------------------------------------------------------------------
// Free the tile bytes (DATA empty); the array keeps its elements.
void UNLOADTILEMAP(TILEMAP& map);
void UNLOADTILEMAPS(std::span<TILEMAP> layers);
// A zero-filled layer of the size; negative sizes count as 0.
void CLEANTILEMAP(TILEMAP& map, int32_t wide, int32_t high, int32_t layernum = 0);
// numlayers zero-filled layers numbered 0 upward.
void CLEANTILEMAPS(std::vector<TILEMAP>& layers, int32_t wide, int32_t high, int32_t numlayers);
// dest takes the size and bytes of src and keeps its own LAYERNUM.
void COPYTILEMAP(TILEMAP& dest, const TILEMAP& src);

// ---- Three-way merge ------------------------------------------------------------------
// mine is the map in memory, theirs_file the lump as the editor rewrote it,
// base_file the copy taken when the map was loaded. Every tile the editor
// changed (theirs differs from base) takes theirs; the others keep mine.
// Sizes (or layer counts) that differ change nothing and are logged.
void MERGETILEMAP(TILEMAP& mine, const std::string& theirs_file, const std::string& base_file);
void MERGETILEMAPS(std::vector<TILEMAP>& mine, const std::string& theirs_file,
                   const std::string& base_file);

// ---- Names and offsets ------------------------------------------------------------------
// The name of layer 0-15 of a general map record; another layer is reported
// and reads "" or writes nothing. The write cuts the name to 40 characters.
std::string READ_MAP_LAYER_NAME(std::span<const int32_t> gmap, int32_t layernum);
void WRITE_MAP_LAYER_NAME(std::span<int32_t> gmap, int32_t layernum, const std::string& newname);
// The name of the map from GAME + ".mn" (at most 39 characters); "" when the
// record is missing.
std::string GETMAPNAME(int32_t mapnum);
// Words 20 and 21 of the map's ".map" record (0, 0 when it is missing): the
// tiles by which saved hero and NPC positions are shifted.
XYPAIR LOAD_MAP_POS_SAVE_OFFSET(int32_t mapnum);
