// Saving and loading in the real program: a game saved from the main menu,
// loaded again by the next run's load menu, and an older shared save file
// (written by tests/game/sav_write.py) previewed and loaded; a run killed
// right after it began to save leaves the slot whole.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "map_picture.h"
#include "savegame_testing.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ESC = 1, SC_ENTER = 28, SC_DOWN = 80, SC_RIGHT = 77;

// "fix": no title screen (bit 11) but the load menu (bit 12 clear); the
// leader starts on tile (2, 4) of map 0, exactly the screen's size, whose
// save offset is (1, 2) and which allows saving (its word 3); 250 gold; menu
// 0 holds Save; box style s has background 200 + s and edge 220 + s.
FixtureGame fix_game() {
    FixtureGame game = qeltest::playable_game();
    game.shortname = "fix";
    game.put_graphics();
    qeltest::UiColorsRecord ui;
    for (int i = 0; i < 18; i++) ui.ui[i] = static_cast<int16_t>(100 + i);
    for (int s = 0; s < 15; s++) {
        ui.bgcol[s] = static_cast<int16_t>(200 + s);
        ui.edgecol[s] = static_cast<int16_t>(220 + s);
    }
    game.put("uicolors.bin", qeltest::uicolors_bin({ui}));
    qeltest::FixtureMap start = qeltest::put_plain_start_map(game);
    start.gmap[3] = 1;
    start.gmap[20] = 1;
    start.gmap[21] = 2;
    qeltest::put_maps(game, {start});
    game.gen[101] |= 1 << 11;
    game.gen[101] &= ~(1 << 12);
    game.gen[102] = 2;
    game.gen[103] = 4;
    game.gen[genStartingMoney] = 250;
    qeltest::put_main_menu_of_save_only(game);
    return game;
}

// Run 1's ticks: the load menu answers at once (no saves), 10 idle, Right held
// 10 (two tiles), the main menu, its Save, the picker from CANCEL down to slot 0, taken.
std::vector<qeltest::KeyHold> saving_keys() {
    return {{10, SC_RIGHT, 10}, {30, SC_ESC, 1}, {36, SC_ENTER, 1}, {42, SC_DOWN, 1}, {46, SC_ENTER, 1}};
}

// The start map with the leader standing on a tile, as the drawing script
// draws it from the fixture's values: tiles of colour 0, walkabout 0 in
// palette 0 (colour i is i), UI colour 0 at 100.
maptest::DrawnPicture map_with_leader(int tile_x, int tile_y, int facing) {
    maptest::PictureScene scene;
    scene.background = 100;
    scene.tiles.assign(160, maptest::TileLook{});
    scene.wide = 16;
    scene.high = 10;
    scene.layers.assign(1, std::vector<uint8_t>(160, 0));
    scene.pass.assign(160, 0);
    scene.start_x = tile_x;
    scene.start_y = tile_y;
    scene.facing = facing;
    scene.frames = qeltest::fixture_walkabout(0).frames;
    for (int i = 0; i < 16; i++) scene.palette.push_back(i);
    return maptest::draw_map_picture(scene);
}

// The first checkpoint after the load's fade-in: the first that shows the
// game's whole palette rather than one colour.
qeltest::Bmp8 first_shown_checkpoint(const PlayerRun& run) {
    for (int n = 0; n < 10; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "checkpoint%05d.bmp", n);
        qeltest::Bmp8 bmp = qeltest::read_bmp8(run.at_start(name));
        if (bmp.ok && std::set<uint32_t>(bmp.palette.begin(), bmp.palette.end()).size() > 1) return bmp;
    }
    return {};
}

// Plays "fix" with these keys replayed and a checkpoint every tick until it
// has loaded slot 0 and shot five checkpoints; then closes the window, which
// must end the run cleanly.
void run_until_loaded(PlayerRun& run, const std::vector<qeltest::KeyHold>& keys) {
    qeltest::write_file(run.at_start("load.qelkeys"), qeltest::replay_bytes(keys));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "load.qelkeys", "fix.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("Loading save slot 0")) << run.log_text();
    ASSERT_TRUE(run.wait_for_path(run.at_start("checkpoint00004.bmp"))) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
}

void expect_leader_drawn(const qeltest::Bmp8& shown, int tile_x, int tile_y, int facing) {
    ASSERT_TRUE(shown.ok) << "no checkpoint after the fade-in";
    const maptest::DrawnPicture want = map_with_leader(tile_x, tile_y, facing);
    EXPECT_EQ(maptest::pixel_differences(shown.pixels, want.pixels), "");
}

