// The map pass on a fixture map of 20 x 15 tiles and two layers, entered as a
// map is (its parts loaded, the backups made), then changed by the game and
// rewritten by the editor.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/yetmore2_mapstate.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "gamedata/zonemap.h"
#include "support/fixture_game.h"
#include "testplay_testing.h"
#include "tools/mapreload.h"

namespace {

using qeltest::FixtureGame;
using qeltest::FixtureMap;

// Every tile index in these tests is y * W + x, so tile (4, 4) is element 84.
constexpr int W = 20, H = 15;

// The base state that the tests edit: tile 1 everywhere in both layers, no walls or foes, zone 3
// on tile (1, 1) only, and three NPC definitions with one instance each.
FixtureMap fixture_map() {
    FixtureMap m;
    m.wide = W;
    m.high = H;
    m.layers.assign(2, std::vector<uint8_t>(W * H, 1));
    m.pass.assign(W * H, 0);
    m.foe.assign(W * H, 0);
    m.zones = std::vector<qeltest::FixtureZone>{{3, "", {}, {{1, 1}}}};
    m.npc_defs.resize(3);
    // Each entry starts with slot, tile x, tile y and ID. Loaded instances hold pixels, so x = 2
    // becomes X = 40. The ID is the definition number plus one, and 0 is an empty slot.
    m.npcs = {{0, 2, 2, 1, 0, 0}, {1, 5, 5, 2, 0, 0}, {2, 8, 8, 3, 0, 0}};
    m.gmap[1] = 3;  // song 2
    return m;
}

// SetUp brings game and lumps to the same state, and the backups record it. A test then changes
// the game's side through globals such as MAPTILES and NPC, and the editor's side through maps_.
// editor_saves() writes the latter and runs the map pass.
class MapReloadTest : public testplaytest::TestPlayTest {
  protected:
    void SetUp() override {
        TestPlayTest::SetUp();
        maps_ = {fixture_map()};
        // No folder is open yet, so this only puts the maps into game_; open() below works from
        // that.
        write();
        open_.open(game_);
        GAM.MAP.ID = 0;
        SETUPGAMESLICES();
        GMAP.assign(static_cast<size_t>(DIMBINSIZE(4) + 1), 0);
        LOADMAP_BITMASK(0, 63);
        LOADMAP_FOEMAP(0);
        // The backups are the common base for later merges, so they are made after the parts are
        // loaded and before either side changes anything.
        testplay::MAKE_MAP_BACKUPS();
        take_reports();
        take_calls();
        // Opening and loading may leave calls and log lines behind. Taking them here leaves only
        // those of the reloads for the tests.
        new_log_lines();
    }
    void TearDown() override {
        UNLOADMAPTILESETS(TILESETS);
        TestPlayTest::TearDown();
    }
    void write() {
        qeltest::put_maps(game_, maps_);
        // The folder name is empty until the game is open. After that each call also rewrites the
        // lumps on disk.
        if (open_.folder().size()) game_.write_folder(open_.folder());
    }
    // The editor saves the maps and reports the lumps.
    void editor_saves(const std::vector<std::string>& lumps) {
        // Writes every lump, though only the named ones are reported. Since maps_ keeps its edits,
        // changes add up from save to save within a test.
        write();
        MODIFIED_LUMPS = lumps;
        testplay::TRY_TO_RELOAD_LUMPS_ONMAP();
        EXPECT_TRUE(MODIFIED_LUMPS.empty());
    }
    static int tile(int layer, int x, int y) { return MAPTILES[layer].DATA[static_cast<size_t>(y * W + x)]; }
    static void set_tile(int layer, int x, int y, int v) {
        MAPTILES[layer].DATA[static_cast<size_t>(y * W + x)] = static_cast<uint8_t>(v);
    }
    // Taking the lines also uses them up, so each call covers the time since the last one. rfind
    // with position 0 tests for a prefix.
    std::vector<std::string> reload_lines() {
        std::vector<std::string> out;
        for (const std::string& l : new_log_lines())
            if (l.rfind("RELOADMAP_", 0) == 0 || l.rfind("did not reload", 0) == 0) out.push_back(l);
        return out;
    }
    std::string tmp(const std::string& name) const { return TMPDIR + name; }

