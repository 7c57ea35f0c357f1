// Saving and loading in the real program: a game saved from the main menu,
// loaded again by the next run's load menu, and an older shared save file
// (written by tests/game/sav_write.py) previewed and loaded; a run killed
// right after it began to save leaves the slot whole.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

constexpr uint8_t SC_ESC = 1, SC_ENTER = 28, SC_DOWN = 80, SC_RIGHT = 77, SC_F3 = 61;

// "fix": no title screen (bit 11) but the load menu (bit 12 clear); the
// leader starts on tile (2, 4) of map 0, exactly the screen's size, whose
// save offset is (1, 2) and which allows saving (its word 3); 250 gold; menu
// 0 holds Save; box style s has background 200 + s and edge 220 + s.
FixtureGame fix_game(const std::function<void(qeltest::FixtureMap&)>& shape_map = {}) {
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
    if (shape_map) shape_map(start);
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

// What a slot written by the test holds beyond its map and caterpillar.
struct SlotExtras {
    int heroes = 1;  // party slots 0.. hold hero 0 (Ann, Bo, ...)
    // The camera node: position and mode (-1 still, 0 following rank 0).
    std::optional<std::array<int64_t, 3>> camera;
    int64_t riding_npc = -1;  // the NPC instance of vehicle 0 the party rides, or none
    std::optional<std::array<int64_t, 4>> playtime;  // days, hours, minutes, seconds
};

// Slot files written by the test from the save document's layout, as a
// damaged or hostile file may hold them: a saved game on map `map` whose
// party is hero 0 (Ann, 10 HP) and whose caterpillar ranks stand at `ranks`.
void write_slot(const std::string& file, int64_t map, const std::vector<std::array<int64_t, 2>>& ranks,
                const SlotExtras& extras = {}) {
    using qeltest::ReloadNode;
    ReloadNode cat("caterpillar");
    for (size_t r = 0; r < ranks.size(); r++)
        cat.add(ReloadNode("hero").integer(static_cast<int64_t>(r))
                    .add(ReloadNode("x").integer(ranks[r][0]))
                    .add(ReloadNode("y").integer(ranks[r][1]))
                    .add(ReloadNode("d").integer(1)));
    ReloadNode state("state");
    state.add(ReloadNode("current_map").integer(map)).add(cat);
    if (extras.camera)
        state.add(ReloadNode("camera")
                      .add(ReloadNode("x").integer((*extras.camera)[0]))
                      .add(ReloadNode("y").integer((*extras.camera)[1]))
                      .add(ReloadNode("mode").integer((*extras.camera)[2]))
                      .add(ReloadNode("arg1").integer(0)));
    if (extras.playtime) {
        ReloadNode playtime("playtime");
        const char* const units[] = {"days", "hours", "minutes", "seconds"};
        for (int u = 0; u < 4; u++) playtime.add(ReloadNode(units[u]).integer((*extras.playtime)[u]));
        state.add(playtime);
    }
    ReloadNode party("party");
    const char* const names[] = {"Ann", "Bo", "Cy", "Di"};
    for (int h = 0; h < extras.heroes; h++) {
        ReloadNode stat = ReloadNode("stat").integer(0).add(ReloadNode("cur").integer(10)).add(ReloadNode("max").integer(10));
        party.add(ReloadNode("slot").integer(h).add(ReloadNode("id").integer(0)).add(ReloadNode("name").text(names[h]))
                      .add(ReloadNode("stats").add(stat)));
    }
    ReloadNode rsav("rsav");
    rsav.add(ReloadNode("ver").integer(3)).add(state).add(party);
    if (extras.riding_npc >= 0)
        rsav.add(ReloadNode("vehicle").add(ReloadNode("id").integer(0)).add(
            ReloadNode("state").add(ReloadNode("active").integer(-1)).add(ReloadNode("npc").integer(extras.riding_npc))));
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    qeltest::write_reload(file, rsav);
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

// The checkpoints "-autosnap 1" left in the start folder so far.
int checkpoints_in(const PlayerRun& run) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(run.start_folder()))
        n += entry.path().filename().string().rfind("checkpoint", 0) == 0;
    return n;
}