TEST(SaveGameEndToEnd, SavedFromTheMainMenuAndLoadedByTheNextRun) {
    PlayerRun run;
    fix_game().write_folder(run.at_start("fix.rpgdir"));
    qeltest::write_file(run.at_start("save.qelkeys"), qeltest::replay_bytes(saving_keys()));
    run.start({"-replayinput", "save.qelkeys", "fix.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("Saving in slot 0")) << run.log_text();
    ASSERT_TRUE(run.wait_for_path(run.at_start("fix.saves/0.rsav")));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_TRUE(run.log_in_order({"savedir: " + run.at_start("fix.saves"), "Saving in slot 0"})) << run.log_text();
    const std::vector<std::string> facts = savetest::rsav_facts(run.at_start("fix.saves/0.rsav"));
    for (const std::string f : {"ver 3", "current_map 0", "gold 250",
                                // Tile (4, 4), less 20 x the offset (1, 2), facing right.
                                "hero 0 60 40 1"})
        EXPECT_NE(std::find(facts.begin(), facts.end(), f), facts.end()) << f;

    // Run 2: the load menu shows slot 0, Enter loads it.
    std::filesystem::remove(run.at_start("g_debug.txt"));
    ASSERT_NO_FATAL_FAILURE(run_until_loaded(run, {{8, SC_ENTER, 1}}));

    // The first checkpoint, shot before the map is drawn and with the screen
    // faded out, still holds the picker's last frame: the highlight of slot 0
    // (box style 1 while loading, 312 x 44 centred on (160, 44)) away from
    // its texts is style 1's background, and its left edge style 1's edge.
    const qeltest::Bmp8 picker = qeltest::read_bmp8(run.at_start("checkpoint00000.bmp"));
    ASSERT_TRUE(picker.ok) << picker.error;
    auto index = [&](int x, int y) { return picker.pixels[static_cast<size_t>(y) * picker.width + x]; };
    EXPECT_EQ(index(250, 40), 201);
    EXPECT_EQ(index(250, 60), 201);
    EXPECT_EQ(index(4, 40), 221);
    EXPECT_EQ(index(160, 90), 214) << "slot 1's plain box, style 14";
    expect_leader_drawn(first_shown_checkpoint(run), 4, 4, 1);
}

TEST(SaveGameEndToEnd, AnOlderSaveFileIsPreviewedAndLoaded) {
    PlayerRun run;
    fix_game().write_folder(run.at_start("fix.rpgdir"));
    // Record A: map 0, the leader at (20, 0) facing left, hero 0 with 10 HP.
    savetest::write_sav(run.at_start("fix.sav"), R"({"slots": 1, "slot": {"0": {"version": 3, "map": 0,
        "x": 20, "y": 0, "dir": 3, "heroes": {"0": 1}, "names": {"0": "Old"},
        "stats": {"0": {"cur": [10], "max": [10], "lev": 3}}}}})");
    ASSERT_NO_FATAL_FAILURE(run_until_loaded(run, {{8, SC_ENTER, 1}}));
    EXPECT_TRUE(run.log_in_order({"Loading save slot 0", "loading from slot 0 of old " + run.at_start("fix.sav")}))
        << run.log_text();
    // (20, 0) + 20 x the offset (1, 2): tile (2, 2).
    expect_leader_drawn(first_shown_checkpoint(run), 2, 2, 3);
}

// A ".rpg" game's save name is read once its own general data is: the save
// folder is named after it, not after the file.
TEST(SaveGameEndToEnd, ARpgGamesSaveNameNamesItsSaveFolder) {
    PlayerRun run;
    FixtureGame game = fix_game();
    game.general_reld = qeltest::ReloadNode("general_data").add(
        qeltest::ReloadNode("saved_games").add(qeltest::ReloadNode("savename").text("Q2")));
    game.write_rpg(run.at_start("Quest.rpg"));
    qeltest::write_file(run.at_start("save.qelkeys"), qeltest::replay_bytes(saving_keys()));
    run.start({"-replayinput", "save.qelkeys", "Quest.rpg"});
    ASSERT_TRUE(run.wait_for_log("Saving in slot 0")) << run.log_text();
    ASSERT_TRUE(run.wait_for_path(run.at_start("Q2.saves/0.rsav")));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_TRUE(run.log_in_order({"savedir: " + run.at_start("Q2.saves")})) << run.log_text();
    EXPECT_FALSE(std::filesystem::exists(run.at_start("Quest.saves")));
}

