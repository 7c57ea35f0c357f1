// One map-mode frame drawn through the game's slice tree (DISPLAYALL) beside
// the same drawing done directly: the three DRAWMAP calls of the layers and
// one FRAME_DRAW per walker, on the same 320 x 200 page in the same run.
// Entering a large map (PREPARE_MAP) beside reading its lumps' bytes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/npcs.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "storage/records.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/tilemap.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"

namespace {

// Neither coordinate is a multiple of the 20-pixel tile (407 = 20 * 20 + 7, 413 = 20 * 20 + 13),
// so the view cuts tiles at its edges and touches 17 x 11 of them. It ends at pixel 727 x 613,
// well inside the 1280-pixel map.
constexpr int32_t CAMERA_X = 407, CAMERA_Y = 413;
constexpr int NPC_COUNT = 100;

// One pixel in three is colour 0, spread along diagonals so that no row has a long run of one
// kind; the rest lie in 1 .. 250. The caller owns the frame.
Frame* make_strip() {
    Frame* strip = FRAME_NEW(TILE_SIZE, TILE_SIZE * TILESET_STRIP_TILES);
    for (int y = 0; y < strip->h; y++)
        for (int x = 0; x < TILE_SIZE; x++)
            strip->image[y * strip->pitch + x] = (x + y) % 3 == 0 ? 0 : (uint8_t)(1 + (x * 7 + y * 3) % 250);
    return strip;
}

// Eight 20 x 20 frames with their own colour bands: frame 4 uses 81 .. 93, and the highest value
// is 7 * 20 + 12 + 1 = 153, which fits a byte. Every fifth pixel is 0.
Frame* make_walker() {
    Frame* fr = FRAME_NEW(20, 20, 8);
    for (int f = 0; f < 8; f++)
        for (int i = 0; i < 400; i++) fr[f].image[i] = (i % 5 == 0) ? 0 : (uint8_t)(f * 20 + i % 13 + 1);
    return fr;
}

// A grid of ten by ten from the camera's corner. The last one, i = 99, stands at 270, 162 on the
// page and ends at 290, 182, so all 100 sprites are wholly in view and none can be clipped or
// skipped.
XYPAIR npc_pos(int i) {
    return {CAMERA_X + (i % 10) * 30, CAMERA_Y + (i / 10) * 18};
}

// The map, party and NPCs in the play state, the tree built and the page made.
struct Scene {
    // TILESETS points at these elements, so the vector must not be resized while the scene lives.
    std::vector<TILESETDATA> tilesets = std::vector<TILESETDATA>(3);
    Frame* strip = nullptr;
    int page = -1;

