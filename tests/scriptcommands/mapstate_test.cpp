// Map-state and save-slot commands: the stores in the test's TMPDIR, the
// slots in a save folder of the test's own, read back by slot_globals.py.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/savegame.h"
#include "game/savegame_testing.h"
#include "gamedata/genwords.h"
#include "graphics/tilemap.h"
#include "support/child_process.h"
#include "support/reload_writer.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

constexpr int32_t SAVEINSLOT = 166, LASTSAVESLOT_ = 167, SAVESLOTUSED = 171, IMPORTGLOBALS = 172,
                  EXPORTGLOBALS = 173, LOADFROMSLOT = 174, DELETESAVE = 175, SAVEMAPSTATE = 245,
                  LOADMAPSTATE = 246, RESETMAPSTATE = 247, DELETEMAPSTATE = 248;

// What slot_globals.py finds in a slot file, one fact a line.
std::vector<std::string> slot_facts(const std::string& file) {
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/scriptcommands/slot_globals.py";
    // Output is read from a separate Python program, so the slot file is checked by something
    // other than the game's own loading code.
    const std::string out = qeltest::program_output({"python3", script, file});
    // An EXPECT and not an ASSERT: gtest's ASSERT returns without a value, which a function
    // returning a vector cannot do.
    EXPECT_FALSE(out.empty()) << "python3 and slot_globals.py must run on " << file;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Fixture with a two-map game whose maps differ in tiles, walls and general data, so any value
// read back tells which map or store it came from. The commands act on the live globals, MAPTILES,
// PASS, GMAP and NPC, which enter() fills.
class MapStateCommands : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        FixtureGame g;
        std::vector<FixtureMap> maps(2);
        for (int m = 0; m < 2; m++) {
            // Map 0 is all tile 1 with no walls, map 1 all tile 9 with walls of 3.
            maps[m].layers.assign(1, std::vector<uint8_t>(160, static_cast<uint8_t>(m == 0 ? 1 : 9)));
            maps[m].pass.assign(160, static_cast<uint8_t>(m == 0 ? 0 : 3));
            maps[m].npc_defs = {std::array<int16_t, 19>{}};
            maps[m].gmap[1] = 10 + m;
        }
        // Maps are 16 wide, so index 17 is x 1, y 1 (1 * 16 + 1). This one odd tile marks map 0.
        maps[0].layers[0][17] = 44;
        // One placed NPC on map 0, which the reset test moves about.
        maps[0].npcs = {{0, 5, 7, 1, 2, 0}};
        put_maps(g, maps);
        install_game(g);
        GEN[genLastMap] = 1;
        SETUPGAMESLICES();
        enter(0);
    }
    static void enter(int32_t map) {
        // The map number is set before the load, so that the play state and the loaded data name
        // the same map. A mask of 255 asks for all eight low bits' parts.
        GAM.MAP.ID = map;
        LOADMAP_BITMASK(map, 255);
    }
    // The files of the map-state stores in TMPDIR.
    static std::set<std::string> stores() {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(TMPDIR)) {
            const std::string n = e.path().filename().string();
            // rfind with position 0 can match only at the start, so this is a test for a prefix.
            if (n.rfind("map", 0) == 0 || n.rfind("state", 0) == 0) names.insert(n);
        }
        return names;
    }
    savetest::SaveFolder saves_;
};

