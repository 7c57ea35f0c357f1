// The debug tools on their hot paths, each beside the work it is built
// around in the same run: the debug keys with no key down (one KEYVAL of each
// distinct key of the table's rows, no walk) against the 47 KEYVAL reads of the
// walk of the whole table; the NPC overlay with walls
// over 300 NPCs against its 10800 collision tests and 1800 one-character
// outlined prints; the teleport tool's minimap of a 200 x 200 map of four
// layers against CREATEMINIMAP of the same layers.
#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <vector>

#include "backends/input.h"
#include "game/collision.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/masterpal.h"
#include "gamedata/minimap.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "gamedata/uicolors.h"
#include "gamedata/zonemap.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "support/test_backend.h"
#include "tools/debugmenu.h"
#include "tools/overlays.h"
#include "tools/teleporttool.h"

namespace {

// The test backend at 320 x 200 with the default font and colours.
struct Screen {
    Screen() {
        LOAD_DEFAULT_MASTER_PALETTE(MASTER);
        DEFAULTUICOLORS(UILOOK, BOXLOOK);
        std::vector<int32_t> font(FONT_DATA_WORDS);
        GETDEFAULTFONT(font.data());
        SETFONT(font.data());
        DPAGE = ALLOCATEPAGE(320, 200);
        install_debug_menu_hooks();
        install_debug_overlay_hooks();
        SETKEYS();
    }
    ~Screen() {
        FREEPAGE(DPAGE);
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
    }
    qeltest::GraphicsSandbox gfx;
};

// The rows' keys: each row's chord reads its modifier or Ctrl, then its key.
void BM_47_KEYVAL_reads(benchmark::State& state) {
    Screen screen;
    static const int32_t keys[47] = {59, 29, 60, 29, 61, 29, 59, 62, 29, 63, 64, 65, 66, 29, 29, 67, 68, 29,
                                     29, 87, 29, 29, 29, 118, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29,
                                     29, 29, 29, 29, 29, 29, 29, 29, 29, 29, 29};
    for (auto _ : state) {
        int32_t sum = 0;
        for (int32_t k : keys) sum += KEYVAL(k);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_47_KEYVAL_reads);

void BM_CHECK_DEBUG_KEYS_no_key_down(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) CHECK_DEBUG_KEYS();
}
BENCHMARK(BM_CHECK_DEBUG_KEYS_no_key_down);

// A 40 x 40 map without walls, the camera at (200, 200), 300 enabled NPCs
// of definitions 100..199 on the screen's tiles; none obstructs another, and
// the party stands far away.
void npc_screen() {
    MAPTILES.assign(1, TILEMAP{});
    CLEANTILEMAP(MAPTILES[0], 40, 40, 0);
    CLEANTILEMAP(PASS, 40, 40, 0);
    CLEANZONEMAP(ZMAP, 40, 40);
    MAPSIZETILES = {40, 40};
    GMAP.assign(400, 0);
    MAPX = MAPY = 200;
    NPCS.assign(200, NPCTYPE{});
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        NPC[i] = NPCINST{};
        NPC[i].ID = 100 + i % 100 + 1;
        NPC[i].X = 200 + (i % 15) * 20;
        NPC[i].Y = 200 + (i / 15 % 9) * 20;
        NPC[i].NOT_OBSTRUCTION = YES;
    }
    for (int32_t r = 0; r < 4; r++) {
        HEROX(r) = 0;
        HEROY(r) = 0;
    }
}

void BM_10800_collision_tests_and_1800_EDGEPRINTs(benchmark::State& state) {
    Screen screen;
    npc_screen();
    for (auto _ : state) {
        int32_t blocked = 0;
        for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
            NPCINST& n = NPC[i];
            const XYPAIR t{n.X / 20, n.Y / 20};
            for (int32_t dy = -1; dy <= 1; dy++)
                for (int32_t dx = -1; dx <= 1; dx++)
                    for (int32_t d = 0; d < 4; d++) {
                        WALKABOUTCOLLISIONTYPE kind;
                        blocked += NPC_COLLISION_CHECK_AT(n, {t.X + dx, t.Y + dy}, d, kind, nullptr);
                    }
            const int32_t x = n.X - MAPX, y = n.Y - MAPY;
            for (int32_t c = 0; c < 6; c++)
                EDGEPRINT(std::string(1, static_cast<char>('1' + c)), x + 7 * (c % 3), y + (c < 3 ? 3 : 11),
                          UILOOK[UI_TEXT], DPAGE);
        }
        benchmark::DoNotOptimize(blocked);
    }
}
BENCHMARK(BM_10800_collision_tests_and_1800_EDGEPRINTs)->Unit(benchmark::kMicrosecond);

void BM_NPC_DEBUG_DISPLAY_walls_300_npcs(benchmark::State& state) {
    Screen screen;
    npc_screen();
    for (auto _ : state) NPC_DEBUG_DISPLAY(true);
}
BENCHMARK(BM_NPC_DEBUG_DISPLAY_walls_300_npcs)->Unit(benchmark::kMicrosecond);

// Four 200 x 200 layers of varied tiles over one tileset of 160 colours.
struct BigMap {
    BigMap() {
        strip = FRAME_NEW(20, 3200, 1, true);
        for (int t = 0; t < 160; ++t)
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) strip->image[(t * 20 + y) * strip->pitch + x] = static_cast<uint8_t>(t + (x > y));
        tileset.SPR = strip;
        layers.assign(4, TILEMAP{});
        for (int l = 0; l < 4; l++) {
            CLEANTILEMAP(layers[l], 200, 200, l);
            for (int i = 0; i < 200 * 200; i++) layers[l].DATA[i] = static_cast<uint8_t>((i * 7 + l * 13) % 160);
            tilesets[l] = &tileset;
        }
        CLEANTILEMAP(pass, 200, 200, 0);
        GEN[genMinimapAlgorithm] = MINIMAPMAJORITY;
    }
    ~BigMap() {
        tileset.SPR = nullptr;
        FRAME_UNLOAD(&strip);
    }
    Frame* strip = nullptr;
    TILESETDATA tileset;
    std::vector<TILEMAP> layers;
    TILEMAP pass;
    std::array<TILESETDATA*, MAP_LAYERS> tilesets{};
};

void BM_CREATEMINIMAP_200x200_four_layers(benchmark::State& state) {
    Screen screen;
    BigMap map;
    for (auto _ : state) {
        int32_t zoom = 4;
        Frame* mini = CREATEMINIMAP(std::span<const TILEMAP>(map.layers), std::span<TILESETDATA* const>(map.tilesets),
                                    &map.pass, zoom, MINIMAPMAJORITY);
        FRAME_UNLOAD(&mini);
    }
}
BENCHMARK(BM_CREATEMINIMAP_200x200_four_layers)->Unit(benchmark::kMillisecond);

void BM_TELEPORTTOOL_GENERATE_MINIMAP_200x200_four_layers(benchmark::State& state) {
    Screen screen;
    BigMap map;
    Frame* mini = nullptr;
    for (auto _ : state) {
        int32_t zoom = -1, maxzoom = 0;
        XYPAIR mapsize, minisize, offset, camera;
        TELEPORTTOOL_GENERATE_MINIMAP(mini, map.layers, map.pass, map.tilesets, zoom, maxzoom, mapsize, minisize,
                                      offset, camera, {100, 100});
    }
    FRAME_UNLOAD(&mini);
}
BENCHMARK(BM_TELEPORTTOOL_GENERATE_MINIMAP_200x200_four_layers)->Unit(benchmark::kMillisecond);

}  // namespace
