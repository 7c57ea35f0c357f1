// Map lumps loaded from a fixture game into the current-map globals.
#include <gtest/gtest.h>

#include "foundation/files.h"
#include "game/game_maps.h"
#include "gamedata/tilesets.h"
#include "gamedata/gamedata_testing.h"
#include "mapscreen_testing.h"
#include "storage/filelayer.h"
#include "support/fixture_game.h"

namespace {

using qeltest::FixtureGame;
using qeltest::FixtureMap;
using qeltest::OpenFixtureGame;

// Tests that load map lumps into the current-map globals with a slice tree in place.
// LUMP_RELOADING is program-wide and the base class does not restore it, so it is reset on both
// sides of a test; otherwise one test's hashes and flags would reach the next.
class MapLumpsTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        LUMP_RELOADING = LUMPRELOADOPTIONS{};
        SETUPGAMESLICES();
    }
    void TearDown() override {
        // This has to come before the base TearDown, which fills TILESETS with nullptr without
        // unloading anything and so would lose the pointers.
        UNLOADMAPTILESETS(TILESETS);
        LUMP_RELOADING = LUMPRELOADOPTIONS{};
        MapScreenTest::TearDown();
    }
    static FixtureMap map_of(int16_t w, int16_t h, int layers) {
        FixtureMap m;
        m.wide = w;
        m.high = h;
        m.layers.assign(layers, std::vector<uint8_t>(static_cast<size_t>(w) * h, 0));
        return m;
    }
};

TEST_F(MapLumpsTest, LayersBelowZeroBecomesTwoAndOtherWordsStay) {
    FixtureGame g;
    std::vector<FixtureMap> maps{map_of(20, 12, 2), map_of(20, 12, 2)};
    maps[0].gmap[31] = 0;
    maps[0].gmap[5] = 1;
    maps[1].gmap[31] = 5;
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    LOADMAP_GMAP(0);
    EXPECT_EQ(GMAP[31], 2);
    EXPECT_EQ(GMAP[5], 1);
    LOADMAP_GMAP(1);
    EXPECT_EQ(GMAP[31], 5);
}

// A mask of 0 must load nothing, which the 77 planted in word 31 shows by surviving. 63 has the
// six low bits set and brings in all the parts checked here except the foe map, which stays empty
// until LOADMAP_FOEMAP is called for it.
TEST_F(MapLumpsTest, TheBitmaskLoadsOnlyItsPartsAndNeverTheFoeMap) {
    FixtureGame g;
    std::vector<FixtureMap> maps{map_of(20, 12, 3)};
    maps[0].gmap[31] = 1;
    maps[0].pass.assign(20 * 12, 0);
    maps[0].pass[5] = 4;
    maps[0].foe.assign(20 * 12, 9);
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    GMAP[31] = 77;
    LOADMAP_BITMASK(0, 0);
    EXPECT_EQ(GMAP[31], 77);
    EXPECT_EQ(MAPTILES.size(), 2u);  // the fixture's own map
    LOADMAP_BITMASK(0, 63);
    EXPECT_EQ(GMAP[31], 1);
    EXPECT_EQ(MAPTILES.size(), 3u);
    EXPECT_EQ(MAPSIZETILES, (XYPAIR{20, 12}));
    EXPECT_EQ(READBLOCK(PASS, 5, 0), 4);
    EXPECT_TRUE(FOEMAP.DATA.empty());
    LOADMAP_FOEMAP(0);
    EXPECT_EQ(READBLOCK(FOEMAP, 3, 3), 9);
}

// Every file the file layer is asked to open while a filter is installed.
std::vector<std::string> OPENED;
// Only notes the name: returning DONT_HOOK lets the open go on as usual, so the loaders still read
// their lumps.
FilterActionEnum record_open(const std::string& filename, int32_t, int32_t) {
    OPENED.push_back(filename);
    return DONT_HOOK;
}

// The map lumps among the opened files, one entry for each run of opens of
// the same file (a loader may open its lump twice: once to hash it).
std::vector<std::string> lumps_opened(const std::vector<std::string>& names) {
    // Names match by suffix, since the opened paths carry a folder in front. Only neighbouring
    // repeats are merged: opens of A, A, B, A give A, B, A, so a lump opened again out of turn
    // still shows. A file that is not listed does not split a run.
    std::vector<std::string> out;
    for (const std::string& f : OPENED) {
        for (const std::string& n : names)
            if (f.size() >= n.size() && f.compare(f.size() - n.size(), n.size(), n) == 0 &&
                (out.empty() || out.back() != n))
                out.push_back(n);
    }
    return out;
}