TEST_F(MapStateCommands, AScriptStoreCarriesTilesFromOneMapToAnother) {
    // The first argument is a mask of the parts, 8 for the tiles, and the second is the store's
    // number.
    call(SAVEMAPSTATE, {8, 3});
    enter(1);
    EXPECT_EQ(READBLOCK(MAPTILES[0], 1, 1), 9);
    // Brings map 0's tiles into map 1, whose own are all 9: the 44 at 1, 1 and the 1 at 0, 0 can
    // only be from the store.
    call(LOADMAPSTATE, {8, 3});
    EXPECT_EQ(READBLOCK(MAPTILES[0], 1, 1), 44);
    EXPECT_EQ(READBLOCK(MAPTILES[0], 0, 0), 1);
    // The store held no walls: they stay as they are.
    WRITEBLOCK(PASS, 2, 2, 6);
    // 16 asks for the walls, which were not saved in store 3. Both the 6 just written and map 1's
    // own 3 must survive.
    call(LOADMAPSTATE, {16, 3});
    EXPECT_EQ(READBLOCK(PASS, 2, 2), 6);
    EXPECT_EQ(READBLOCK(PASS, 0, 0), 3);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(MapStateCommands, OtherStoreNumbersDoNothing) {
    const std::set<std::string> before = stores();
    // 32 and -1 are outside the stores a script may use, so no file appears and nothing is
    // reported.
    call(SAVEMAPSTATE, {1, 32});
    call(SAVEMAPSTATE, {1, -1});
    EXPECT_EQ(stores(), before);
    GMAP[1] = 77;
    // Mask 1 is the general map data. 77 goes into store 0, then the live word is changed to 5 to
    // show which loads take effect.
    call(SAVEMAPSTATE, {1, 0});
    GMAP[1] = 5;
    call(LOADMAPSTATE, {1, 100});
    EXPECT_EQ(GMAP[1], 5);
    // Bits above the known parts are ignored: 1 | 256 still loads the general map data, and 77
    // comes back.
    call(LOADMAPSTATE, {1 | 256, 0});
    EXPECT_EQ(GMAP[1], 77);
}

TEST_F(MapStateCommands, TheMapsOwnStoreResetAndDelete) {
    WRITEBLOCK(MAPTILES[0], 3, 3, 60);
    // 255 stands for the map's own store, apart from the numbered ones.
    call(SAVEMAPSTATE, {8, 255});
    EXPECT_FALSE(stores().empty());
    WRITEBLOCK(MAPTILES[0], 3, 3, 61);
    call(LOADMAPSTATE, {8, 255});
    EXPECT_EQ(READBLOCK(MAPTILES[0], 3, 3), 60);
    call(DELETEMAPSTATE, {8});
    // Nothing stored any more: the map's own store falls back to the game's map.
    call(LOADMAPSTATE, {8, 255});
    // 1 is what the fixture filled map 0 with; neither the saved 60 nor the live 61 is left.
    EXPECT_EQ(READBLOCK(MAPTILES[0], 3, 3), 1);
    // Resetting the NPC locations puts them back where the map places them.
    const int32_t x = NPC[0].X, y = NPC[0].Y;
    // Both coordinates are moved, and the starting ones were taken from the loaded NPC, so the
    // check does not depend on how the map's units turn into X and Y.
    NPC[0].X += 40;
    NPC[0].Y = 0;
    call(RESETMAPSTATE, {2});
    EXPECT_EQ(NPC[0].X, x);
    EXPECT_EQ(NPC[0].Y, y);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(MapStateCommands, SavingIntoSlotsCountedFromOne) {
    for (int32_t bad : {0, 1001}) {
        reports_.clear();
        call(SAVEINSLOT, {bad});
        EXPECT_EQ(only_report(), "[5] saveinslot: invalid save slot " + std::to_string(bad));
    }
    // Neither refused save may have left a file behind.
    EXPECT_TRUE(std::filesystem::is_empty(SAVEDIR));
    reports_.clear();
    EXPECT_EQ(call(SAVESLOTUSED, {2}), 0);
    call(SAVEINSLOT, {2});
    // Commands count slots from one and the save code from zero, so a script's slot 2 is slot(1)
    // on disk.
    EXPECT_TRUE(std::filesystem::exists(saves_.slot(1)));
    EXPECT_EQ(call(SAVESLOTUSED, {2}), 1);
    EXPECT_EQ(call(LASTSAVESLOT_), 2);
    call(DELETESAVE, {2});
    EXPECT_EQ(call(SAVESLOTUSED, {2}), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // These two share the same upper limit as saving and report under their own names.
    const std::pair<int32_t, std::string> bad[] = {{SAVESLOTUSED, "saveslotused"}, {DELETESAVE, "deletesave"}};
    for (const auto& [id, name] : bad) {
        reports_.clear();
        call(id, {1001});
        EXPECT_EQ(only_report(), "[5] " + name + ": invalid save slot 1001");
    }
}

TEST_F(MapStateCommands, LoadingFromASlotAsksTheMainLoopWithTheArguments) {
    // Without a slot the command reports and the script goes on, as there is nothing to wait for.
    start_command(LOADFROMSLOT);
    EXPECT_TRUE(resumed());
    EXPECT_EQ(only_report(), "[5] load from slot: Expected save slot as argument");
    reports_.clear();
    // Slot 2 is still empty: no load is asked for, the script goes on, and nothing is reported.
    start_command(LOADFROMSLOT, {2});
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GAM.WANT.LOADGAME, 0);
    ASSERT_TRUE(SAVEGAME(1, ""));
    start_command(LOADFROMSLOT, {2, 7, 8});
    // The script stays stopped, since the load is left to the main loop. The request holds the
    // script's own slot number, 2, which leaves 0 free to mean no request; the arguments after the
    // slot travel with it.
    EXPECT_FALSE(resumed());
    EXPECT_EQ(GAM.WANT.LOADGAME, 2);
    EXPECT_EQ(GAM.WANT.SCRIPT_ARGS, (std::vector<int32_t>{7, 8}));
    // Both the request and the stopped script are cleared, so the next call starts fresh and its
    // empty argument list is its own.
    GAM.WANT = SCRIPTWANTSIGNALS{};
    RESETINTERPRETER();
    start_command(LOADFROMSLOT, {2});
    EXPECT_FALSE(resumed());
    EXPECT_TRUE(GAM.WANT.SCRIPT_ARGS.empty());
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(MapStateCommands, GlobalsThroughSlots) {
    GLOBAL[100] = 5;
    ASSERT_TRUE(SAVEGAME(1, ""));
    // The live values now differ from the saved ones, so each import below shows whether it wrote
    // anything.
    GLOBAL[100] = 6;
    GLOBAL[101] = 1;
    // With one global named, the saved value is only returned: the answer is 5 while the live one
    // stays 6.
    EXPECT_EQ(call(IMPORTGLOBALS, {2, 100}), 5);
    EXPECT_EQ(GLOBAL[100], 6);
    // A range that runs backwards, and below it one past the last global, change nothing and are
    // not reported.
    call(IMPORTGLOBALS, {2, 100, 50});
    call(IMPORTGLOBALS, {2, 50001, 50001});
    EXPECT_EQ(GLOBAL[100], 6);
    call(IMPORTGLOBALS, {2, 100, 101});
    EXPECT_EQ(GLOBAL[100], 5);
    // Zero is imported like any other value, replacing the 1 set above.
    EXPECT_EQ(GLOBAL[101], 0);
    GLOBAL[100] = 6;
    // With no range given, all globals are brought in.
    call(IMPORTGLOBALS, {2});
    EXPECT_EQ(GLOBAL[100], 5);

    // Into an empty slot: a globals-only file, which is no saved game.
    call(EXPORTGLOBALS, {3, 0, 50001});
    call(EXPORTGLOBALS, {3, 12, 10});
    // Both ranges above were refused before a file was made.
    EXPECT_FALSE(std::filesystem::exists(saves_.slot(2)));
    GLOBAL[10] = 111;
    // A zero inside the range is not written to the file, so the facts below list 10 and 12 but
    // not 11.
    GLOBAL[11] = 0;
    GLOBAL[12] = 7;
    call(EXPORTGLOBALS, {3, 10, 12});
    EXPECT_EQ(slot_facts(saves_.slot(2)),
              (std::vector<std::string>{"root rsav", "ver none", "path script globals", "global 10 111", "global 12 7"}));
    // The file is there, but having no version it does not count as a saved game.
    EXPECT_EQ(call(SAVESLOTUSED, {3}), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    call(EXPORTGLOBALS, {0, 10, 12});
    EXPECT_EQ(only_report(), "[5] exportglobals: invalid save slot 0");
    reports_.clear();
    call(IMPORTGLOBALS, {1001});
    EXPECT_EQ(only_report(), "[5] importglobals: invalid save slot 1001");
}

// A slot file without a "script" node got no globals: the node is made.
TEST_F(MapStateCommands, ExportingIntoASaveWithoutScriptDataKeepsTheGlobals) {
    // A minimal slot file with nothing but a version.
    qeltest::ReloadNode root("rsav");
    root.add(qeltest::ReloadNode("ver").integer(3));
    // slot(4) is the script's slot 5, the one the export below names.
    qeltest::write_reload(saves_.slot(4), root);
    GLOBAL[20] = -9;
    // First and last may be the same, which exports one global.
    call(EXPORTGLOBALS, {5, 20, 20});
    // The version must still be there: an export adds to the file and does not replace it.
    EXPECT_EQ(slot_facts(saves_.slot(4)),
              (std::vector<std::string>{"root rsav", "ver 3", "path script globals", "global 20 -9"}));
}

}  // namespace
}  // namespace cmdtest
