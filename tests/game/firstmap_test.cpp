// The real program's first map frames against pictures that a short script
// (draw_map_screen.py) draws from the scene's description alone: the values
// this test gives the game writer, never the lumps or the engine's code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_maps.h"
#include "game/menustuf.h"
#include "game/moresubs_reset.h"
#include "gamedata/genwords.h"
#include "map_picture.h"
#include "mapscreen_testing.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/pal_lump.h"
#include "support/player_harness.h"
#include "support/replay_file.h"

namespace {

using qeltest::FixtureGame;
using qeltest::FixtureMap;
using qeltest::PlayerRun;

constexpr uint8_t SC_ENTER = 28;
constexpr int kTiles = 160;
constexpr int kColumnTile = 9, kColumnX = 13, kColumnColour = 252;
constexpr uint8_t kBackground = 100;  // UI colour 0 of put_graphics' colours

// Tileset tile t: one colour with its top-left pixel marked, except the
// column tile, colour 0 (clear on upper layers) save one column.
uint8_t tile_fill(int t) { return t == kColumnTile ? 0 : static_cast<uint8_t>(16 + t); }
uint8_t tile_mark(int t) { return static_cast<uint8_t>(180 + t % 70); }
uint8_t tile_pixel(int t, int x, int y) {
    if (t == kColumnTile) return x == kColumnX ? kColumnColour : 0;
    return x == 0 && y == 0 ? tile_mark(t) : tile_fill(t);
}

// The tileset page as an MXS page: four planes of the columns x mod 4.
std::vector<uint8_t> tileset_mxs() {
    std::vector<uint8_t> page(64000);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const int t = (y / 20) * 16 + x / 20;
            page[(x % 4) * 16000 + y * 80 + x / 4] = tile_pixel(t, x % 20, y % 20);
        }
    return page;
}

// The hero's walkabout: eight 20 x 20 frames, each pixel telling its place
// and frame, colour 0 recurring (clear).
qeltest::FixtureSpriteSet hero_walkabout() {
    qeltest::FixtureSpriteSet set = qeltest::fixture_pattern_set(0, 8, 20, 20);
    set.frameids.assign(std::begin(qeltest::WALKABOUT_FRAME_IDS), std::end(qeltest::WALKABOUT_FRAME_IDS));
    return set;
}
qeltest::Pal16Colours hero_palette() {
    qeltest::Pal16Colours pal{};
    for (int i = 0; i < 16; i++) pal[i] = static_cast<uint8_t>(30 + 11 * i);
    return pal;
}

struct Scene {
    int16_t wide, high;
    std::vector<std::vector<uint8_t>> layers;
    std::vector<uint8_t> pass;
    int16_t start_x, start_y;
    int16_t edge_tile;  // GMAP word 6
};

// Map 0 of the scene as the writer's map: GMAP words 31 = 1 (one layer
// below the walkabouts), 4 = 0 (no name shown), 5 = 0 (crop), 11 = -4 (foot
// offset), 19 = 1 (layer 1 shown), 6 the edge tile.
FixtureMap scene_map(const Scene& s) {
    FixtureMap m;
    m.name = "First";
    m.wide = s.wide;
    m.high = s.high;
    m.layers = s.layers;
    m.pass = s.pass;
    m.gmap[31] = 1;
    m.gmap[4] = 0;
    m.gmap[5] = 0;
    m.gmap[6] = s.edge_tile;
    m.gmap[11] = -4;
    m.gmap[19] = 1;
    m.npc_defs.resize(1);  // a definitions lump without any reads as damaged
    return m;
}