    FixtureGame game_;
    std::vector<FixtureMap> maps_;
    qeltest::OpenFixtureGame open_;
};

TEST_F(MapReloadTest, AnUnchangedSaveReloadsNothing) {
    // A change made in play. The lumps are saved again with the same content, so no part may
    // reload and wipe it out.
    set_tile(0, 4, 4, 9);
    editor_saves({"fixture.t00", "fixture.p00", "fixture.e00", "fixture.z00", "fixture.l00", "fixture.n00",
                  "fixture.map"});
    EXPECT_EQ(reload_lines(), std::vector<std::string>{});
    for (const LUMPRELOADSTATE* p : {&LUMP_RELOADING.MAPTILES, &LUMP_RELOADING.PASSMAP, &LUMP_RELOADING.FOEMAP,
                                     &LUMP_RELOADING.ZONEMAP, &LUMP_RELOADING.NPCL, &LUMP_RELOADING.NPCD,
                                     &LUMP_RELOADING.GMAP})
        EXPECT_EQ(p->CHANGED, NO);
    EXPECT_EQ(tile(0, 4, 4), 9);
}

TEST_F(MapReloadTest, AMergeShowsBothSidesAndTheEditorWinsOnTheSameTile) {
    // Mode -1 merges when the game has changed the part. All tiles start at 1: where one side
    // differs from that base its value is taken, giving 5 at (1, 1) and 7 at (2, 2). Where both
    // differ, 6 against 8, the editor's 8 is taken.
    LUMP_RELOADING.MAPTILES.MODE = -1;
    const std::vector<uint8_t> backup = qeltest::read_file(tmp("mapbackup.t"));
    set_tile(0, 1, 1, 5);  // the game's tile A
    set_tile(1, 3, 3, 6);  // both change this one
    // Needed for a merge: with DIRTY at NO, mode -1 loads the editor's file whole and renews the
    // backup, as the mode table below shows.
    LUMP_RELOADING.MAPTILES.DIRTY = YES;
    maps_[0].layers[0][2 * W + 2] = 7;  // the editor's tile B
    maps_[0].layers[1][3 * W + 3] = 8;
    editor_saves({"fixture.t00"});
    EXPECT_EQ(tile(0, 1, 1), 5);
    EXPECT_EQ(tile(0, 2, 2), 7);
    EXPECT_EQ(tile(1, 3, 3), 8);
    EXPECT_EQ(tile(0, 6, 6), 1);
    // The merged map still holds the game's own tile, so it goes on counting as changed in play.
    // The editor's part has been dealt with, so CHANGED is off.
    EXPECT_EQ(LUMP_RELOADING.MAPTILES.DIRTY, YES);
    EXPECT_EQ(LUMP_RELOADING.MAPTILES.CHANGED, NO);
    EXPECT_EQ(qeltest::read_file(tmp("mapbackup.t")), backup) << "a merge leaves the backup";
    EXPECT_EQ(reload_lines(), std::vector<std::string>{
                                  "RELOADMAP_TILEMAP_AND_TILESETS maptiles.dirty=-1 maptiles.changed=-1 "
                                  "maptiles.mode=-1"});
}

// One mode with the DIRTY flag before the save, whose tile must be there afterwards, and whether
// the save must stay marked as waiting.
struct ModeCase {
    int32_t mode;
    bool dirty;
    bool editors_tiles;  // else the game's are kept
    int32_t changed_after;
};

TEST_F(MapReloadTest, TheTilemapFollowsItsModeAndTheGamesChanges) {
    // Mode 0 keeps the game's tiles and mode 1 takes the editor's, whatever DIRTY says. Mode 2
    // takes the editor's only while the game has changed nothing. Mode -1 with changes on both
    // sides is covered by the merge test.
    const ModeCase cases[] = {
        {0, false, false, YES}, {0, true, false, YES}, {1, false, true, NO}, {1, true, true, NO},
        {2, false, true, NO},   {2, true, false, YES}, {-1, false, true, NO},
    };
    // Raised in each round, so that each saved lump differs from the one before it. The first
    // round writes 21, the second 22; neither can be mistaken for the game's 3.
    int value = 20;
    for (const ModeCase& c : cases) {
        LUMP_RELOADING.MAPTILES.MODE = c.mode;
        LUMP_RELOADING.MAPTILES.DIRTY = c.dirty ? YES : NO;
        LUMP_RELOADING.MAPTILES.CHANGED = NO;
        // Set again in each round, because a round that loads the editor's tiles overwrites it.
        set_tile(0, 9, 9, 3);
        maps_[0].layers[0][9 * W + 9] = static_cast<uint8_t>(++value);
        editor_saves({"fixture.t00"});
        EXPECT_EQ(tile(0, 9, 9), c.editors_tiles ? value : 3) << c.mode << " " << c.dirty;
        EXPECT_EQ(LUMP_RELOADING.MAPTILES.CHANGED, c.changed_after) << c.mode << " " << c.dirty;
        if (c.editors_tiles) {
            EXPECT_EQ(LUMP_RELOADING.MAPTILES.DIRTY, NO);
            // A full load, unlike a merge, makes the loaded lump the new base.
            EXPECT_EQ(qeltest::read_file(tmp("mapbackup.t")), qeltest::read_file(MAPLUMPNAME(0, "t")));
        } else {
            // A kept change waits; the hash stays the loaded lump's, so the next save counts again.
            LUMP_RELOADING.MAPTILES.HASH = static_cast<uint64_t>(FILE_HASH64(tmp("mapbackup.t")));
        }
    }
}

TEST_F(MapReloadTest, AnotherMapsLumpsDropItsRememberedStateUnlessTheModeIsNever) {
    struct Case {
        const char* lump;
        const char* file;
        LUMPRELOADSTATE* part;
        int32_t mode;
        bool deleted;
    } cases[] = {
        {"fixture.p05", "map5_p.tmp", &LUMP_RELOADING.PASSMAP, 1, true},
        {"fixture.p05", "map5_p.tmp", &LUMP_RELOADING.PASSMAP, 0, false},
        {"fixture.z07", "map7_z.tmp", &LUMP_RELOADING.ZONEMAP, 2, true},
        {"fixture.z07", "map7_z.tmp", &LUMP_RELOADING.ZONEMAP, 0, false},
        {"fixture.l03", "map3_l.reld.tmp", &LUMP_RELOADING.NPCL, -1, true},
        {"120.t", "map120_t.tmp", &LUMP_RELOADING.MAPTILES, 1, true},
        {"130.n", "map130_n.tmp", &LUMP_RELOADING.NPCD, 0, false},
    };
    // The map number comes from the lump name: "fixture.p05" is map 5, and from 100 on the number
    // stands in front, as in "120.t". Map 0 is the current one, so each of these may only touch a
    // remembered state file.
    for (const Case& c : cases) {
        // Written again in each round, since the round before may have deleted it.
        qeltest::write_file(tmp(c.file), "state");
        const int32_t saved = c.part->MODE;
        c.part->MODE = c.mode;
        MODIFIED_LUMPS = {c.lump};
        testplay::TRY_TO_RELOAD_LUMPS_ONMAP();
        c.part->MODE = saved;
        EXPECT_EQ(qeltest::file_exists(tmp(c.file)), !c.deleted) << c.lump << " " << c.mode;
        // The current map must not reload for another map's lump, and the lump must not be
        // reported as unknown either.
        EXPECT_EQ(reload_lines(), std::vector<std::string>{}) << c.lump;
        EXPECT_EQ(LUMP_RELOADING.PASSMAP.CHANGED, NO);
    }
    // A letter of no part is no map lump.
    MODIFIED_LUMPS = {"fixture.x05", "x.foo"};
    testplay::TRY_TO_RELOAD_LUMPS_ONMAP();
    EXPECT_EQ(reload_lines(), (std::vector<std::string>{"did not reload fixture.x05", "did not reload x.foo"}));
}

TEST_F(MapReloadTest, TheGeneralMapDataReloadsOnlyForWordsThatDoNotTravelWithTheTiles) {
    // A remembered state of the current map. It must survive the save that changes only a tile
    // word and go with the first real reload.
    const std::string state = MAPSTATETEMP(0, "map") + "_map.tmp";
    qeltest::write_file(state, "state");
    maps_[0].gmap[0] = 4;  // the default tileset: taken with the tiles
    editor_saves({"fixture.map"});
    EXPECT_EQ(reload_lines(), std::vector<std::string>{});
    EXPECT_EQ(take_calls(), std::vector<std::string>{});
    EXPECT_EQ(GMAP[0], 0);
    EXPECT_TRUE(qeltest::file_exists(state));

    maps_[0].gmap[1] = 0;  // no music
    editor_saves({"fixture.map"});
    EXPECT_EQ(reload_lines(), std::vector<std::string>{
                                  "RELOADMAP_GMAP_NO_TILESETS gmap.dirty=0 gmap.changed=-1 gmap.mode=1"});
    EXPECT_EQ(take_calls(), std::vector<std::string>{"STOPSONG"});
    EXPECT_EQ(GMAP[1], 0);
    // The file has held 4 here since the first save, yet the reload of the other words skips it.
    EXPECT_EQ(GMAP[0], 0) << "the tile words wait for the tilemap";
    EXPECT_FALSE(qeltest::file_exists(state));
    EXPECT_EQ(LUMP_RELOADING.GMAP.CHANGED, NO);

    // The word holds the song number plus one, with 0 for no music: 6 plays song 5.
    maps_[0].gmap[1] = 6;  // song 5
    editor_saves({"fixture.map"});
    EXPECT_EQ(take_calls(), std::vector<std::string>{"WRAPPEDSONG 5"});

    // The tilemap reload takes the tile words.
    maps_[0].layers[0][0] = 2;
    editor_saves({"fixture.t00"});
    EXPECT_EQ(GMAP[0], 4);
}

TEST(GmapWords, TheTileWordsAreTheTablesOwn) {
    // Runs from -1 to well past the last tile word, so that indexes outside the table must also
    // answer no. Word 25 is the one gap between 22 and 31.
    for (int32_t i = -1; i < 400; i++) {
        const bool tiles = i == 0 || i == 19 || (i >= 22 && i <= 31 && i != 25);
        EXPECT_EQ(testplay::GMAP_INDEX_AFFECTS_TILES(i), tiles) << i;
    }
}

TEST_F(MapReloadTest, AResizedTilemapAsksForAMapReloadAndStaysChanged) {
    const std::string state = MAPSTATETEMP(0, "map") + "_t.tmp";
    qeltest::write_file(state, "state");
    std::vector<FixtureMap> bigger = maps_;
    // One column more, 21 x 15, filled with tile 2. The map in play keeps its size and its tile 1,
    // which shows that nothing was loaded.
    bigger[0].wide = W + 1;
    bigger[0].layers.assign(2, std::vector<uint8_t>((W + 1) * H, 2));
    std::swap(maps_, bigger);
    editor_saves({"fixture.t00"});
    EXPECT_EQ(take_calls(),
              std::vector<std::string>{
                  "NOTIFICATION Could not reload tilemaps because the map size has changed. The map must be "
                  "reloaded. You can do so by pressing F5 to access the Live Preview Debug Menu and selecting "
                  "'Reload map'."});
    EXPECT_EQ(LUMP_RELOADING.MAPTILES.CHANGED, YES);
    EXPECT_EQ(tile(0, 0, 0), 1);
    // The remembered tilemap goes even though the reload itself was refused.
    EXPECT_FALSE(qeltest::file_exists(state));
}

TEST_F(MapReloadTest, NpcInstancesMergeAsTheEditorAndTheGameLeftThem) {
    // The expectations below hold for a merge only, so the test stops here if NPC instances start
    // in another mode.
    ASSERT_EQ(LUMP_RELOADING.NPCL.MODE, -1);
    NPC[0].X = 3 * 20;  // walked; the editor leaves it alone
    maps_[0].npcs[1].x = 12;  // the editor moves this one
    // Both sides moved this one away from X = 100: the game to 120, the editor to 240. The
    // editor's place is taken.
    NPC[1].X = 6 * 20;
    // The base ID is 3. The game made it 1 and the editor 0, and here the game's NPC stays, unlike
    // the position above.
    NPC[2].ID = 1;            // the game put another NPC in slot 2
    maps_[0].npcs[2].id = 0;  // and the editor emptied it
    maps_[0].npcs.push_back({3, 4, 9, 2, 1, 0});  // a new one
    editor_saves({"fixture.l00"});
    EXPECT_EQ(NPC[0].X, 3 * 20);
    EXPECT_EQ(NPC[1].X, 12 * 20);
    EXPECT_EQ(NPC[2].ID, 1);
    EXPECT_EQ(NPC[3].ID, 2);
    EXPECT_EQ(NPC[3].Y, 9 * 20);
    EXPECT_EQ(LUMP_RELOADING.NPCL.CHANGED, NO);

    // A full load takes the file as it is.
    LUMP_RELOADING.NPCL.MODE = 1;
    maps_[0].npcs[0].x = 1;
    editor_saves({"fixture.l00"});
    EXPECT_EQ(NPC[0].X, 20);
    EXPECT_EQ(NPC[2].ID, 0);
    EXPECT_EQ(qeltest::read_file(tmp("mapbackup.l")), qeltest::read_file(MAPLUMPNAME(0, "l")));
}

TEST_F(MapReloadTest, ZonesDoorsAndRunCopiesFollowTheirLumps) {
    std::remove(MAPLUMPNAME(0, "z").c_str());
    // The list is set directly, because editor_saves() would write the zone lump again. A missing
    // lump means a map without zones and a hash of 0.
    MODIFIED_LUMPS = {"fixture.z00"};
    testplay::TRY_TO_RELOAD_LUMPS_ONMAP();
    EXPECT_FALSE(CHECKZONEATTILE(ZMAP, 3, 1, 1));
    EXPECT_EQ(LUMP_RELOADING.ZONEMAP.HASH, 0u);
    EXPECT_EQ(reload_lines(), std::vector<std::string>{
                                  "RELOADMAP_ZONEMAP zonemap.dirty=0 zonemap.changed=-1 zonemap.mode=1"});

    maps_[0].doors[4] = {7, 3, 1};
    editor_saves({"fixture.dox"});
    EXPECT_EQ(GAM.MAP.DOOR[4].POS, (XYPAIR{7, 3}));
    EXPECT_EQ(GAM.MAP.DOOR[4].EXISTS, YES);

    qeltest::write_file(open_.file("fixture.dt1"), "enemies of the editor");
    // The copy in TMPDIR holds changes made in play. A report of the lump replaces it, so those
    // changes are lost.
    qeltest::write_file(tmp("dt1.tmp"), "enemies changed in play");
    MODIFIED_LUMPS = {"fixture.dt1"};
    testplay::TRY_TO_RELOAD_LUMPS_ONMAP();
    EXPECT_EQ(qeltest::read_text(tmp("dt1.tmp")), "enemies of the editor");
}

// The first 8 bytes of the file's SHA-1, big-endian, as Python computes them.
uint64_t python_hash(const std::string& file) {
    const std::string cmd = "python3 -c \"import hashlib,sys; print(int.from_bytes(hashlib.sha1(open(sys.argv[1],"
                            "'rb').read()).digest()[:8], 'big'))\" '" + file + "'";
    FILE* p = popen(cmd.c_str(), "r");
    // If the command can't be started the result is 0, and the comparison in the caller fails. The
    // zeroed buffer gives the same 0 when nothing is printed.
    if (!p) return 0;
    char buf[64] = {};
    const bool read = std::fgets(buf, sizeof buf, p) != nullptr;
    pclose(p);
    EXPECT_TRUE(read) << "python3 is needed as the judge of the hashes";
    // Parsed as unsigned, since the first 8 bytes of a hash may exceed the signed 64-bit range.
    return std::strtoull(buf, nullptr, 10);
}

TEST_F(MapReloadTest, EveryHashIsTheLumpsShaOneHead) {
    // Each of the six parts gets a change, so that each one reloads and has to compute a new hash
    // instead of keeping the one from SetUp.
    maps_[0].layers[0][5] = 9;
    maps_[0].pass[5] = 1;
    maps_[0].foe[5] = 2;
    maps_[0].zones = std::vector<qeltest::FixtureZone>{{4, "", {}, {{2, 2}}}};
    maps_[0].npcs[0].x = 9;
    maps_[0].npc_defs.resize(4);
    editor_saves({"fixture.t00", "fixture.p00", "fixture.e00", "fixture.z00", "fixture.l00", "fixture.n00"});
    const struct {
        const char* letter;
        const LUMPRELOADSTATE& st;
    } parts[] = {{"t", LUMP_RELOADING.MAPTILES}, {"p", LUMP_RELOADING.PASSMAP}, {"e", LUMP_RELOADING.FOEMAP},
                 {"z", LUMP_RELOADING.ZONEMAP},  {"l", LUMP_RELOADING.NPCL},    {"n", LUMP_RELOADING.NPCD}};
    for (const auto& part : parts) {
        EXPECT_EQ(part.st.HASH, python_hash(MAPLUMPNAME(0, part.letter))) << part.letter;
        EXPECT_EQ(part.st.CHANGED, NO) << part.letter;
    }
    // Element 5 of a map 20 tiles wide is tile (5, 0).
    EXPECT_EQ(READBLOCK(FOEMAP, 5, 0), 2);
    EXPECT_EQ(READBLOCK(PASS, 5, 0), 1);
    EXPECT_EQ(NPCS.size(), 4u);
}

}  // namespace
