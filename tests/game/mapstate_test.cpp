// Map state files in the test's TMPDIR: what leaving a map keeps, what
// coming back uses, the size checks, the script slots and the clean-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "game/game_maps.h"
#include "game/moresubs_reset.h"
#include "game/yetmore2_mapstate.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/tilesets.h"
#include "mapscreen_testing.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "support/fixture_game.h"
#include "support/channel_reports.h"

namespace {

using qeltest::FixtureGame;
using qeltest::FixtureMap;
using qeltest::OpenFixtureGame;

// The state under test sits in process-wide globals, so the fixture resets it before and after
// each test. A test enters a map, changes it in memory, then saves, leaves or loads and compares
// memory and files.
class MapStateTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        SETUPGAMESLICES();
        LUMP_RELOADING = LUMPRELOADOPTIONS{};
        GAM.MAP = MAPMODESTATE{};
        // This must follow the whole-struct reset, which would overwrite it. With -1 the first map
        // entered has no earlier map whose state could be kept.
        GAM.MAP.LASTMAP = -1;
    }
    void TearDown() override {
        UNLOADMAPTILESETS(TILESETS);
        LUMP_RELOADING = LUMPRELOADOPTIONS{};
        GAM.MAP = MAPMODESTATE{};
        GAM.NEED_FADE_IN = NO;
        GAM.FADE_IN_DELAY = 0;
        MapScreenTest::TearDown();
    }
    // PREPARE_MAP takes only two flags, so the map number has to be in GAM.MAP.ID before the call.
    void enter(int32_t map) {
        GAM.MAP.ID = map;
        PREPARE_MAP(false, false);
    }
    // The name is appended with no separator, so TMPDIR has to end in one.
    static bool exists(const std::string& name) { return ISFILE(TMPDIR + name); }

    // Map 0 (20 x 12) and map 1 (16 x 10) with the state words of map 0 given.
    static std::vector<FixtureMap> maps_with_state_words(int16_t npc_mode, int16_t tile_mode) {
        std::vector<FixtureMap> maps = qeltest::two_maps_joined_by_a_door();
        // Word 17 governs the NPC files and word 18 the tile, wall and zone files. In the tests
        // below 1 saves on leaving, 0 does not but still uses a tile state that is already there,
        // and 2 in word 18 goes back to the lumps.
        maps[0].gmap[17] = npc_mode;
        maps[0].gmap[18] = tile_mode;
        return maps;
    }
};