FixtureGame scene_game(const Scene& s) {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    game.put(game.lump_name("til"), tileset_mxs());
    game.put(game.lump_name("pal"),
             qeltest::pal_lump({qeltest::numbered_palette(0), qeltest::numbered_palette(1), hero_palette()}));
    game.gen[38] = 2;
    game.put("walkabouts.rgfx", qeltest::reload_bytes(qeltest::rgfx_document({hero_walkabout()})));
    game.gen[30] = 0;
    game.record(FixtureGame::Def::dt0, 0).word(19, 0).word(20, 2);  // walkabout 0, palette 2
    qeltest::put_maps(game, {scene_map(s)});
    game.gen[genStartHero] = 0;
    game.gen[102] = s.start_x;
    game.gen[103] = s.start_y;
    game.gen[104] = 0;
    game.gen[genCameraMode] = 0;
    game.gen[genCameraArg1] = 0;
    game.gen[genWalkaboutCameraFocus] = 0;
    // Preference bits 11 and 12 (a key at the title starts a new game), bit
    // 1 (caterpillar) clear; bits 27, 37 and 39 stay clear.
    game.gen[101] = static_cast<int16_t>((game.gen[101] | (1 << 11) | (1 << 12)) & ~(1 << 1));
    return game;
}

// The scene as the script's description: the values given to the writer.
maptest::PictureScene picture_of(const Scene& s) {
    maptest::PictureScene p;
    p.background = kBackground;
    for (int t = 0; t < kTiles; t++) {
        if (t == kColumnTile)
            p.tiles.push_back({0, 0, kColumnX, kColumnColour});
        else
            p.tiles.push_back({tile_fill(t), tile_mark(t)});
    }
    p.wide = s.wide;
    p.high = s.high;
    p.layers = s.layers;
    p.pass = s.pass;
    p.gmap = {{4, 0}, {5, 0}, {6, s.edge_tile}, {11, -4}, {19, 1}, {31, 1}};
    p.start_x = s.start_x;
    p.start_y = s.start_y;
    p.frames = hero_walkabout().frames;
    const qeltest::Pal16Colours pal = hero_palette();
    p.palette.assign(pal.begin(), pal.end());
    return p;
}

// Runs the scene's game with "-autotest -autosnap 1", a key at the title,
// until checkpoint last exists; closing the window must end it with 0.
std::vector<qeltest::Bmp8> run_scene(const Scene& s, int last) {
    PlayerRun run;
    scene_game(s).write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(qeltest::taps(SC_ENTER, 5, 10, 1)));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    char name[32];
    std::snprintf(name, sizeof name, "checkpoint%05d.bmp", last + 1);
    EXPECT_TRUE(run.wait_for_path(run.at_start(name)));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    std::vector<qeltest::Bmp8> shots;
    for (int i = 1; i <= last; i++) {
        std::snprintf(name, sizeof name, "checkpoint%05d.bmp", i);
        shots.push_back(qeltest::read_bmp8(run.at_start(name)));
    }
    return shots;
}

void expect_checkpoints_equal(const std::vector<qeltest::Bmp8>& shots, const maptest::DrawnPicture& want) {
    const qeltest::MasterColours master = qeltest::fixture_master();
    for (size_t i = 0; i < shots.size(); i++) {
        const qeltest::Bmp8& shot = shots[i];
        ASSERT_TRUE(shot.ok) << "checkpoint " << i + 1 << ": " << shot.error;
        EXPECT_EQ(shot.width, 320);
        EXPECT_EQ(shot.height, 200);
        EXPECT_EQ(shot.palette, std::vector<uint32_t>(master.begin(), master.end())) << "checkpoint " << i + 1;
        EXPECT_EQ(maptest::pixel_differences(shot.pixels, want.pixels), "") << "checkpoint " << i + 1;
    }
}

uint8_t at(const std::vector<uint8_t>& px, int x, int y) { return px[static_cast<size_t>(y) * 320 + x]; }

// Start map 0 of 24 x 15 tiles, two layers; the leader starts on (12, 9)
// under an overhead tile at (12, 8) and the column tile of layer 1.
Scene start_scene() {
    Scene s{24, 15, {}, {}, 12, 9, 0};
    std::vector<uint8_t> ground(24 * 15);
    for (int y = 0; y < 15; y++)
        for (int x = 0; x < 24; x++) ground[y * 24 + x] = static_cast<uint8_t>((x * 7 + y * 3) % 150 + 10);
    std::vector<uint8_t> upper(24 * 15, 0);
    upper[9 * 24 + 12] = kColumnTile;
    s.layers = {ground, upper};
    s.pass.assign(24 * 15, 0);
    s.pass[8 * 24 + 12] = 128;
    return s;
}

