// The tilesets of a map's layers and their animation: loading and freeing them
// by the general map record, the ".tap" animation lump, one animation tick,
// the animated tile numbers, what the map drawing shows beyond the edges, and
// starting song n. TILESETDATA and TILEANIMSTATE are graphics/tilemap.h's.
// Main thread only.
//
// The tilesets of a map are an array of TILESETDATA pointers, one per layer.
// Each element is made by LOADTILESETDATA and freed by UNLOADTILESETDATA, and
// every layer has its own even when two show the same tileset; their strips
// are one sprite-cache entry.
//
// ".tap": record n (40 words) holds tileset n's two patterns, words 0-19 and
// 20-39: the first animated tile, a disable tag, op codes of steps 0-8 and
// their values.
#pragma once

#include <cstdint>
#include <span>

#include "graphics/tilemap.h"

constexpr int32_t TAP_RECORD_WORDS = 40;
constexpr int32_t TILE_ANIM_PATTERN_WORDS = 20;
constexpr int32_t TILE_ANIM_STEPS = 9;
constexpr int32_t TILE_ANIM_MAX_STEPS_PER_TICK = 10;
constexpr int32_t FIRST_ANIMATED_TILE = 160;  // 160-207 pattern 0, 208-255 pattern 1
constexpr int32_t ANIMATED_TILES_PER_PATTERN = 48;

// Step op codes of a pattern.
enum TILEANIMOP : int32_t {
    taopEnd = 0,
    taopUp = 1,
    taopDown = 2,
    taopRight = 3,
    taopLeft = 4,
    taopWait = 5,
    taopIfTag = 6,
};

// ---- The tilesets of a map ---------------------------------------------------------------
// The word of the general map record holding layer 0-15's tileset (0: the
// map's default, word 0; n + 1: tileset n); another layer is reported and gives 0.
int32_t LAYER_TILESET_INDEX(int32_t layer);
// Makes the layer show the tileset: nothing happens when it does already;
// otherwise a new record with the strip, the ".tap" record and both states 0,
// which then takes the states of the first other layer showing that tileset,
// so that the two animate in step.
void LOADTILESETDATA(std::span<TILESETDATA*> tilesets, int32_t layer, int32_t tilesetnum);
// Releases the strip and the record and nulls the pointer; null is left alone.
void UNLOADTILESETDATA(TILESETDATA*& tileset);
// Every layer gets the tileset its word of gmap names; with resetanimations
// every layer's states start again at 0.
void LOADMAPTILESETS(std::span<TILESETDATA*> tilesets, std::span<const int32_t> gmap,
                     bool resetanimations);
// Rereads every layer's ".tap" record (of the tileset gmap names) and resets
// its states; the strips stay. Layers without a record are reported.
void RELOADTILEANIMATIONS(std::span<TILESETDATA*> tilesets, std::span<const int32_t> gmap);
void UNLOADMAPTILESETS(std::span<TILESETDATA*> tilesets);
// One debug-log line a layer: its number and the tileset, or NULL.
void MAPTILESETSPRINT(std::span<TILESETDATA* const> tilesets);
// SETOUTSIDE from the record's edge mode (word 5): crop gives the edge tile
// (word 6), or wrapping when wrap_layers_over_edge_of_crop_maps; wrap gives
// -1; 2 the edge tile; any other mode leaves the setting alone.
void SET_MAP_EDGE_DRAW_MODE(std::span<const int32_t> gmap, bool wrap_layers_over_edge_of_crop_maps);

// ---- Animation ----------------------------------------------------------------------------
// One tick for every layer; a record that an earlier element also points to
// advances once.
void ANIMATETILESETS(std::span<TILESETDATA*> tilesets);
// One tick for both patterns of a tileset: a pattern whose disable tag holds
// stays as it is; otherwise a wait counts down, and once none is left at most
// 10 steps run, until one waits.
void CYCLETILE(TILEANIMSTATE (&tanim_state)[2], const int32_t (&tastuf)[41]);
// Record tileset_num of ".tap" into words 0-39 (zeros where it is missing),
// and back.
void LOAD_TILE_ANIMS(int32_t tileset_num, int32_t (&tastuf)[41]);
void SAVE_TILE_ANIMS(int32_t tileset_num, const int32_t (&tastuf)[41]);
// -1 below 160, 0 for 160-207, 1 for 208-255.
int32_t TILE_ANIM_PATTERN_NUMBER(int32_t tileid);
// The tile an animated number shows while CYCLE is 0: (the pattern's first
// tile + the offset in its range) modulo 160, as the map drawing shows it.
// Numbers below 160 are returned as they are.
int32_t TILE_ANIM_DEANIMATE_TILE(int32_t tileid, const int32_t (&tastuf)[41]);
// The animated number showing tileid through pattern 0 or 1 (an animated
// tileid is de-animated first), or -1 when the tile is not among the
// pattern's 48; pattern -1 gives the de-animated tile.
int32_t TILE_ANIM_ANIMATE_TILE(int32_t tileid, int32_t pattern_num, const int32_t (&tastuf)[41]);
// Whether the pattern's first op code is 0 (end).
bool TILE_ANIM_IS_EMPTY(int32_t pattern_num, const int32_t (&tastuf)[41]);

// ---- Music ---------------------------------------------------------------------------------
// Plays song songnum of the working folder, looping; without a file for it the
// current music goes on.
void PLAYSONGNUM(int32_t songnum);