TEST_F(MapStateTest, LeavingAMapKeepsItsPartsByItsStateWords) {
    struct Case {
        int16_t npc_mode, tile_mode;
        bool saved_directly;  // as a script's save-map-state does, before leaving
        bool tiles_saved, npcs_saved, change_seen_on_return;
    };
    const Case cases[] = {
        {1, 1, false, true, true, true},
        {0, 1, false, true, false, true},
        {1, 0, false, false, true, false},
        // Word 18 = 2: the lumps, although the files are there.
        {0, 2, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("word 17 = " + std::to_string(c.npc_mode) + ", word 18 = " + std::to_string(c.tile_mode));
        FixtureGame g;
        qeltest::put_maps(g, maps_with_state_words(c.npc_mode, c.tile_mode));
        // The expected absences hold only if no file of an earlier case is left: the first case
        // writes map0_n.tmp and the second expects none.
        OpenFixtureGame open(g);
        GAM.MAP.LASTMAP = -1;  // a new game: nothing to keep of the last case's map
        enter(0);
        // Read before the edit, this is the value expected on return when the tile state is not
        // used.
        const int32_t lump_tile = READBLOCK(MAPTILES[0], 2, 3);
        WRITEBLOCK(MAPTILES[0], 2, 3, 99);  // as a script's write-map-block does
        NPC[0].X = 140;
        // The mask leaves the NPC parts out, so map0_n.tmp must stay absent. Without this save the
        // word 18 = 2 case could not tell files that are ignored from files that do not exist.
        if (c.saved_directly) SAVEMAPSTATE_BITMASK(0, MAPPART_TILEMAP | MAPPART_PASSMAP | MAPPART_ZONEMAP, "map");
        USEDOOR(0, false);
        ASSERT_EQ(GAM.MAP.ID, 1);
        EXPECT_EQ(exists("map0_t.tmp"), c.tiles_saved);
        EXPECT_EQ(exists("map0_p.tmp"), c.tiles_saved);
        EXPECT_EQ(exists("map0_z.tmp"), c.tiles_saved);
        EXPECT_EQ(exists("map0_n.tmp"), c.npcs_saved);
        EXPECT_EQ(exists("map0_l.reld.tmp"), c.npcs_saved);
        // Leaving does not write the map record, whatever the two words say in these cases.
        EXPECT_FALSE(exists("map0_map.tmp"));
        USEDOOR(0, false);
        ASSERT_EQ(GAM.MAP.ID, 0);
        EXPECT_EQ(READBLOCK(MAPTILES[0], 2, 3), c.change_seen_on_return ? 99 : lump_tile);
        // NPC 0 stands at 100 when its state was not kept. Case {1, 0} thus returns with X = 140
        // but the lump's tile, which shows that the two words act independently.
        EXPECT_EQ(NPC[0].X, c.npcs_saved ? 140 : 100);
    }
}

TEST_F(MapStateTest, WithoutSavingOnLeaveAStateSavedDirectlyIsStillUsed) {
    FixtureGame g;
    qeltest::put_maps(g, maps_with_state_words(0, 0));
    OpenFixtureGame open(g);
    enter(0);
    WRITEBLOCK(MAPTILES[0], 4, 4, 77);
    WRITEBLOCK(PASS, 4, 4, 8);
    SAVEMAPSTATE_BITMASK(0, MAPPART_TILEMAP | MAPPART_PASSMAP, "map");
    // A change made after the save tells the outcomes apart: 77 on return means the file was used,
    // while 1 would mean that leaving had overwritten it.
    WRITEBLOCK(MAPTILES[0], 4, 4, 1);
    USEDOOR(0, false);
    USEDOOR(0, false);
    ASSERT_EQ(GAM.MAP.ID, 0);
    EXPECT_EQ(READBLOCK(MAPTILES[0], 4, 4), 77);
    EXPECT_EQ(READBLOCK(PASS, 4, 4), 8);
}

TEST_F(MapStateTest, TheMapRecordIsSavedAsLittleEndianWords) {
    FixtureGame g;
    qeltest::put_maps(g, {qeltest::two_maps_joined_by_a_door()[1]});
    OpenFixtureGame open(g);
    GMAP.assign(20, 0);
    // The values run from -7000 through 0 at i = 7 to 2000012000 at i = 19, so both the sign and
    // all four bytes of a word matter, and the largest still fits an int32_t.
    for (int32_t i = 0; i < 20; i++) GMAP[i] = i * 1000 - 7000 + (i == 19 ? 2000000000 : 0);
    SAVEMAPSTATE_GMAP(3, "state");
    const std::string file = TMPDIR + "state3_map.tmp";
    ASSERT_EQ(std::filesystem::file_size(file), 80u);
    ASSERT_NE(qeltest::on_path("python3"), "") << "python3 (package python3) is needed";
    // A separate reader with an explicit little-endian format is used because a byte order mistake
    // made by both the save and the load would cancel out in a round trip.
    const std::string words = qeltest::program_output(
        {qeltest::on_path("python3"), "-c",
         "import struct,sys; d=open(sys.argv[1],'rb').read(); print(' '.join(map(str, struct.unpack('<20i', d))))",
         file});
    std::string want;
    for (int32_t i = 0; i < 20; i++) want += (i ? " " : "") + std::to_string(GMAP[i]);
    EXPECT_EQ(words, want + "\n");

    // A file shorter than GMAP leaves the rest 0.
    const std::vector<int32_t> saved(GMAP.begin(), GMAP.end());
    // Filling with 5 shows that the zeros past word 19 come from the load and were not there
    // before.
    GMAP.assign(400, 5);
    LOADMAPSTATE_GMAP(3, "state", true);
    EXPECT_EQ(std::vector<int32_t>(GMAP.begin(), GMAP.begin() + 20), saved);
    EXPECT_EQ(GMAP[20], 0);
    EXPECT_EQ(GMAP[31], 2);  // a zero, read by GMAP_UPDATES as the default
    EXPECT_EQ(GMAP[399], 0);
}

TEST_F(MapStateTest, ATileStateOfAnotherSizeIsRefusedAndTheLumpUsed) {
    FixtureGame g;
    std::vector<FixtureMap> maps = qeltest::two_maps_joined_by_a_door();
    maps[0] = maps[1];  // map 0: 16 x 10 of tile 9
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    enter(0);
    // Only the map in memory grows to 20 x 10. The lump stays 16 x 10, so the files saved next no
    // longer fit it.
    set_map(20, 10, 1);
    WRITEBLOCK(MAPTILES[0], 0, 0, 42);
    SAVEMAPSTATE_BITMASK(0, MAPPART_TILEMAP | MAPPART_PASSMAP | MAPPART_ZONEMAP, "map");
    // Earlier reports are dropped so that the comparison below sees just those of the three loads.
    take_reports();

    LOADMAPSTATE_TILEMAP(0, "map");
    EXPECT_EQ(MAPSIZETILES, (XYPAIR{16, 10}));
    EXPECT_EQ(READBLOCK(MAPTILES[0], 0, 0), 9);
    LOADMAPSTATE_PASSMAP(0, "map");
    LOADMAPSTATE_ZONEMAP(0, "map");
    EXPECT_EQ((XYPAIR{ZMAP.WIDE, ZMAP.HIGH}), (XYPAIR{16, 10}));
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{
                  "loadmapstate_tilemap(" + TMPDIR +
                      "map0_t.tmp):  Tried to load saved tilemap state which is size 20*10, while the map is size 16*10",
                  "loadmapstate_passmap(" + TMPDIR +
                      "map0_p.tmp): tried to load saved passmap state which is size 20*10, while the map is size 16*10",
                  "loadmapstate_zonemap(" + TMPDIR +
                      "map0_z.tmp): tried to load saved zonemap state which is size 20*10, while the map is size 16*10",
              }));

    // Without fallback the tiles stay as they are and the zones become an empty map.
    set_map(16, 10, 1);
    // The 5 differs from the lump's 9 and the saved file's 42, so reading it back proves that
    // neither was loaded.
    WRITEBLOCK(MAPTILES[0], 0, 0, 5);
    // With a zone tile set, an emptied zone map can be told from one left alone.
    SETZONETILE(ZMAP, 3, 1, 1);
    LOADMAPSTATE_TILEMAP(0, "map", true);
    LOADMAPSTATE_ZONEMAP(0, "map", true);
    EXPECT_EQ(READBLOCK(MAPTILES[0], 0, 0), 5);
    EXPECT_EQ((XYPAIR{ZMAP.WIDE, ZMAP.HIGH}), (XYPAIR{16, 10}));
    EXPECT_FALSE(CHECKZONEATTILE(ZMAP, 3, 1, 1));
    EXPECT_EQ(ZMAP.NUMZONES, 0);
    take_reports();

    // While a script command runs, the report goes to it at level 4, the command's name first.
    SCRIPTCOMMAND cmd{tyfunct, 10, 0};
    SCRIPTCOMMAND* saved_cmd = CURCMD;
    CURCMD = &cmd;
    INSIDEINTERPRETER = true;
    LOADMAPSTATE_TILEMAP(0, "map", true);
    // Both globals are put back before the first ASSERT, which may return early, since CURCMD must
    // not go on pointing at the local cmd.
    INSIDEINTERPRETER = false;
    CURCMD = saved_cmd;
    const std::vector<qeltest::ChannelReport> reports = take_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].channel, "REPORTERR");
    EXPECT_EQ(reports[0].level, 4);
    EXPECT_EQ(reports[0].msg,
              COMMANDNAME(10) + " Tried to load saved tilemap state which is size 20*10, while the map is size 16*10");
}