TEST_F(MapLumpsTest, TheBitmaskOpensItsPartsInOrderThroughTheFileLayer) {
    FixtureGame g;
    std::vector<FixtureMap> maps{map_of(20, 12, 2)};
    maps[0].pass.assign(20 * 12, 0);
    maps[0].foe.assign(20 * 12, 1);
    maps[0].zones = std::vector<qeltest::FixtureZone>{{2, "", {}, {{0, 0}}}};
    maps[0].npc_defs.resize(1);
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    // The foe lump, e00, is listed although no load here should open it; if one did, it would turn
    // up in the result and fail the comparison.
    const std::vector<std::string> parts = {"/fixture.map", "/fixture.l00", "/fixture.n00",
                                            "/fixture.t00", "/fixture.p00", "/fixture.z00",
                                            "/fixture.e00"};
    // Cleared after the fixture game is opened, so that the opens made by that step are not
    // counted.
    OPENED.clear();
    set_OPEN_hook(record_open, true, nullptr);
    LOADMAP_BITMASK(0, 0);
    const std::vector<std::string> after_none = lumps_opened(parts);
    LOADMAP_BITMASK(0, 63);
    set_OPEN_hook(nullptr, true, nullptr);
    EXPECT_EQ(after_none, std::vector<std::string>{});
    EXPECT_EQ(lumps_opened(parts), (std::vector<std::string>{"/fixture.map", "/fixture.l00", "/fixture.n00",
                                                              "/fixture.t00", "/fixture.p00", "/fixture.z00"}));
    EXPECT_TRUE(CHECKZONEATTILE(ZMAP, 2, 0, 0));
}

// The map is 16 x 10 tiles of 20 pixels, 320 x 200. With word 5 at 0 the leader is clamped: X 1000
// becomes 320 - 20 = 300 and Y -40 becomes 0. With word 5 at 1 he wraps: 1000 - 960 = 40 and 200 -
// 40 = 160.
TEST_F(MapLumpsTest, ASmallerTileMapClampsOrWrapsTheLeader) {
    FixtureGame g;
    std::vector<FixtureMap> maps{map_of(16, 10, 1), map_of(16, 10, 1)};
    maps[1].gmap[5] = 1;
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    CATS[0].X = 1000;
    CATS[0].Y = -40;
    LOADMAP_TILEMAP(0);
    EXPECT_EQ(HEROX(0), 300);
    EXPECT_EQ(HEROY(0), 0);
    // The map's words go first, because LOADMAP_TILEMAP picks clamping or wrapping from the GMAP
    // already loaded.
    LOADMAP_GMAP(1);
    CATS[0].X = 1000;
    CATS[0].Y = -40;
    LOADMAP_TILEMAP(1);
    EXPECT_EQ(HEROX(0), 1000 - 3 * 320);
    EXPECT_EQ(HEROY(0), 200 - 40);
}

TEST_F(MapLumpsTest, ZonesAndBookkeeping) {
    FixtureGame g;
    std::vector<FixtureMap> maps{map_of(16, 10, 1), map_of(18, 11, 1)};
    maps[0].zones = std::vector<qeltest::FixtureZone>{{3, "", {}, {{1, 1}}}};
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    // Map 1 was given no zones: its zone map comes out empty at the map's 18 x 11 tiles, with a
    // hash of 0.
    LOADMAP_TILEMAP(1);
    LOADMAP_ZONEMAP(1);
    EXPECT_EQ(ZMAP.SIZE(), (XYPAIR{18, 11}));
    EXPECT_EQ(ZMAP.NUMZONES, 0);
    EXPECT_EQ(LUMP_RELOADING.ZONEMAP.HASH, 0u);
    LOADMAP_ZONEMAP(0);
    EXPECT_TRUE(CHECKZONEATTILE(ZMAP, 3, 1, 1));
    EXPECT_EQ(LUMP_RELOADING.ZONEMAP.HASH, static_cast<uint64_t>(FILE_HASH64(MAPLUMPNAME(0, "z"))));

    // The loaders treat the flags differently: loading NPCL clears CHANGED but keeps DIRTY, while
    // loading NPCD clears DIRTY.
    LUMP_RELOADING.NPCL.DIRTY = YES;
    LUMP_RELOADING.NPCL.CHANGED = YES;
    LUMP_RELOADING.NPCD.DIRTY = YES;
    LUMP_RELOADING.PASSMAP.CHANGED = YES;
    LOADMAP_NPCL(0);
    LOADMAP_NPCD(0);
    LOADMAP_PASSMAP(0);
    EXPECT_EQ(LUMP_RELOADING.NPCL.DIRTY, YES);
    EXPECT_EQ(LUMP_RELOADING.NPCL.CHANGED, NO);
    EXPECT_EQ(LUMP_RELOADING.NPCD.DIRTY, NO);
    EXPECT_EQ(LUMP_RELOADING.PASSMAP.CHANGED, NO);
    EXPECT_EQ(LUMP_RELOADING.PASSMAP.HASH, static_cast<uint64_t>(FILE_HASH64(MAPLUMPNAME(0, "p"))));
    EXPECT_NE(LUMP_RELOADING.PASSMAP.HASH, 0u);
}

TEST_F(MapLumpsTest, AMissingMapFileReadsAsZeros) {
    FixtureGame g;
    qeltest::put_maps(g, {map_of(16, 10, 1)});
    g.omit(g.lump_name("map"));
    OpenFixtureGame open(g);
    // Filled with 5 so that the zeros checked below can only come from the load.
    GMAP.assign(GMAP.size(), 5);
    take_reports();
    LOADMAP_GMAP(0);
    EXPECT_EQ(GMAP[4], 0);
    EXPECT_EQ(GMAP[31], 2);  // the zero, read as the default
    bool logged = false;
    for (const slicetest::Reported& r : take_reports()) {
        if (r.msg.find("File not found loading record 0 from ") != std::string::npos &&
            r.msg.find(".map") != std::string::npos)
            logged = true;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
