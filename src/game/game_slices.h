// The game's slice tree (built once a game is loaded, rebuilt on every reset)
// and the drawing of one map-mode frame through it. The standard slices are
// reached through SLICETABLE: layers may be deleted and made again (older
// games recreate the map layers per map; the walkabout layering changes with
// the map), so nothing keeps a layer pointer across a map change.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "game/game_udts.h"

struct Slice;

// Every field points into the tree, which owns the slices; null while its
// slice does not exist. MENU is never made.
struct SLICETABLETYPE {
    Slice* ROOT = nullptr;
    Slice* MAPROOT = nullptr;
    std::array<Slice*, MAP_LAYERS> MAPLAYER{};
    Slice* OBSOLETEOVERHEAD = nullptr;
    Slice* MAPOVERLAY = nullptr;
    Slice* BACKDROP = nullptr;
    Slice* WALKABOUT = nullptr;
    Slice* HEROLAYER = nullptr;  // null while heroes and NPCs share WALKABOUT
    Slice* NPCLAYER = nullptr;
    Slice* SCRIPTSPRITE = nullptr;
    Slice* TEXTBOX = nullptr;
    Slice* MENU = nullptr;
    Slice* SCRIPTSTRING = nullptr;
};
extern SLICETABLETYPE SLICETABLE;

// Builds the whole tree: root, map root with all sixteen layers and the
// walkabout layers, backdrop, script, text box and string layers.
void SETUPGAMESLICES();
// Deletes the walkabout slices and then the whole tree.
void CLEANUP_GAME_SLICES();
// One map-mode frame on DPAGE (not shown).
void DISPLAYALL();

// Makes map layers 0..to_max and the overhead, overlay and walkabout layers
// under MAPROOT; their sizes and tiles are REFRESH_MAP_SLICE's.
void SETUPMAPSLICES(int32_t to_max);
// On entering a map (not after a battle): new NPC slices, and with
// preference bit 27 new map layers too.
void RECREATE_MAP_SLICES();
// After the tile map was (re)loaded.
void UPDATE_MAP_SLICES_FOR_NEW_TILEMAP();
// Makes the map part of the tree match the current map. A missing layer
// that must exist is reported through showbug and skipped.
void REFRESH_MAP_SLICE();
void REFRESH_MAP_SLICE_TILESETS();
// Deletes ROOT (logging the tree when dumpdebug) and nulls SLICETABLE; the
// script slice handles start again from 1.
void DESTROYGAMESLICES(bool dumpdebug);

// Every visible script string, in id order, onto DPAGE.
void SHOWPLOTSTRINGS();

// The unprotected slices map mode keeps pointers to: the text box root
// (TXT.SL) and the heroes' pathing markers (HERO_PATHING's DEST_DISPLAY_SL),
// null where one does not exist. Whoever deletes slices for scripts must spare them and
// their ancestors, or map mode would hold a freed slice.
std::array<Slice*, 5> MAP_MODE_HELD_SLICES();

// Set when a hero stepped on a harm tile of a map with a flash colour;
// DISPLAYALL draws the flash once and clears it.
extern int32_t HARMTILEFLASH;

// A word of the current map's settings; 0 past the record (or before a map).
inline int32_t gmap_word(int32_t n) {
    return n >= 0 && n < static_cast<int32_t>(GMAP.size()) ? GMAP[n] : 0;
}

// Upward hooks: what the map screen asks of the floors above it, which fill
// them: the developer tools' overlays and the script commands' slice handles.
// A null member does nothing, unless noted.
struct MapScreenHooks {
    // The NPC information overlay on DPAGE, walls too when with_walls.
    void (*npc_info_overlay)(bool with_walls) = nullptr;
    void (*show_textbox_debug_info)() = nullptr;
    void (*tagdisplay)(int32_t page) = nullptr;
    // Whether handle holds a live script slice. Null: a slice at that handle
    // of PLOTSLICES.
    bool (*valid_plotslice)(int32_t handle) = nullptr;
};
extern MapScreenHooks mapscreen_hooks;

// Without an error report.
bool VALID_PLOTSLICE(int32_t handle);
// The leader's walkabout slice, null while there is none.
Slice* LEADER_SLICE();

// ---- The camera (MAPX, MAPY) ---------------------------------------------------------------
// Moves the camera by its mode (gen 45, arguments gen 46..49), then limits it.
void SETMAPXY();
void LIMITCAMERA(int32_t& x, int32_t& y);
void CENTER_CAMERA_ON_SLICE(Slice* sl);
void CENTER_CAMERA_ON_WALKABOUT(Slice* walkabout_cont);
void UPDATE_BACKDROP_SLICE();