TEST_F(MapStateTest, AScriptSlotWithoutFilesChangesNothingWithoutFallback) {
    FixtureGame g;
    qeltest::put_maps(g, qeltest::two_maps_joined_by_a_door());
    OpenFixtureGame open(g);
    enter(0);
    // These edits exist only in memory, so a load that fell back to the lumps would undo them.
    WRITEBLOCK(MAPTILES[0], 1, 1, 123);
    WRITEBLOCK(PASS, 1, 1, 3);
    NPC[4].X = 260;
    const std::vector<int32_t> gmap = GMAP;
    const size_t defs = NPCS.size();
    LOADMAPSTATE_BITMASK(7, 63, "state", true);
    EXPECT_EQ(READBLOCK(MAPTILES[0], 1, 1), 123);
    EXPECT_EQ(READBLOCK(PASS, 1, 1), 3);
    EXPECT_EQ(NPC[4].X, 260);
    EXPECT_EQ(GMAP, gmap);
    EXPECT_EQ(NPCS.size(), defs);

    // A slot's saved state comes back whole, and loading it changes no hash.
    SAVEMAPSTATE_BITMASK(7, 63, "state");
    // Each part checked below is spoiled after the save, so the old values can come only from the
    // slot's files.
    WRITEBLOCK(MAPTILES[0], 1, 1, 0);
    WRITEBLOCK(PASS, 1, 1, 0);
    NPC[4].X = 0;
    GMAP[1] = 55;
    NPCS[0].MOVETYPE = 9;
    // The copy is taken between the save and the load, so a hash that differs afterwards was
    // changed by the load.
    const LUMPRELOADOPTIONS before = LUMP_RELOADING;
    LOADMAPSTATE_BITMASK(7, 63, "state", true);
    EXPECT_EQ(READBLOCK(MAPTILES[0], 1, 1), 123);
    EXPECT_EQ(READBLOCK(PASS, 1, 1), 3);
    EXPECT_EQ(NPC[4].X, 260);
    EXPECT_EQ(GMAP, gmap);
    EXPECT_NE(NPCS[0].MOVETYPE, 9);
    for (auto part : {&LUMPRELOADOPTIONS::GMAP, &LUMPRELOADOPTIONS::MAPTILES, &LUMPRELOADOPTIONS::PASSMAP,
                      &LUMPRELOADOPTIONS::ZONEMAP, &LUMPRELOADOPTIONS::NPCL, &LUMPRELOADOPTIONS::NPCD}) {
        EXPECT_EQ((LUMP_RELOADING.*part).HASH, (before.*part).HASH);
    }

    DELETEMAPSTATE(7, MAPPART_TILEMAP | MAPPART_NPCL, "state");
    EXPECT_FALSE(exists("state7_t.tmp"));
    EXPECT_FALSE(exists("state7_l.reld.tmp"));
    EXPECT_TRUE(exists("state7_p.tmp"));
    EXPECT_TRUE(exists("state7_map.tmp"));
    DELETEMAPSTATE(7, 63, "state");  // the missing ones are no error
    EXPECT_FALSE(exists("state7_p.tmp"));
    // Nothing took the reports earlier in this test, so this also covers the first load, which
    // found no files, and the second delete.
    for (const qeltest::ChannelReport& r : take_reports()) {
        EXPECT_EQ(r.msg.find("state"), std::string::npos) << r.msg;  // the fixture's missing tilesets aside
    }
}

