// A map's tilesets from damaged lumps: the ".tap" animation record, the
// tileset strips of ".til" and the minimap drawn from a tile lump. Checked
// where the rules say it cheaply: every animated tile shows a strip tile
// (0-159), for a pattern within the strip the first tile plus its place, and
// animating that tile through its pattern gives the animated number back; two layers showing one tileset animate in step; a strip is
// 20 x 3200; a minimap has the layer's size times its zoom (1-20).
// Input: byte 0 the tileset number and the minimap's method, byte 1 the
// zoom, bytes 2-3 the length of the ".tap" part and bytes 4-5 a quarter of
// the ".til" part's; then the parts, and the rest is the tile lump.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "fuzz/fuzz_scratch.h"
#include "gamedata/general.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/minimap.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"

namespace {

void check_patterns(const int32_t (&tastuf)[41]) {
    for (int32_t p = 0; p < 2; ++p) {
        // A first tile above 112 runs past the strip's last tile: what its
        // upper numbers stand for is not settled, only that it is a tile.
        const int32_t first = tastuf[TILE_ANIM_PATTERN_WORDS * p];
        const bool settled = first >= 0 && first <= TILESET_STRIP_TILES - ANIMATED_TILES_PER_PATTERN;
        for (int32_t off = 0; off < ANIMATED_TILES_PER_PATTERN; ++off) {
            const int32_t animated = FIRST_ANIMATED_TILE + p * ANIMATED_TILES_PER_PATTERN + off;
            const int32_t shown = TILE_ANIM_DEANIMATE_TILE(animated, tastuf);
            if (shown < 0 || shown >= TILESET_STRIP_TILES) __builtin_trap();
            if (settled && shown != first + off) __builtin_trap();
            if (settled && TILE_ANIM_ANIMATE_TILE(shown, p, tastuf) != animated) __builtin_trap();
        }
    }
    for (int32_t t = 0; t < FIRST_ANIMATED_TILE; ++t)
        if (TILE_ANIM_DEANIMATE_TILE(t, tastuf) != t) __builtin_trap();
}

bool same(const TILEANIMSTATE& a, const TILEANIMSTATE& b) {
    return a.CYCLE == b.CYCLE && a.PT == b.PT && a.SKIP == b.SKIP;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    fuzzscratch::folder();
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    static const bool installed = (install_gamedata_gfx_hooks(), true);
    (void)installed;
    WORKINGDIR = fuzzscratch::fresh_folder("game");
    GAME = WORKINGDIR + "/fuzz";
    CLEAR_BINSIZE_CACHE();
    GEN.fill(0);
    SPRITE_CACHE_FREE();

    const int32_t tileset = data[0] & 3;
    const size_t tap_len = std::min<size_t>(size - 6, size_t{data[2]} | size_t{data[3]} << 8);
    const size_t til_len = std::min<size_t>(size - 6 - tap_len, 4 * (size_t{data[4]} | size_t{data[5]} << 8));
    const uint8_t* tap = data + 6;
    const uint8_t* til = tap + tap_len;
    const uint8_t* tiles = til + til_len;
    fuzzscratch::write_input("game/fuzz.tap", tap, tap_len);
    fuzzscratch::write_input("game/fuzz.til", til, til_len);
    const std::string tile_lump = fuzzscratch::write_input("game/fuzz.t00", tiles, size - 6 - tap_len - til_len);

    int32_t tastuf[41] = {};
    LOAD_TILE_ANIMS(tileset, tastuf);
    check_patterns(tastuf);
    TILEANIMSTATE state[2];
    for (int tick = 0; tick < 100; ++tick) CYCLETILE(state, tastuf);

    // Two layers of one tileset: one strip, their animations in step.
    std::vector<TILESETDATA*> sets(2, nullptr);
    LOADTILESETDATA(sets, 0, tileset);
    LOADTILESETDATA(sets, 1, tileset);
    for (TILESETDATA* t : sets) {
        if (!t || t->NUM != tileset) __builtin_trap();
        if (t->SPR && (t->SPR->w != 20 || t->SPR->h != 20 * TILESET_STRIP_TILES)) __builtin_trap();
    }
    for (int tick = 0; tick < 50; ++tick) {
        ANIMATETILESETS(sets);
        for (int p = 0; p < 2; ++p)
            if (!same(sets[0]->ANIM[p], sets[1]->ANIM[p])) __builtin_trap();
    }

    TILEMAPINFO info;
    GETTILEMAPINFO(tile_lump, info);
    // Layers of at most 64 x 64 tiles keep a minimap small.
    if (info.ERR.empty() && info.WIDE <= 64 && info.HIGH <= 64) {
        std::vector<TILEMAP> layers;
        LOADTILEMAPS(layers, tile_lump);
        if (!layers.empty()) {
            // A map of one layer drops the second tileset: unload it, not just forget it.
            for (size_t i = layers.size(); i < sets.size(); ++i) UNLOADTILESETDATA(sets[i]);
            sets.resize(layers.size(), nullptr);
            for (size_t i = 1; i < layers.size(); ++i) LOADTILESETDATA(sets, static_cast<int32_t>(i), tileset);
            int32_t zoom = 1 + data[1] % MINIMAP_MAX_ZOOM;
            const int32_t want = zoom;
            Frame* mini = CREATEMINIMAP(layers, sets, nullptr, zoom, MINIMAPSCATTER + (data[0] >> 2 & 1));
            if (zoom != want) __builtin_trap();
            if (mini && (mini->w != layers[0].WIDE * zoom || mini->h != layers[0].HIGH * zoom)) __builtin_trap();
            FRAME_UNLOAD(&mini);
        }
    }
    UNLOADMAPTILESETS(sets);
    SPRITE_CACHE_FREE();
    return 0;
}