// A quick-save whose play time stands at the end of the range, loaded with
// F3: the next counted second carries it at once (a carry of one hour a
// step, each writing the keep-alive file, took the player away for many
// minutes), and the player plays on and still answers the window's close
// within a second. Ticks are paced to 55 ms at least, so 30 ticks shot after
// the load hold a counted second; a busy machine may slow one run's exit, so
// a run is tried three times.
TEST(SaveGameEndToEnd, APlayTimeAtTheEndOfTheRangeStillAnswersAClose) {
    PlayerRun run;
    fix_game().write_folder(run.at_start("fix.rpgdir"));
    SlotExtras extras;
    extras.playtime = {0, 0, INT32_MAX, 0};
    write_slot(run.at_start("fix.saves/quick0.rsav"), 0, {{60, 40}}, extras);
    qeltest::write_file(run.at_start("quick.qelkeys"), qeltest::replay_bytes({{12, SC_F3, 1}, {18, SC_ENTER, 1}}));
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; attempt++) {
        for (const auto& entry : std::filesystem::directory_iterator(run.start_folder()))
            if (entry.path().filename().string().rfind("checkpoint", 0) == 0) std::filesystem::remove(entry.path());
        std::filesystem::remove(run.at_start("g_debug.txt"));
        run.start({"-debugkeys", "-autosnap", "1", "-replayinput", "quick.qelkeys", "fix.rpgdir"});
        ASSERT_TRUE(run.wait_for_log("Loading save slot quick0")) << run.log_text();
        char name[32];
        std::snprintf(name, sizeof name, "checkpoint%05d.bmp", checkpoints_in(run) + 30);
        ASSERT_TRUE(run.wait_for_path(run.at_start(name), 60)) << "play went on after the load";
        const auto closed = std::chrono::steady_clock::now();
        run.close_window();
        while (run.running() && std::chrono::steady_clock::now() - closed < std::chrono::seconds(1))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        answered = !run.running();
        if (!answered) run.kill();
        const int code = run.wait_exit();
        if (answered) {
            EXPECT_EQ(code, 0) << run.log_text();
        }
    }
    EXPECT_TRUE(answered) << "no run ended within a second of its close";
}

// ---- Walkers at the ends of the range ------------------------------------------------------

// "fix" on a map of 40 x 30 tiles (larger than the screen both ways) with
// this edge mode; NPC 0 chases the leader and is used by touch, NPC 1 is
// vehicle 0, whose menu button opens the main menu.
FixtureGame far_game(int edge_mode) {
    FixtureGame game = fix_game([edge_mode](qeltest::FixtureMap& map) {
        map.wide = 40;
        map.high = 30;
        map.layers = {std::vector<uint8_t>(size_t{40} * 30, 0)};
        map.gmap[5] = static_cast<int16_t>(edge_mode);
        std::array<int16_t, 19> chaser{};
        chaser[2] = 6;  // meandering chase
        chaser[3] = 4;  // speed
        chaser[8] = 1;  // used by touch
        std::array<int16_t, 19> boat{};
        boat[14] = 1;   // vehicle 0
        map.npc_defs = {chaser, boat};
        map.npcs = {{0, 5, 5, 1, 2, 0}, {1, 3, 3, 2, 2, 0}};
    });
    game.gen[101] |= 1 << 1;  // the caterpillar party
    game.record(FixtureGame::Def::veh, 0).word(8, 4).word(13, -1);
    return game;
}

enum EdgeMode { CROP = 0, WRAP = 1, DEFAULT_TILE = 2 };
enum CameraKind { FOLLOWS_LEADER, STILL_ON_THE_MAP, STILL_AT_THE_OPPOSITE_CORNER };

struct FarRow {
    const char* name;
    EdgeMode edge;
    CameraKind camera;  // on the map: at (100, 60), where a crop keeps it
    bool riding;        // on vehicle NPC 1
};

struct FarCase {
    FarRow row;
    std::array<int64_t, 2> corner;
};

void PrintTo(const FarCase& c, std::ostream* os) { *os << c.row.name << " " << c.corner[0] << "," << c.corner[1]; }