TEST_F(MapStateTest, DeleteTempsRemovesStateFilesByLowerCasedName) {
    FixtureGame g;
    OpenFixtureGame open(g);
    // A name must begin with map or state and end in .tmp, in either case of letters. Each kept
    // name breaks one part: mapbackup.t and statefile.txt the ending, keepalive.tmp and
    // mymap0_t.tmp the beginning.
    for (const char* name : {"MAP3_N.TMP", "state12_z.tmp", "map0_l.reld.tmp", "mapbackup.t", "keepalive.tmp",
                             "statefile.txt", "mymap0_t.tmp"}) {
        TOUCHFILE(TMPDIR + name);
    }
    // The directory's name fits the pattern, so it shows that only files are removed.
    MAKEDIR(TMPDIR + "map9.tmp");
    DELETETEMPS();
    for (const char* gone : {"MAP3_N.TMP", "state12_z.tmp", "map0_l.reld.tmp"}) EXPECT_FALSE(exists(gone)) << gone;
    for (const char* kept : {"mapbackup.t", "keepalive.tmp", "statefile.txt", "mymap0_t.tmp"}) {
        EXPECT_TRUE(exists(kept)) << kept;
    }
    EXPECT_TRUE(ISDIR(TMPDIR + "map9.tmp"));
}

}  // namespace
