// The real program, headless, with replayed input and a fixture game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/uicolors.h"
#include "map_picture.h"
#include "support/child_process.h"
#include "support/player_harness.h"
#include "support/replay_file.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ESC = 1;
constexpr uint8_t SC_ENTER = 28;

// The run's own temporary folder inside the harness's TMPDIR ("" when none).
std::string run_tmpdir(const PlayerRun& run) {
    for (const auto& entry : std::filesystem::directory_iterator(run.tmp())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("qelmarin", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp")
            return entry.path().string() + "/";
    }
    return "";
}

// A folder game "fix" that stores two lumps under names in mixed case.
FixtureGame fix_game() {
    FixtureGame game = qeltest::playable_game();
    game.shortname = "fix";
    const std::vector<qeltest::Lump> lumps = game.lumps();
    for (const qeltest::Lump& l : lumps) {
        if (l.name == "fix.fnt") {
            game.omit("fix.fnt");
            game.put("FIX.FNT", l.data);
        }
        if (l.name == "binsize.bin") {
            game.omit("binsize.bin");
            game.put("BinSize.bin", l.data);
        }
    }
    return game;
}

TEST(EndToEnd, StartUpCopiesTheGameIntoTheWorkingFolder) {
    PlayerRun run;
    const FixtureGame game = fix_game();
    const std::string folder = run.at_start("fix");
    game.write_folder(folder);
    run.start({"fix"});
    ASSERT_TRUE(run.wait_for_log("Name: "));
    const std::string tmpdir = run_tmpdir(run);
    ASSERT_FALSE(tmpdir.empty());
    run.kill();

    for (const qeltest::Lump& l : game.lumps()) {
        std::string lower = l.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string copy = tmpdir + "playing.tmp/" + lower;
        ASSERT_TRUE(qeltest::file_exists(copy)) << copy;
        EXPECT_EQ(qeltest::read_file(copy), qeltest::read_file(folder + "/" + l.name)) << l.name;
    }
    const std::string keepalive = qeltest::read_text(tmpdir + "keepalive.tmp");
    ASSERT_EQ(keepalive.size(), 19u) << keepalive;
    for (size_t i : {4u, 7u}) EXPECT_EQ(keepalive[i], '-') << keepalive;
    EXPECT_EQ(keepalive[10], ' ') << keepalive;
    for (size_t i : {13u, 16u}) EXPECT_EQ(keepalive[i], ':') << keepalive;
    EXPECT_TRUE(run.log_in_order({"Loading " + folder, "curdir: " + run.start_folder(), "tmpdir: " + tmpdir}))
        << run.log_text();
    // The debug build's check after start-up found every hook filled.
    EXPECT_EQ(run.log_text().find("hook not installed"), std::string::npos) << run.log_text();
}

TEST(EndToEnd, AGameFileGivesTheSameWorkingCopy) {
    PlayerRun run;
    FixtureGame game = qeltest::playable_game();
    game.write_rpg(run.at_start("g.rpg"));
    run.start({"g.rpg"});
    ASSERT_TRUE(run.wait_for_log("Name: "));
    const std::string tmpdir = run_tmpdir(run);
    run.kill();
    for (const qeltest::Lump& l : game.lumps())
        EXPECT_EQ(qeltest::read_file(tmpdir + "playing.tmp/" + l.name), l.data) << l.name;
}

TEST(EndToEnd, MissingFontOrGeneralDataEndWithCode1) {
    struct Case {
        const char* omitted;
        const char* message;
    };
    for (const Case& c : {Case{"fixture.fnt", "font missing from "},
                          Case{"fixture.gen", "general game data missing from "}}) {
        PlayerRun run;
        FixtureGame game = qeltest::playable_game();
        game.omit(c.omitted);
        const std::string folder = run.at_start("g.rpgdir");
        game.write_folder(folder);
        // The fatal error screen waits for a key.
        qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(qeltest::taps(SC_ENTER, 5, 5, 40)));
        run.start({"-replayinput", "keys.qelkeys", "g.rpgdir"});
        EXPECT_EQ(run.wait_exit(), 1) << c.omitted;
        EXPECT_NE(run.log_text().find(c.message + folder), std::string::npos) << run.log_text();
    }
}

