// Map tile, pass map, general-map and tileset commands.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "game/game_maps.h"
#include "gamedata/genwords.h"
#include "gamedata/tilesets.h"
#include "graphics/tilemap.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

constexpr int32_t READMAPBLOCK = 97, WRITEMAPBLOCK = 98, READPASSBLOCK = 99, WRITEPASSBLOCK = 100,
                  LOADTILESET = 144, READGMAP = 178, WRITEGMAP = 179, MAPWIDTH = 180, MAPHEIGHT = 181,
                  SETTILEANIMOFFSET = 253, GETTILEANIMOFFSET = 254, ANIMATIONSTARTTILE = 255,
                  CHANGETILESET = 305, LAYERTILESET = 306;

// Fixture whose live map is deliberately unlike the game's files, so that a test can tell whether
// a command looked at the play state or at the game.
class MapTileCommands : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        FixtureGame g;
        g.put_graphics();
        // Tileset 0's patterns start at tiles 48 and 100.
        std::array<int16_t, 40> tap{};
        tap[0] = 48;
        tap[20] = 100;
        // The same two patterns for each of the four tilesets, 0 to 3.
        put_tile_animations(g, {tap, tap, tap, tap});
        put_maps(g, two_maps_joined_by_a_door());
        install_game(g);
        load_general_data();
        GEN[genLastMap] = 19;
        GEN[genLastTileset] = 3;
        GAM.MAP.ID = 0;
        // The map in play is 16 by 10 with layers 0 to 2, though map 0 in the game's files is 20
        // by 12.
        set_map(16, 10, 3);
        GMAP.assign(400, 0);
        // Comes after GMAP is filled, because the layers' tilesets are chosen from its words.
        LOADMAPTILESETS(TILESETS, GMAP, true);
        // Last in the setup, so that a DIRTY flag seen in a test was raised by that test's own
        // commands.
        LUMP_RELOADING = LUMPRELOADOPTIONS{};
    }
    static void put_tile(int32_t layer, int32_t x, int32_t y, int32_t v) { WRITEBLOCK(MAPTILES[layer], x, y, v); }
};

