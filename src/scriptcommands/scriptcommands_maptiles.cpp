// The current map's tiles, pass map, general-map words and tilesets. Tile
// coordinates are clamped into the map, never reported: a script reading
// past an edge gets the edge tile.
#include <algorithm>
#include <span>
#include <string>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/menustack.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "graphics/tilemap.h"
#include "script/oldzvinterpreter.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"

namespace {

constexpr int32_t ANIMATION_RANGE = 160;

// Written out here rather than through BOUND and GET_OPTIONAL_ARG: a script
// may read and write thousands of tiles a tick.
inline int32_t clamp_x(int32_t x) {
    // On a map 64 tiles wide, 70 becomes 63 and -3 becomes 0. The lower bound is applied last, so
    // the result is never negative.
    return std::max(0, std::min(x, MAPSIZETILES.W - 1));
}

inline int32_t clamp_y(int32_t y) {
    return std::max(0, std::min(y, MAPSIZETILES.H - 1));
}

inline int32_t layer_arg(int32_t n) {
    // A script may leave out the layer, which then means layer 0. ARGC is tested so that a
    // leftover value in RETVALS is not taken for an argument.
    return CURCMD->ARGC > n ? RETVALS[n] : 0;
}

inline bool layer_exists(int32_t layer) {
    // Layers, unlike coordinates, are not clamped: a missing layer makes the read or write do
    // nothing.
    return layer >= 0 && static_cast<size_t>(layer) < MAPTILES.size();
}

void cmd_readmapblock(int32_t) {
    const int32_t layer = layer_arg(2);
    if (!layer_exists(layer)) return;
    SCRIPTRET = READBLOCK(MAPTILES[layer], clamp_x(RETVALS[0]), clamp_y(RETVALS[1]), 0);
}

void cmd_writemapblock(int32_t) {
    const int32_t layer = layer_arg(3);
    const int32_t tile = RETVALS[2];
    // A tile outside 0 to 255 is dropped here, while cmd_writepassblock clamps it: 300 changes no
    // map tile but writes 255 to the pass map.
    if (!layer_exists(layer) || tile < 0 || tile > 255) return;
    WRITEBLOCK(MAPTILES[layer], clamp_x(RETVALS[0]), clamp_y(RETVALS[1]), tile);
    // Each command that changes map data must mark its own kind as dirty in LUMP_RELOADING.
    LUMP_RELOADING.MAPTILES.DIRTY = YES;
}

void cmd_readpassblock(int32_t) {
    SCRIPTRET = READBLOCK(PASS, clamp_x(RETVALS[0]), clamp_y(RETVALS[1]), 0);
}

void cmd_writepassblock(int32_t) {
    WRITEBLOCK(PASS, clamp_x(RETVALS[0]), clamp_y(RETVALS[1]), BOUND(RETVALS[2], 0, 255));
    LUMP_RELOADING.PASSMAP.DIRTY = YES;
}

bool script_gmap_word(int32_t index) {
    // Both tests are needed: an index scripts are allowed to use may still lie past the end of the
    // GMAP that is loaded.
    return ALLOW_GMAP_IDX(index) && static_cast<size_t>(index) < GMAP.size();
}

void cmd_readgmap(int32_t) {
    if (script_gmap_word(RETVALS[0])) SCRIPTRET = GMAP[RETVALS[0]];
}

void cmd_writegmap(int32_t) {
    const int32_t index = RETVALS[0];
    if (!script_gmap_word(index)) return;
    GMAP[index] = RETVALS[1];
    // These words also affect state held outside GMAP. The new value is already stored at this
    // point, so the refresh calls run with it in place.
    switch (index) {
        case 2:
        case 3: UPDATE_MENU_ITEMS(); break;
        case 4: GAM.SHOWTEXT_TICKS = 0; break;
        case 16: REFRESH_WALKABOUT_LAYER_SORT(); break;
        case 19: REFRESH_MAP_SLICE(); break;
        default: break;
    }
    LUMP_RELOADING.GMAP.DIRTY = YES;
}

void cmd_mapsize(int32_t cmdid) {
    const int32_t map = GET_OPTIONAL_ARG(0, -1);
    // The current map, also the default, answers from the size in memory. For another map only the
    // tilemap's info is fetched, and the map itself is not loaded. Command 180 gives the width and
    // 181 the height.
    if (map == -1 || map == GAM.MAP.ID) {
        SCRIPTRET = cmdid == 180 ? MAPSIZETILES.W : MAPSIZETILES.H;
        return;
    }
    if (!VALID_MAP(map)) return;
    TILEMAPINFO info;
    GETTILEMAPINFO(MAPLUMPNAME(map, "t"), info);
    SCRIPTRET = cmdid == 180 ? info.WIDE : info.HIGH;
}

std::span<TILESETDATA*> tilesets() {
    // A view, not a copy: loaders given this span work on the pointers in TILESETS itself.
    return std::span<TILESETDATA*>(TILESETS.data(), TILESETS.size());
}

void reload_map_tilesets() {
    LOADMAPTILESETS(tilesets(), std::span<const int32_t>(GMAP.data(), GMAP.size()), false);
}

// Replaces what is drawn now; GMAP, which the map's saved state holds, stays.
void cmd_loadtileset(int32_t) {
    const int32_t tileset = RETVALS[0];
    // Only the upper end is checked, because a negative tileset has a meaning below: without a
    // layer it brings back what GMAP asks for.
    if (tileset > GEN[genLastTileset]) return;
    const int32_t layer = COMMAND_ARGC() >= 2 ? RETVALS[1] : -1;
    if (layer < 0) {
        if (tileset < 0) {
            reload_map_tilesets();
        } else {
            for (int32_t l = 0; l < MAP_LAYERS; l++) {
                const int32_t word = LAYER_TILESET_INDEX(l);
                // A layer word of 0 means the layer follows the map's default tileset, so only
                // those layers change. A layer whose word is 4 has its own tileset 3 and keeps it.
                if (static_cast<size_t>(word) < GMAP.size() && GMAP[word] == 0)
                    LOADTILESETDATA(tilesets(), l, tileset);
            }
        }
    } else if (VALID_MAP_LAYER(layer, 2) && tileset >= 0) {
        LOADTILESETDATA(tilesets(), layer, tileset);
    }
    REFRESH_MAP_SLICE_TILESETS();
}

// Writes the choice into GMAP, so it lasts the visit and the map state keeps it.
void cmd_changetileset(int32_t) {
    const int32_t tileset = RETVALS[0], layer = RETVALS[1];
    if (tileset > GEN[genLastTileset]) return;
    if (layer < 0) {
        // Word 0 holds the default tileset's plain number, without the offset of one that the
        // layer words use. A negative tileset leaves it alone.
        if (tileset >= 0 && !GMAP.empty()) GMAP[0] = tileset;
    } else if (VALID_MAP_LAYER(layer, 2)) {
        const int32_t word = LAYER_TILESET_INDEX(layer);
        // Layer words hold the tileset plus one, leaving 0 for "use the default". Tileset 5 is
        // stored as 6, and -1 or anything lower as 0.
        if (static_cast<size_t>(word) < GMAP.size()) GMAP[word] = std::max(0, tileset + 1);
    }
    LUMP_RELOADING.GMAP.DIRTY = YES;
    // Must follow the GMAP writes, since the reload picks each layer's tileset from GMAP.
    reload_map_tilesets();
    REFRESH_MAP_SLICE_TILESETS();
}

// The tileset of a layer the command names, after the layer check at level 4.
TILESETDATA* layer_tileset(int32_t layer) {
    if (!VALID_MAP_LAYER(layer, 4)) return nullptr;
    // A second bound, so that a layer accepted by the check above still cannot index TILESETS at
    // or past MAP_LAYERS. Callers must handle null.
    return layer < MAP_LAYERS ? TILESETS[layer] : nullptr;
}

void cmd_layertileset(int32_t) {
    if (const TILESETDATA* t = layer_tileset(RETVALS[0])) SCRIPTRET = t->NUM;
}

void cmd_settileanimationoffset(int32_t) {
    TILESETDATA* t = layer_tileset(GET_OPTIONAL_ARG(2, 0));
    const int32_t anim = RETVALS[0];
    // A tileset has two animations, 0 and 1, and other numbers are ignored. The offset wraps at
    // 160, so 170 becomes 10, while a negative one keeps its sign: -5 stays -5.
    if (t && (anim == 0 || anim == 1)) t->ANIM[anim].CYCLE = RETVALS[1] % ANIMATION_RANGE;
}

void cmd_gettileanimationoffset(int32_t) {
    const TILESETDATA* t = layer_tileset(GET_OPTIONAL_ARG(1, 0));
    const int32_t anim = RETVALS[0];
    if (t && (anim == 0 || anim == 1)) SCRIPTRET = t->ANIM[anim].CYCLE;
}

void cmd_animationstarttile(int32_t) {
    const TILESETDATA* t = layer_tileset(GET_OPTIONAL_ARG(1, 0));
    const int32_t tile = RETVALS[0];
    // The answer depends on the layer's own animation data in TASTUF, so the same tile number can
    // give different results on two layers.
    if (t && tile >= 0 && tile <= 255) SCRIPTRET = TILE_ANIM_DEANIMATE_TILE(tile, t->TASTUF);
}

constexpr ScriptCommandEntry MAPTILE_COMMANDS[] = {
    {97, cmd_readmapblock},
    {98, cmd_writemapblock},
    {99, cmd_readpassblock},
    {100, cmd_writepassblock},
    {144, cmd_loadtileset},
    {178, cmd_readgmap},
    {179, cmd_writegmap},
    {180, cmd_mapsize},
    {181, cmd_mapsize},
    {253, cmd_settileanimationoffset},
    {254, cmd_gettileanimationoffset},
    {255, cmd_animationstarttile},
    {305, cmd_changetileset},
    {306, cmd_layertileset},
};

}  // namespace

void register_maptile_commands() {
    REGISTER_SCRIPT_COMMANDS("maptiles", MAPTILE_COMMANDS);
}