    // The library may call a benchmark function several times to settle its iteration count, so
    // this setup runs again each time and has to assign the global state afresh.
    Scene() {
        SLICES_INIT();
        // The frame draws text: without a font every frame would report it.
        std::vector<int32_t> font(FONT_DATA_WORDS);
        GETDEFAULTFONT(font.data());
        SETFONT(font.data());
        Frame* f = FRAME_NEW(320, 200, 1, true);
        page = REGISTERPAGE(f);
        // From here on the page is reached by its number, so the local handle is given up.
        FRAME_UNLOAD(&f);
        DPAGE = page;
        strip = make_strip();
        SETOUTSIDE(0);
        GMAP.assign(400, 0);
        GMAP[31] = 1;
        GMAP[19] = 3;  // layers 1 and 2 shown
        MAPTILES.assign(3, TILEMAP{});
        // The fixed seed gives both benchmarks the same tiles. The unsigned product wraps by
        // definition, and the tile comes from the upper bits, which vary better than the low ones,
        // reduced to 0 .. 159.
        uint32_t seed = 7;
        for (int l = 0; l < 3; l++) {
            MAPTILES[l].WIDE = MAPTILES[l].HIGH = 64;
            MAPTILES[l].LAYERNUM = l;
            MAPTILES[l].DATA.resize(64 * 64);
            for (uint8_t& t : MAPTILES[l].DATA) {
                seed = seed * 1103515245u + 12345u;
                t = (uint8_t)((seed >> 16) % 160);
            }
            // All three layers share the one strip, which is why the destructor unloads it once.
            tilesets[l].SPR = strip;
            TILESETS[l] = &tilesets[l];
        }
        PASS.WIDE = PASS.HIGH = 64;
        PASS.DATA.assign(64 * 64, 0);
        MAPSIZETILES = {64, 64};
        SETPREFBIT(1, YES);            // the caterpillar walks
        GEN[genCameraMode] = -1;       // the camera stands still
        GEN[genSuspendBits] = 1 << 8;  // no overhead pass: three layers, as the baseline draws
        // The tree comes after the map size, tiles and tilesets it is refreshed from, and before
        // the walkabouts, which need HERO_LAYER() as their parent.
        SETUPGAMESLICES();
        REFRESH_MAP_SLICE();
        REFRESH_MAP_SLICE_TILESETS();
        for (int r = 0; r < 4; r++) {
            GAM.HERO[r].ID = 0;
            HEROW[r].SL = CREATE_WALKABOUT_SLICES(HERO_LAYER());
            SetSpriteToFrame(LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, HEROW[r].SL, -1), make_walker(), nullptr, -2);
        }
        // The leader's place is set before the caterpillar is reset around it. On the page this is
        // 150, 90, where the baseline draws its four party sprites.
        CATS[0].X = CAMERA_X + 150;
        CATS[0].Y = CAMERA_Y + 90;
        RESETCATERPILLAR();
        NPCS.resize(1);
        for (int i = 0; i < NPC_COUNT; i++) {
            // IDs count from one: 1 means definition 0, and 0 marks an unused instance.
            NPC[i].ID = 1;
            NPC[i].X = npc_pos(i).X;
            NPC[i].Y = npc_pos(i).Y;
        }
        // This has to run before the next loop, which looks up the sprite inside each NPC's slice.
        VISNPC();
        for (int i = 0; i < NPC_COUNT; i++)
            SetSpriteToFrame(LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, NPC[i].SL, -1), make_walker(), nullptr, -2);
        MAPX = CAMERA_X;
        MAPY = CAMERA_Y;
    }
    ~Scene() {
        // The slices go first, while the frames and tilesets they draw from still exist. The
        // TILESETS pointers are then cleared because they lead into this object's own vector.
        CLEANUP_GAME_SLICES();
        for (TILESETDATA*& t : TILESETS) t = nullptr;
        FREEPAGE(page);
        FRAME_UNLOAD(&strip);
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
    }
};

void BM_DisplayAll3Layers104Walkers(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        DISPLAYALL();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DisplayAll3Layers104Walkers);

// The baseline: the page cleared, three layers and 104 sprites drawn directly.
void BM_Direct3DrawmapAnd104FrameDraw(benchmark::State& state) {
    // The same scene is built here so that the tilemaps, tilesets and page match the other
    // benchmark's; its slice tree is not drawn.
    Scene scene;
    Frame* walker = make_walker();
    for (auto _ : state) {
        CLEARPAGE(scene.page, 0);
        for (int l = 0; l < 3; l++)
            DRAWMAP(MAPTILES[l], CAMERA_X, CAMERA_Y, *TILESETS[l], scene.page, l > 0, 0, nullptr);
        for (int i = 0; i < NPC_COUNT; i++)
            FRAME_DRAW(&walker[4], nullptr, npc_pos(i).X - CAMERA_X, npc_pos(i).Y - CAMERA_Y, 1, true, scene.page);
        for (int r = 0; r < 4; r++) FRAME_DRAW(&walker[4], nullptr, 150, 90, 1, true, scene.page);
        benchmark::ClobberMemory();
    }
    FRAME_UNLOAD(&walker);
}
BENCHMARK(BM_Direct3DrawmapAnd104FrameDraw);

// ---- Entering a map -----------------------------------------------------------------------

constexpr int BIG_MAP = 100, BIG_NPCS = 300, BIG_DEFS = 10;

// A game folder of our own holding map 0 (100 x 100 tiles, three layers,
// 300 NPC instances of ten definitions) written by the engine's own lump
// writers, opened as the current game with the slice tree built.
struct BigMapGame {
    std::string folder;
    std::vector<std::string> lumps;