// Closing the window on a fatal error screen ends the program as a key
// there does, with exit code 1: the close request must not become the
// clean exit 0 on the way.
TEST(EndToEnd, ClosingTheWindowOnAFatalErrorScreenExitsOne) {
    PlayerRun run;
    FixtureGame game;  // no maps: fatal once the game is opened
    game.write_folder(run.at_start("g.rpgdir"));
    run.start({"g.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("FATAL: Game has no maps!"));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 1) << run.log_text();
    EXPECT_TRUE(run.log_in_order({"FATAL: Game has no maps!", "Cleaning up and terminating 1"})) << run.log_text();
}

// Someone at a terminal sees an option the player does not know at once on
// standard error, wherever it stands and while the game plays or a notice
// waits for a key.
TEST(EndToEnd, UnknownOptionsReachStandardErrorAtOnce) {
    const std::string bogus = "Unrecognised commandline argument --bogus-option ignored";
    const std::string frob = "Unrecognised commandline argument -frobnicate ignored";
    {
        PlayerRun run;
        qeltest::playable_game().write_folder(run.at_start("g.rpgdir"));
        run.start({"g.rpgdir", "--bogus-option", "-frobnicate", "3"});
        ASSERT_TRUE(run.wait_for_log("Name: "));
        EXPECT_NE(run.stderr_text().find(bogus), std::string::npos) << run.stderr_text();
        EXPECT_NE(run.stderr_text().find(frob), std::string::npos) << run.stderr_text();
        EXPECT_TRUE(run.log_in_order({"! " + bogus, "! " + frob})) << run.log_text();
        run.close_window();
        EXPECT_EQ(run.wait_exit(), 0);
    }
    {
        // Without a game "3" is no game either: its notice waits for a key.
        PlayerRun run;
        run.start({"-frobnicate", "3"});
        ASSERT_TRUE(run.wait_for_log("! Unrecognised commandline argument 3 ignored"));
        EXPECT_NE(run.stderr_text().find(frob + "\nUnrecognised commandline argument 3 ignored\n"), std::string::npos)
            << run.stderr_text();
        run.close_window();
        EXPECT_EQ(run.wait_exit(), 0);
    }
}

TEST(EndToEnd, ANewerFormatWarnsAndPlaysOn) {
    PlayerRun run;
    FixtureGame game = qeltest::playable_game();
    game.gen[95] = 22;
    game.write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(qeltest::taps(SC_ESC, 5, 10, 30)));
    run.start({"-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("genVersion = 22"));
    ASSERT_TRUE(run.wait_for_log("Name: "));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0);
}

TEST(EndToEnd, EscAtTheTitleEndsTheProgramInOrder) {
    PlayerRun run;
    FixtureGame game = qeltest::playable_game();
    game.write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(qeltest::taps(SC_ESC, 5, 10, 30)));
    run.start({"-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("Name: "));
    const std::string tmpdir = run_tmpdir(run);
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_TRUE(run.log_in_order({"...Quit the game.", "Cleaning up and terminating 0", "Deleting tmpdir " + tmpdir,
                                  "End."}))
        << run.log_text();
    EXPECT_FALSE(std::filesystem::exists(tmpdir));
}

// The README's small test game: written by make_test_game, it starts on its
// field (no title screen) and closes cleanly.
TEST(EndToEnd, TheTestGamePlays) {
    PlayerRun run;
    const std::string game = run.at_start("testgame.rpgdir");
    ASSERT_EQ(qeltest::run_program({QEL_MAKE_TEST_GAME_EXE, game}, run.start_folder()), 0);
    run.start({"-autotest", "-autosnap", "1", "testgame.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("Name: Test Game"));
    ASSERT_TRUE(run.wait_for_path(run.at_start("checkpoint00002.bmp")));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0);
    const qeltest::Bmp8 shot = qeltest::read_bmp8(run.at_start("checkpoint00001.bmp"));
    ASSERT_TRUE(shot.ok) << shot.error;
    // The field's walls along the top and the left edge: their tiles' top
    // row and left column are colour 230 (make_test_game's tileset page).
    for (int x = 0; x < 320; x++) EXPECT_EQ(shot.pixels[x], 230) << "x " << x;
    for (int y = 0; y < 200; y++) EXPECT_EQ(shot.pixels[static_cast<size_t>(y) * 320], 230) << "y " << y;
}

// Closing the window and closing the terminal that started the player
// (SIGHUP) end it the same clean way, its working copy removed.
TEST(EndToEnd, ClosingTheWindowOrTheTerminalExitsZero) {
    for (const bool terminal : {false, true}) {
        PlayerRun run;
        FixtureGame game = qeltest::playable_game();
        game.write_folder(run.at_start("g.rpgdir"));
        run.start({"g.rpgdir"});
        ASSERT_TRUE(run.wait_for_log("Name: "));
        const std::string tmpdir = run_tmpdir(run);
        ASSERT_TRUE(std::filesystem::exists(tmpdir + "playing.tmp"));
        if (terminal) {
            run.hang_up();
        } else {
            run.close_window();
        }
        EXPECT_EQ(run.wait_exit(), 0) << (terminal ? "SIGHUP" : "SIGTERM");
        EXPECT_TRUE(run.log_in_order({"Cleaning up and terminating 0", "Deleting tmpdir " + tmpdir, "End."}))
            << run.log_text();
        EXPECT_FALSE(std::filesystem::exists(tmpdir));
    }
}

// The harness's replay files agree byte for byte with those a short script
// writes from the recording format's layout (cmp judges).
TEST(ReplayFiles, TheHarnessWritesWhatTheFormatsLayoutSays) {
    qeltest::TempDir dir;
    const std::string maker = std::string(QEL_TEST_SOURCE_DIR) + "/game/make_replay.py";
    struct Case {
        std::vector<qeltest::KeyHold> holds;
        double seed;
        std::vector<std::string> args;
        int32_t idle = 0;
    };
    const Case cases[] = {
        {{}, 0, {}},                                                          // the header alone
        {qeltest::taps(SC_ESC, 5, 10, 3), 0, {"5:1:1", "15:1:1", "25:1:1"}},  // taps
        {{{0, SC_ENTER, 10}, {3, 75, 2}}, 1.5e18, {"0:28:10", "3:75:2"}},     // holds overlapping
        // Idle ticks after the last key; the release tick the only one; no keys at all.
        {qeltest::taps(SC_ESC, 5, 10, 2), 0, {"idle=10", "5:1:1", "15:1:1"}, 10},
        {qeltest::taps(SC_ESC, 5, 10, 1), 0, {"idle=1", "5:1:1"}, 1},
        {{}, 0, {"idle=4"}, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string ours = dir.file("ours" + std::to_string(n) + ".qelkeys");
        const std::string theirs = dir.file("theirs" + std::to_string(n++) + ".qelkeys");
        qeltest::write_file(ours, qeltest::replay_bytes(c.holds, c.seed, c.idle));
        char seed[64];
        std::snprintf(seed, sizeof seed, "%.17g", c.seed);
        std::vector<std::string> args = {"/usr/bin/python3", maker, theirs, seed};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(qeltest::run_program(args, dir.path().string()), 0) << "python3 is needed";
        EXPECT_EQ(qeltest::run_tool({"cmp", ours, theirs}), 0) << ours;
    }
}

// With preference bits 11 and 12 (no title screen, no load menu) a new game
// starts at once, before any key; "-autosnap 1" shoots every tick: the first
// before the queued fade-in (every colour the fade's), then the game's own
// palette over the start map.
TEST(EndToEnd, AutosnapShootsTheFadedAndThenTheShownFrame) {
    PlayerRun run;
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();  // UI colour 0 is index 100
    const qeltest::FixtureMap start = qeltest::put_plain_start_map(game);
    game.gen[101] |= (1 << 11) | (1 << 12);
    game.write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(qeltest::taps(SC_ENTER, 5, 10, 1)));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_path(run.at_start("checkpoint00002.bmp")));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0);
    EXPECT_TRUE(run.log_in_order({"Autosnap mode enabled every 1 ticks", "Cleaning up and terminating 0", "End."}))
        << run.log_text();

    const qeltest::Bmp8 faded = qeltest::read_bmp8(run.at_start("checkpoint00000.bmp"));
    ASSERT_TRUE(faded.ok) << faded.error;
    EXPECT_EQ(faded.width, 320);
    EXPECT_EQ(faded.height, 200);
    ASSERT_EQ(faded.palette.size(), 256u);
    EXPECT_EQ(std::set<uint32_t>(faded.palette.begin(), faded.palette.end()).size(), 1u);
    // The fade's colour: master colour UILOOK(43) of the game's palette 0.
    {
        const UiColors saved_ui = UILOOK;
        const BoxStyles saved_box = BOXLOOK;
        std::vector<RGBcolor> saved_master(MASTER, MASTER + 256);
        qeltest::OpenFixtureGame open(game);
        LOADPALETTE(MASTER, 0);  // slots beyond the stored ones are guessed from it
        LOADUICOLORS(UILOOK, BOXLOOK, 0);
        EXPECT_EQ(faded.palette[0], qeltest::fixture_master()[UILOOK[43]]) << run.log_text();
        UILOOK = saved_ui;
        BOXLOOK = saved_box;
        std::copy(saved_master.begin(), saved_master.end(), MASTER);
    }

    const qeltest::Bmp8 shown = qeltest::read_bmp8(run.at_start("checkpoint00001.bmp"));
    ASSERT_TRUE(shown.ok) << shown.error;
    const qeltest::MasterColours master = qeltest::fixture_master();
    EXPECT_EQ(shown.palette, std::vector<uint32_t>(master.begin(), master.end()));
    // The start map, exactly the screen's size, with the leader on tile (0, 0),
    // as the drawing script draws it from the values given above: tiles of
    // colour 0, walkabout 0 in palette 0 (colour i is i), UI colour 0 at 100.
    maptest::PictureScene scene;
    scene.background = 100;
    scene.tiles.assign(160, maptest::TileLook{});
    scene.wide = 16;
    scene.high = 10;
    scene.layers = start.layers;
    scene.pass.assign(160, 0);
    scene.frames = qeltest::fixture_walkabout(0).frames;
    for (int i = 0; i < 16; i++) scene.palette.push_back(i);
    const maptest::DrawnPicture want = maptest::draw_map_picture(scene);
    EXPECT_EQ(want.summary, "{\"camera\": [0, 0], \"sprite\": [0, 0]}");
    EXPECT_EQ(maptest::pixel_differences(shown.pixels, want.pixels), "");
}

// Started without a game, the browser chooses one; its title's cancel ends
// that game only: the run's folder is made anew and the browser comes back,
// whose cancel ends the program. The game's settings live in a folder of its
// own, named after it.
TEST(EndToEnd, AGameFromTheBrowserReturnsToTheBrowser) {
    PlayerRun run;
    qeltest::playable_game().write_folder(run.at_start("g.rpgdir"));
    std::vector<qeltest::KeyHold> keys = {{5, SC_ENTER, 1}};
    for (const qeltest::KeyHold& k : qeltest::taps(SC_ESC, 40, 10, 30)) keys.push_back(k);
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(keys));
    run.start({"-replayinput", "keys.qelkeys"});
    ASSERT_TRUE(run.wait_for_log("Name: "));
    const std::string tmpdir = run_tmpdir(run);
    EXPECT_TRUE(std::filesystem::is_directory(run.config() + "/QELMARIN/g"));
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_TRUE(run.log_in_order({"...Quit the game.", "Recreating " + tmpdir, "Cleaning up and terminating 0",
                                  "Deleting tmpdir " + tmpdir, "End."}))
        << run.log_text();
}

// ---- Temporary folders of other runs --------------------------------------------------------

// The run folders of ours in a TMPDIR.
std::set<std::string> run_folders(const std::string& tmp) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(tmp)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("qelmarin", 0) == 0) out.insert(entry.path().string());
    }
    return out;
}