std::vector<FarCase> far_cases() {
    const FarRow rows[] = {
        {"CropFollowing", CROP, FOLLOWS_LEADER, false},
        {"CropStillRiding", CROP, STILL_ON_THE_MAP, true},
        {"Wrap", WRAP, FOLLOWS_LEADER, false},
        {"DefaultTileFollowingRiding", DEFAULT_TILE, FOLLOWS_LEADER, true},
        {"DefaultTileFarCamera", DEFAULT_TILE, STILL_AT_THE_OPPOSITE_CORNER, false},
    };
    const std::array<int64_t, 2> corners[] = {
        {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    std::vector<FarCase> out;
    for (const FarRow& r : rows)
        for (const auto& c : corners) out.push_back({r, c});
    return out;
}

std::string far_case_name(const testing::TestParamInfo<FarCase>& info) {
    auto end = [](int64_t v) { return v == INT32_MAX ? std::string("Max") : std::string("Min"); };
    return std::string(info.param.row.name) + "X" + end(info.param.corner[0]) + "Y" + end(info.param.corner[1]);
}

int64_t opposite(int64_t end) { return INT32_MAX + int64_t{INT32_MIN} - end; }

class FarWalkers : public testing::TestWithParam<FarCase> {};

// A quick-save whose leader stands at a corner of the 32-bit range and whose
// second hero stands at the opposite one, loaded with F3 in the middle of
// play: the frame drawn right after the load, and the step, menu and camera
// of the next ticks, meet those positions before the walking crops or wraps
// the party onto the map. The camera's own extremes stay for good where
// nothing limits it. Then the main menu opens and closes, the game is saved
// in slot 0 and the run quits: a walker that far away is off screen, and
// play goes on.
TEST_P(FarWalkers, AQuickLoadPlaysOnAndSaves) {
    const FarCase& c = GetParam();
    PlayerRun run;
    far_game(c.row.edge).write_folder(run.at_start("fix.rpgdir"));
    // The slot stores positions less 20 x the save offset (1, 2).
    const std::array<int64_t, 2> leader{c.corner[0] - 20, c.corner[1] - 40};
    const std::array<int64_t, 2> second{opposite(c.corner[0]) - 20, opposite(c.corner[1]) - 40};
    SlotExtras extras;
    extras.heroes = 2;
    switch (c.row.camera) {
        case FOLLOWS_LEADER: extras.camera = {0, 0, 0}; break;
        case STILL_ON_THE_MAP: extras.camera = {100, 60, -1}; break;
        case STILL_AT_THE_OPPOSITE_CORNER: extras.camera = {opposite(c.corner[0]), opposite(c.corner[1]), -1}; break;
    }
    if (c.row.riding) extras.riding_npc = 1;
    write_slot(run.at_start("fix.saves/quick0.rsav"), 0, {leader, second}, extras);

    // F3 and Enter quick-load; Right is held from the first tick after the
    // load; the main menu opened and closed; then its Save, from Cancel
    // down to slot 0, taken.
    qeltest::write_file(run.at_start("far.qelkeys"),
                        qeltest::replay_bytes({{12, SC_F3, 1}, {18, SC_ENTER, 1}, {19, SC_RIGHT, 12},
                                               {44, SC_ESC, 1}, {52, SC_ESC, 1}, {62, SC_ESC, 1},
                                               {70, SC_ENTER, 1}, {78, SC_DOWN, 1}, {86, SC_ENTER, 1}}));
    run.start({"-debugkeys", "-replayinput", "far.qelkeys", "fix.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("Saving in slot 0")) << run.log_text();
    ASSERT_TRUE(run.wait_for_path(run.at_start("fix.saves/0.rsav")));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_TRUE(run.log_in_order({"Loading save slot quick0", "Saving in slot 0"})) << run.log_text();
    EXPECT_EQ(left_in_tmpdir(run), std::vector<std::string>{});

    const std::vector<std::string> facts = savetest::rsav_facts(run.at_start("fix.saves/0.rsav"));
    // Walking brought the party onto the map: stored 20 and 40 less than
    // the map's pixels 0..799 and 0..599.
    for (const std::string& hero : savetest::facts_of(facts, "hero")) {
        std::istringstream in(hero);
        std::string word;
        int64_t rank = -1, x = -1, y = -1;
        in >> word >> rank >> x >> y;
        EXPECT_TRUE(x >= -20 && x < 780 && y >= -40 && y < 560) << hero;
    }
    EXPECT_EQ(savetest::facts_of(facts, "hero").size(), 4u);
    // A still camera that nothing limits is saved where it was loaded.
    const std::vector<std::string> camera = savetest::facts_of(facts, "camera");
    ASSERT_EQ(camera.size(), 1u);
    if (c.row.camera == STILL_AT_THE_OPPOSITE_CORNER) {
        const std::string where = std::to_string(opposite(c.corner[0])) + " " + std::to_string(opposite(c.corner[1]));
        EXPECT_EQ(camera[0].rfind("camera " + where + " -1 ", 0), 0u) << camera[0];
    }
    const std::vector<std::string> vehicle = savetest::facts_of(facts, "vehicle");
    ASSERT_EQ(vehicle.size(), 1u);
    EXPECT_EQ(vehicle[0].rfind(c.row.riding ? "vehicle 0 -1 1 " : "vehicle none", 0), 0u) << vehicle[0];
}

INSTANTIATE_TEST_SUITE_P(SaveGameEndToEnd, FarWalkers, testing::ValuesIn(far_cases()), far_case_name);

}  // namespace