    BigMapGame() {
        // The random suffix keeps runs apart, which matters because the destructor deletes the
        // whole folder.
        folder = (std::filesystem::temp_directory_path() / ("qel_prepare_map_bench_" + std::to_string(std::random_device{}())))
                     .string();
        std::filesystem::create_directories(folder);
        WORKINGDIR = folder;
        GAME = folder + "/big";
        GEN.fill(0);
        GEN[genLastMap] = 0;
        // Sizes cached from an earlier folder are dropped, then the current ones are recorded
        // before any lump is written.
        CLEAR_BINSIZE_CACHE();
        for (int32_t id = 0; id < BINSIZE_ENTRIES; id++) SETBINSIZE(id, CURBINSIZE(id));
        std::vector<int32_t> gmap(379, 0);
        gmap[31] = 1;
        gmap[19] = 3;
        STORERECORD(gmap, GAME + ".map", 379, 0);
        std::vector<TILEMAP> layers(3);
        uint32_t seed = 11;
        for (int l = 0; l < 3; l++) {
            layers[l].WIDE = layers[l].HIGH = BIG_MAP;
            layers[l].LAYERNUM = l;
            layers[l].DATA.resize(BIG_MAP * BIG_MAP);
            for (uint8_t& t : layers[l].DATA) {
                seed = seed * 1103515245u + 12345u;
                t = (uint8_t)((seed >> 16) % 160);
            }
        }
        SAVETILEMAPS(layers, MAPLUMPNAME(0, "t"));
        TILEMAP walls = layers[0];
        // Clears bits 4 to 6 and keeps the rest: 0x75 becomes 0x05, 0x9F becomes 0x8F.
        for (uint8_t& b : walls.DATA) b &= 0x8F;
        SAVETILEMAP(walls, MAPLUMPNAME(0, "p"));
        SAVETILEMAP(layers[1], MAPLUMPNAME(0, "e"));
        std::vector<NPCTYPE> defs(BIG_DEFS);
        for (int d = 0; d < BIG_DEFS; d++) defs[d].PICTURE = d % 3;
        SAVENPCD(MAPLUMPNAME(0, "n"), defs);
        std::vector<NPCINST> npcs(BIG_NPCS);
        for (int i = 0; i < BIG_NPCS; i++) {
            npcs[i].ID = 1 + i % BIG_DEFS;
            // 7 and 13 share no factor with 100, so i = 0 .. 99 gives 100 different tiles; i = 15
            // lands on column 5, pixel 100. The pattern then repeats, leaving three NPCs on each
            // used tile.
            npcs[i].X = (i * 7 % BIG_MAP) * 20;
            npcs[i].Y = (i * 13 % BIG_MAP) * 20;
            npcs[i].DIR = i % 4;
        }
        SAVENPCL(MAPLUMPNAME(0, "l"), npcs);
        // 64000 bytes are 320 x 200 pixels, room for the 160 tiles of 20 x 20 that the maps refer
        // to.
        STRING_TO_FILE(std::string(64000, '\x05'), GAME + ".til");
        // The tileset file is left out, so the baseline reads only the map's six lumps.
        lumps = {GAME + ".map", MAPLUMPNAME(0, "t"), MAPLUMPNAME(0, "p"), MAPLUMPNAME(0, "e"),
                 MAPLUMPNAME(0, "n"), MAPLUMPNAME(0, "l")};
        SLICES_INIT();
        GAM.MAP = MAPMODESTATE{};
        SETUPGAMESLICES();
    }
    ~BigMapGame() {
        CLEANUP_GAME_SLICES();
        UNLOADMAPTILESETS(TILESETS);
        // The slices are already deleted, so the instances are reset to keep no pointers to them.
        for (NPCINST& npc : NPC) npc = NPCINST{};
        std::filesystem::remove_all(folder);
        WORKINGDIR.clear();
        GAME.clear();
        CLEAR_BINSIZE_CACHE();
    }
};

void BM_PrepareMap100x100With300Npcs(benchmark::State& state) {
    BigMapGame game;
    for (auto _ : state) {
        GAM.MAP.ID = 0;
        // Nothing is unloaded between iterations, so from the second one on this enters the map
        // over the state left by the last.
        PREPARE_MAP(false, false);
        benchmark::ClobberMemory();
    }
    // Checked after the loop, so it costs no measured time: an entry that stopped early would
    // otherwise look fast.
    int shown = 0;
    for (int i = 0; i < BIG_NPCS; i++) shown += NPC[i].SL != nullptr;
    if (MAPSIZETILES.X != BIG_MAP || MAPTILES.size() != 3 || shown != BIG_NPCS)
        state.SkipWithError("the map was not entered whole");
}
BENCHMARK(BM_PrepareMap100x100With300Npcs)->Unit(benchmark::kMillisecond);

// The baseline: the bytes of the same lumps read whole.
void BM_ReadTheMapsLumps(benchmark::State& state) {
    BigMapGame game;
    for (auto _ : state) {
        size_t bytes = 0;
        for (const std::string& f : game.lumps) bytes += READ_FILE(f).size();
        // Using the total keeps the compiler from discarding it as unused.
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadTheMapsLumps)->Unit(benchmark::kMillisecond);

}  // namespace