// Killed the moment its log says it began to save, a run leaves slot 0 as it
// was or as the new save, never damaged; the next run saves and loads it.
TEST(SaveGameEndToEnd, AKilledSaveLeavesTheSlotWhole) {
    PlayerRun run;
    fix_game().write_folder(run.at_start("fix.rpgdir"));
    qeltest::write_file(run.at_start("save.qelkeys"), qeltest::replay_bytes(saving_keys()));
    run.start({"-replayinput", "save.qelkeys", "fix.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("Saving in slot 0", 120)) << run.log_text();
    run.kill();
    run.wait_exit();
    const std::string slot = run.at_start("fix.saves/0.rsav");
    if (qeltest::file_exists(slot)) {
        const std::vector<std::string> facts = savetest::rsav_facts(slot);
        EXPECT_NE(std::find(facts.begin(), facts.end(), "hero 0 60 40 1"), facts.end()) << "the new save, whole";
        // Whether the kill lands before or after the file is in place is the
        // machine's timing. The next run's keys expect no saved game (its load
        // menu answers at once), so a whole save goes; what else the kill left
        // stays.
        std::filesystem::remove(slot);
    }
    // The next run saves normally over whatever is left, and loads it.
    std::filesystem::remove(run.at_start("g_debug.txt"));
    run.start({"-replayinput", "save.qelkeys", "fix.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("Saving in slot 0")) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_NE(savetest::facts_of(savetest::rsav_facts(slot), "hero 0"), std::vector<std::string>{});
    std::filesystem::remove(run.at_start("g_debug.txt"));
    ASSERT_NO_FATAL_FAILURE(run_until_loaded(run, {{8, SC_ENTER, 1}}));
    expect_leader_drawn(first_shown_checkpoint(run), 4, 4, 1);
}

// Slot files written by the test from the save document's layout, as a
// damaged or hostile file may hold them: a saved game on map `map` whose
// party is hero 0 (Ann, 10 HP) and whose caterpillar ranks stand at `ranks`.
void write_slot(const std::string& file, int64_t map, const std::vector<std::array<int64_t, 2>>& ranks) {
    using qeltest::ReloadNode;
    ReloadNode cat("caterpillar");
    for (size_t r = 0; r < ranks.size(); r++)
        cat.add(ReloadNode("hero").integer(static_cast<int64_t>(r))
                    .add(ReloadNode("x").integer(ranks[r][0]))
                    .add(ReloadNode("y").integer(ranks[r][1]))
                    .add(ReloadNode("d").integer(1)));
    ReloadNode state("state");
    state.add(ReloadNode("current_map").integer(map)).add(cat);
    ReloadNode stat = ReloadNode("stat").integer(0).add(ReloadNode("cur").integer(10)).add(ReloadNode("max").integer(10));
    ReloadNode party("party");
    party.add(ReloadNode("slot").integer(0).add(ReloadNode("id").integer(0)).add(ReloadNode("name").text("Ann"))
                  .add(ReloadNode("stats").add(stat)));
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    qeltest::write_reload(file, ReloadNode("rsav").add(ReloadNode("ver").integer(3)).add(state).add(party));
}

// What a run left in TMPDIR after it ended: its own folder (and the working
// copy in it) must be gone after a clean exit.
std::vector<std::string> left_in_tmpdir(const PlayerRun& run) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(run.tmp())) return out;
    for (const auto& entry : std::filesystem::directory_iterator(run.tmp()))
        if (entry.path().filename().string().rfind("qelmarin", 0) == 0) out.push_back(entry.path().string());
    return out;
}

// A rank at the far ends of the 32-bit range (and past them once the map's
// save offset (1, 2) is added back): the load lays out the caterpillar and
// play goes on, the leader where the save put it.
TEST(SaveGameEndToEnd, ACaterpillarAtTheEndsOfTheRangeLoads) {
    PlayerRun run;
    fix_game().write_folder(run.at_start("fix.rpgdir"));
    write_slot(run.at_start("fix.saves/0.rsav"), 0, {{60, 40}, {INT32_MAX, INT32_MIN}});
    ASSERT_NO_FATAL_FAILURE(run_until_loaded(run, {{8, SC_ENTER, 1}}));
    EXPECT_EQ(left_in_tmpdir(run), std::vector<std::string>{});
    // (60, 40) + 20 x the offset (1, 2): tile (4, 4), facing right.
    expect_leader_drawn(first_shown_checkpoint(run), 4, 4, 1);
}

// A slot saved on a map the game does not have is offered with no map name.
TEST(SaveGameEndToEnd, ASlotOnAMapThatDoesNotExistIsShownWithoutAName) {
    PlayerRun run;
    fix_game().write_folder(run.at_start("fix.rpgdir"));
    write_slot(run.at_start("fix.saves/0.rsav"), INT32_MAX, {{60, 40}});
    // Loaded, it plays on map 0 once the notice of the damaged save is read.
    ASSERT_NO_FATAL_FAILURE(run_until_loaded(run, {{8, SC_ENTER, 1}, {16, SC_ENTER, 1}}));
    EXPECT_EQ(run.log_text().find("lies beyond the file format"), std::string::npos) << run.log_text();

    // The picker's last frame, in the first checkpoint: slot 0 highlighted
    // (style 1's background 201), the leader's name at (14, 25), and nothing
    // on the map name's line at (14, 52) left of the sprites.
    const qeltest::Bmp8 picker = qeltest::read_bmp8(run.at_start("checkpoint00000.bmp"));
    ASSERT_TRUE(picker.ok) << picker.error;
    int name_ink = 0, map_ink = 0;
    for (int y = 0; y < 10; y++)
        for (int x = 10; x < 130; x++) {
            name_ink += picker.pixels[static_cast<size_t>(25 + y) * picker.width + x] != 201;
            map_ink += picker.pixels[static_cast<size_t>(51 + y) * picker.width + x] != 201;
        }
    EXPECT_GT(name_ink, 0) << "Ann";
    EXPECT_EQ(map_ink, 0);
}

}  // namespace