TEST_F(MapTileCommands, TilesAndWallsAreReadAtTheNearestSpotInTheMap) {
    put_tile(0, 0, 3, 7);
    put_tile(0, 15, 9, 8);
    put_tile(2, 4, 4, 9);
    WRITEBLOCK(PASS, 2, 0, 5);
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
    } cases[] = {
        {READMAPBLOCK, {-5, 3}, 7},   {READMAPBLOCK, {0, 3, 0}, 7},   {READMAPBLOCK, {100, 100}, 8},
        {READMAPBLOCK, {4, 4, 2}, 9}, {READMAPBLOCK, {0, 0, 99}, 0},  {READMAPBLOCK, {0, 3, -1}, 0},
        {READPASSBLOCK, {2, -9}, 5},  {READPASSBLOCK, {3, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(call(c.id, c.args), c.result) << c.id << " " << c.args[0];
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(MapTileCommands, WritingTilesAndWallsMarksThemChanged) {
    const std::vector<uint8_t> before = MAPTILES[0].DATA;
    // The tile values 300 and -1 do not fit in 0 to 255, and layer 3 is past the last. All three
    // writes are dropped, and the map is not marked as changed.
    call(WRITEMAPBLOCK, {1, 1, 300});
    call(WRITEMAPBLOCK, {1, 1, -1});
    call(WRITEMAPBLOCK, {1, 1, 5, 3});
    EXPECT_EQ(MAPTILES[0].DATA, before);
    EXPECT_EQ(LUMP_RELOADING.MAPTILES.DIRTY, NO);
    // The position is clamped as for reading: -1, 20 lands on 0, 9.
    call(WRITEMAPBLOCK, {-1, 20, 255, 2});
    EXPECT_EQ(READBLOCK(MAPTILES[2], 0, 9), 255);
    EXPECT_NE(LUMP_RELOADING.MAPTILES.DIRTY, NO);
    // Walls treat a value out of range differently from tiles: it is clamped, 999 to 255 and -4 to
    // 0, and still written.
    call(WRITEPASSBLOCK, {2, 2, 999});
    EXPECT_EQ(READBLOCK(PASS, 2, 2), 255);
    EXPECT_NE(LUMP_RELOADING.PASSMAP.DIRTY, NO);
    call(WRITEPASSBLOCK, {20, 2, -4});
    EXPECT_EQ(READBLOCK(PASS, 15, 2), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(MapTileCommands, OnlyTheAllowedGeneralMapWords) {
    // Word 25 is not open to scripts: its 9 cannot be read or overwritten, and no change is
    // marked.
    GMAP[25] = 9;
    EXPECT_EQ(call(READGMAP, {25}), 0);
    call(WRITEGMAP, {25, 1});
    EXPECT_EQ(GMAP[25], 9);
    EXPECT_EQ(LUMP_RELOADING.GMAP.DIRTY, NO);
    // The ends of what is allowed: 0 to 19, then 32 and 33, then 378. The words tried further down
    // lie just outside these.
    for (int32_t word : {0, 19, 32, 33, 378}) {
        call(WRITEGMAP, {word, 2});
        EXPECT_EQ(call(READGMAP, {word}), 2) << word;
    }
    EXPECT_NE(LUMP_RELOADING.GMAP.DIRTY, NO);
    for (int32_t word : {20, 31, 34, 377, 379, -1}) EXPECT_EQ(call(READGMAP, {word}), 0) << word;
    GAM.SHOWTEXT_TICKS = 30;
    // Writing word 4 also ends the text on show at once, taking its 30 ticks to 0.
    call(WRITEGMAP, {4, 9});
    EXPECT_EQ(GMAP[4], 9);
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 0);
}

TEST_F(MapTileCommands, TheSizeOfThisAndOtherMaps) {
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
        std::string report;
    } cases[] = {
        {MAPWIDTH, {}, 16, ""},
        {MAPWIDTH, {-1}, 16, ""},
        {MAPWIDTH, {0}, 16, ""},
        {MAPHEIGHT, {-1}, 10, ""},
        {MAPWIDTH, {1}, 16, ""},
        {MAPHEIGHT, {1}, 10, ""},
        {MAPWIDTH, {999}, 0, "[5] mapwidth: invalid map number 999"},
        {MAPHEIGHT, {-2}, 0, "[5] mapheight: invalid map number -2"},
    };
    for (const auto& c : cases) {
        reports_.clear();
        EXPECT_EQ(call(c.id, c.args), c.result) << c.id;
        EXPECT_EQ(reports_.empty() ? std::string() : only_report(), c.report);
    }
    // Map 0 of the game is 20 x 12, though the play state's map is not.
    GAM.MAP.ID = 1;
    // With map 1 in play, map 0 is looked up in the game's files and shows its size there.
    EXPECT_EQ(call(MAPWIDTH, {0}), 20);
    EXPECT_EQ(call(MAPHEIGHT, {0}), 12);
}

TEST_F(MapTileCommands, ChangetilesetWritesGmapAndLoadtilesetDoesNot) {
    // Words 22 to 24 belong to layers 0 to 2 and hold the tileset plus one, so that 0 can mean the
    // map's default. Tileset -1 on layer 2 therefore turns this 3 into 0.
    GMAP[24] = 3;
    call(CHANGETILESET, {-1, 2});
    EXPECT_EQ(GMAP[24], 0);
    EXPECT_NE(LUMP_RELOADING.GMAP.DIRTY, NO);
    call(CHANGETILESET, {2, 1});
    EXPECT_EQ(GMAP[23], 3);
    EXPECT_EQ(call(LAYERTILESET, {1}), 2);
    // Layer -1 sets the map's default in word 0, stored as it is without the plus one. Layer 0 has
    // no tileset of its own yet, so it follows.
    call(CHANGETILESET, {1, -1});
    EXPECT_EQ(GMAP[0], 1);
    EXPECT_EQ(call(LAYERTILESET, {0}), 1);
    GMAP[22] = 2;
    // The last tileset is 3, so 4 is ignored without a report and layer 0's word keeps its 2.
    call(CHANGETILESET, {4, 0});
    EXPECT_EQ(GMAP[22], 2);
    EXPECT_TRUE(reports_.empty()) << all_reports();

    // Changed flags and words are noted afresh, so that the loads below can be shown to touch
    // neither.
    LUMP_RELOADING = LUMPRELOADOPTIONS{};
    const std::vector<int32_t> gmap = GMAP;
    call(LOADTILESET, {3, 1});
    EXPECT_EQ(GMAP, gmap);
    EXPECT_EQ(call(LAYERTILESET, {1}), 3);
    // Without a layer: every layer on the map default (layer 0's word names
    // tileset 1).
    call(LOADTILESET, {3});
    // Layer 0's word is 2, which names tileset 1, so it ignores the new default; layer 2's word is
    // 0 and takes tileset 3.
    EXPECT_EQ(call(LAYERTILESET, {0}), 1);
    EXPECT_EQ(call(LAYERTILESET, {2}), 3);
    // A negative tileset reloads the map's own.
    call(LOADTILESET, {-1});
    EXPECT_EQ(call(LAYERTILESET, {0}), 1);
    // Back from the loaded 3 to the 2 that word 23 holds, which shows that the words were the
    // source of the reload.
    EXPECT_EQ(call(LAYERTILESET, {1}), 2);
    EXPECT_EQ(GMAP, gmap);
    EXPECT_EQ(LUMP_RELOADING.GMAP.DIRTY, NO);
    EXPECT_TRUE(reports_.empty()) << all_reports();

    const struct {
        int32_t id;
        std::vector<int32_t> args;
        std::string report;
    } bad[] = {
        {LAYERTILESET, {9}, "[4] layertileset: invalid map layer 9 -- last map layer is 2"},
        {LOADTILESET, {1, 5}, "[2] loadtileset: invalid map layer 5 -- last map layer is 2"},
        {CHANGETILESET, {1, 3}, "[2] changetileset: invalid map layer 3 -- last map layer is 2"},
        {SETTILEANIMOFFSET, {0, 5, 3}, "[4] settileanimationoffset: invalid map layer 3 -- last map layer is 2"},
    };
    for (const auto& c : bad) {
        // The level differs by command: reading a layer's tileset or setting an offset reports at
        // 4, changing a tileset at 2.
        reports_.clear();
        call(c.id, c.args);
        EXPECT_EQ(only_report(), c.report);
    }
}

TEST_F(MapTileCommands, TileAnimations) {
    // Offsets wrap at 160 tiles and keep their sign: -170 leaves -10, and 333 below leaves 13 (333
    // - 320). Without a layer, layer 0 is meant.
    call(SETTILEANIMOFFSET, {0, -170});
    EXPECT_EQ(TILESETS[0]->ANIM[0].CYCLE, -10);
    EXPECT_EQ(call(GETTILEANIMOFFSET, {0}), -10);
    call(SETTILEANIMOFFSET, {1, 333, 2});
    EXPECT_EQ(call(GETTILEANIMOFFSET, {1, 2}), 13);
    // There are two patterns, 0 and 1. Setting a third does nothing, and reading it gives 0.
    call(SETTILEANIMOFFSET, {2, 5});
    EXPECT_EQ(call(GETTILEANIMOFFSET, {2}), 0);
    // Tiles from 160 show the first pattern and those from 208 the second, which start at 48 and
    // 100. So 170 is 48 + 10 = 58 and 210 is 100 + 2 = 102. A plain tile such as 17 is its own
    // start, and numbers outside 0 to 255 give 0.
    const std::pair<int32_t, int32_t> starts[] = {{170, 58}, {160, 48}, {210, 102}, {17, 17}, {256, 0}, {-1, 0}};
    for (const auto& [tile, start] : starts) EXPECT_EQ(call(ANIMATIONSTARTTILE, {tile}), start) << tile;
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

}  // namespace
}  // namespace cmdtest