TEST(FirstMap, TheStartMapFollowsTheLeaderUnderItsOverheadTileAndUpperLayer) {
    const Scene s = start_scene();
    const maptest::DrawnPicture want = maptest::draw_map_picture(picture_of(s));
    ASSERT_EQ(want.pixels.size(), 64000u);
    // The numbers worked out by hand: the camera centres the leader's square
    // (240, 180) and stays inside the 480 x 300 map; the sprite stands on the
    // square's bottom, 4 pixels up.
    EXPECT_EQ(want.summary, "{\"camera\": [90, 90], \"sprite\": [150, 86]}");
    // Its top 4 rows lie under the overhead tile (12, 8) at screen (150, 70);
    // the column of layer 1 (x 150 + 13) runs over the sprite.
    const int overhead = s.layers[0][8 * 24 + 12];
    for (int y = 86; y < 90; y++) EXPECT_EQ(at(want.pixels, 160, y), tile_fill(overhead)) << y;
    for (int y = 90; y < 110; y++) EXPECT_EQ(at(want.pixels, 163, y), kColumnColour) << y;

    expect_checkpoints_equal(run_scene(s, 3), want);
}

// The lump format holds no map under 16 x 10 tiles (its loader widens a
// smaller one), so the 10 x 6 map is put in memory after a new game on a
// 16 x 10 one, as the tile data the map screen draws, and the frame is drawn
// in-process.
class SmallMap : public maptest::NewGameFixture {};

TEST_F(SmallMap, ACropMapNarrowerThanTheScreenIsCentredAndFramedByItsEdgeTile) {
    Scene s{10, 6, {}, {}, 4, 2, 7};
    std::vector<uint8_t> ground(60);
    for (int i = 0; i < 60; i++) ground[i] = static_cast<uint8_t>(20 + i);
    std::vector<uint8_t> upper(60, 0);
    upper[2 * 10 + 4] = kColumnTile;
    s.layers = {ground, upper};
    s.pass.assign(60, 0);
    const maptest::DrawnPicture want = maptest::draw_map_picture(picture_of(s));
    ASSERT_EQ(want.pixels.size(), 64000u);
    EXPECT_EQ(want.summary, "{\"camera\": [-60, -40], \"sprite\": [140, 76]}");
    // The map's first tile at screen (60, 40), the edge tile around it.
    EXPECT_EQ(at(want.pixels, 60, 40), tile_mark(20));
    EXPECT_EQ(at(want.pixels, 40, 20), tile_mark(7));
    EXPECT_EQ(at(want.pixels, 300, 180), tile_mark(7));

    Scene lumps = s;
    lumps.wide = 16;
    lumps.high = 10;
    lumps.layers.assign(2, std::vector<uint8_t>(160, 0));
    lumps.pass.assign(160, 0);
    qeltest::OpenFixtureGame open(scene_game(lumps));
    SETUPGAMESLICES();
    RESET_GAME_STATE();
    INITGAMEDEFAULTS();
    ADDHERO(GEN[genStartHero], 0, -1);
    PREPARE_MAP(false, false);
    for (size_t i = 0; i < MAPTILES.size(); i++) {
        MAPTILES[i].WIDE = s.wide;
        MAPTILES[i].HIGH = s.high;
        MAPTILES[i].DATA = s.layers[i];
    }
    PASS.WIDE = s.wide;
    PASS.HIGH = s.high;
    PASS.DATA = s.pass;
    MAPSIZETILES = {s.wide, s.high};
    CLEANZONEMAP(ZMAP, s.wide, s.high);
    REFRESH_MAP_SLICE();
    for (int frame = 1; frame <= 2; frame++) {
        DISPLAYALL();
        const Frame* page = page_frame();
        std::vector<uint8_t> got;
        for (int y = 0; y < page->h; y++)
            got.insert(got.end(), page->image + y * page->pitch, page->image + y * page->pitch + page->w);
        EXPECT_EQ(maptest::pixel_differences(got, want.pixels), "") << "frame " << frame;
    }
    EXPECT_EQ(MAPX, -60);
    EXPECT_EQ(MAPY, -40);
}

}  // namespace