// A run folder's keep-alive date put days back.
void back_date(const std::string& folder, int days) {
    const std::time_t then = std::time(nullptr) - days * 86400;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&then));
    qeltest::write_file(folder + "/keepalive.tmp", std::string(stamp));
}

// Whole days from the local midnight before `then` to now, halves to even.
int days_since_start_of(std::time_t then) {
    std::tm day = *std::localtime(&then);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    return static_cast<int>(std::nearbyint(std::difftime(std::time(nullptr), std::mktime(&day)) / 86400.0));
}

// Plays a game in tmp and leaves it with Esc at the title; the run's log.
std::string play_and_leave(const std::string& tmp) {
    PlayerRun run;
    run.share_tmp(tmp);
    qeltest::playable_game().write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(qeltest::taps(SC_ESC, 5, 10, 30)));
    run.start({"-replayinput", "keys.qelkeys", "g.rpgdir"});
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    return run.log_text();
}

TEST(EndToEnd, AKilledRunsFolderGoesOnlyOnceItHasBeenDeadLongEnough) {
    PlayerRun killed;
    qeltest::playable_game().write_folder(killed.at_start("g.rpgdir"));
    killed.start({"g.rpgdir"});
    ASSERT_TRUE(killed.wait_for_log("Name: "));
    const std::set<std::string> folders = run_folders(killed.tmp());
    ASSERT_EQ(folders.size(), 1u);
    const std::string dead = *folders.begin();
    killed.kill();
    killed.wait_exit();

    // Dead today: kept by the next game's end.
    std::string log = play_and_leave(killed.tmp());
    EXPECT_TRUE(std::filesystem::exists(dead)) << log;
    // Ten days dead: deleted.
    back_date(dead, 10);
    log = play_and_leave(killed.tmp());
    EXPECT_FALSE(std::filesystem::exists(dead));
    // The age counts from the start of the keep-alive date, rounded: ten
    // days before noon, eleven after.
    const std::string days = std::to_string(days_since_start_of(std::time(nullptr) - 10 * 86400));
    EXPECT_NE(log.find("CLEAN " + dead + " because it has been dead for about " + days + " days"),
              std::string::npos)
        << log;
}

TEST(EndToEnd, AStoppedRunKeepsItsFolderHowEverOldItsDateAndExitsCleanlyLater) {
    PlayerRun stopped;
    qeltest::playable_game().write_folder(stopped.at_start("g.rpgdir"));
    stopped.start({"g.rpgdir"});
    ASSERT_TRUE(stopped.wait_for_log("Name: "));
    const std::set<std::string> folders = run_folders(stopped.tmp());
    ASSERT_EQ(folders.size(), 1u);
    const std::string held = *folders.begin();
    stopped.stop();
    back_date(held, 10);

    const std::string log = play_and_leave(stopped.tmp());
    EXPECT_TRUE(std::filesystem::exists(held)) << log;
    EXPECT_NE(log.find("because a running program holds it"), std::string::npos) << log;

    stopped.resume();
    stopped.close_window();
    EXPECT_EQ(stopped.wait_exit(), 0) << stopped.log_text();
    EXPECT_FALSE(std::filesystem::exists(held));
}

}  // namespace
