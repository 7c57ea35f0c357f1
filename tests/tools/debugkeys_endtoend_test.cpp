// The debug keys in the real program, with replayed input: F11 lets the
// leader walk through a wall column (and says so on the message line, read
// against the font lump's glyphs by tests/game/font_text.py), only while the
// debug keys are on; the debug menu's slice dump reaches the log; a
// quick-save is written and loaded again; under a real X server the zoom
// rows resize the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/genwords.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "support/xvfb.h"

namespace {

using qeltest::FixtureGame;
using qeltest::KeyHold;
using qeltest::PlayerRun;

constexpr uint8_t SC_RIGHT = 77, SC_DOWN = 80, SC_ENTER = 28, SC_F2 = 60, SC_F3 = 61, SC_F8 = 66, SC_F11 = 87;
constexpr int WALL_X = 4;

// Preference bits 11 and 12 (no title, no load menu), bit 8 as asked; the
// start map 16 x 10 with every edge of the tiles of column 4 walled, the
// leader starting on tile (2, 3).
FixtureGame walled_game(bool debug_keys_off) {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    qeltest::FixtureMap start = qeltest::put_plain_start_map(game);
    start.pass.assign(16 * 10, 0);
    for (int y = 0; y < 10; y++) start.pass[y * 16 + WALL_X] = 15;
    qeltest::put_maps(game, {start});
    game.gen[101] |= (1 << 11) | (1 << 12);
    if (debug_keys_off) game.gen[101] |= 1 << 8;
    game.gen[genStartX] = 2;
    game.gen[genStartY] = 3;
    return game;
}

std::string checkpoint(const PlayerRun& run, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "checkpoint%05d.bmp", n);
    return run.at_start(name);
}

// Plays the game with these keys until checkpoint `last`, then closes the window.
void play(PlayerRun& run, const FixtureGame& game, const std::vector<KeyHold>& keys, int last,
          const std::vector<std::string>& options = {}) {
    game.write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(keys));
    std::vector<std::string> args = {"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("g.rpgdir");
    run.start(args);
    ASSERT_TRUE(run.wait_for_path(checkpoint(run, last), 300)) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
}

// The tile column of the leftmost pixel of the leader's sprite (colours 1
// to 15 of walkabout palette 0 on tiles of colour 0) on the rows of tile
// row 3, or -1.
int leader_column(const qeltest::Bmp8& shot) {
    for (int x = 0; x < shot.width; x++)
        for (int y = 60; y < 80; y++) {
            const int c = shot.pixels[static_cast<size_t>(y) * shot.width + x];
            if (c >= 1 && c <= 15) return x / 20;
        }
    return -1;
}

// Whether the outlined text shows anywhere on the shot in one colour: the
// ink of font_text.py at (0, 0), tried at every offset.
bool shows_text(const qeltest::Bmp8& shot, const std::string& font, const std::string& text) {
    qeltest::TempDir dir;
    const std::string file = dir.file("ink.txt");
    const std::vector<std::string> args = {"/usr/bin/python3", std::string(QEL_TEST_SOURCE_DIR) + "/game/font_text.py",
                                           font, file, "0", "0", text};
    EXPECT_EQ(qeltest::run_program(args, dir.path().string()), 0) << "python3 is needed";
    std::vector<std::pair<int, int>> ink;
    std::istringstream in(qeltest::read_text(file));
    for (int x = 0, y = 0; in >> x >> y;) ink.push_back({x, y});
    if (!shot.ok || ink.empty()) return false;
    for (int oy = 0; oy < shot.height - 10; oy++)
        for (int ox = 0; ox < shot.width - 8 * static_cast<int>(text.size()); ox++) {
            const auto at = [&](int x, int y) { return shot.pixels[static_cast<size_t>(oy + y) * shot.width + ox + x]; };
            const int c = at(ink[0].first, ink[0].second);
            bool all = c != 0;
            for (size_t i = 1; all && i < ink.size(); i++) all = at(ink[i].first, ink[i].second) == c;
            if (all) return true;
        }
    return false;
}

// F11 at tick 20, 40 idle ticks, then Right held for 60.
std::vector<KeyHold> through_the_wall(bool f11) {
    std::vector<KeyHold> keys;
    if (f11) keys.push_back({20, SC_F11, 1});
    keys.push_back({60, SC_RIGHT, 60});
    return keys;
}

TEST(DebugKeysEndToEnd, F11WalksThroughWallsOnlyWhileTheDebugKeysAreOn) {
    struct Case {
        const char* what;
        bool bit8, f11, option;
        bool through;
    };
    const Case cases[] = {
        {"F11 with the debug keys on", false, true, false, true},
        {"no F11", false, false, false, false},
        {"F11 with the game's debug keys off", true, true, false, false},
        {"F11 with them off and -debugkeys", true, true, true, true},
    };
    for (const Case& c : cases) {
        PlayerRun run;
        const FixtureGame game = walled_game(c.bit8);
        play(run, game, through_the_wall(c.f11), 130, c.option ? std::vector<std::string>{"-debugkeys"}
                                                              : std::vector<std::string>{});
        const qeltest::Bmp8 before = qeltest::read_bmp8(checkpoint(run, 55));
        const qeltest::Bmp8 after = qeltest::read_bmp8(checkpoint(run, 130));
        ASSERT_TRUE(before.ok && after.ok) << c.what;
        EXPECT_EQ(leader_column(before), 2) << c.what;
        if (c.through)
            EXPECT_GT(leader_column(after), WALL_X) << c.what;
        else
            EXPECT_EQ(leader_column(after), WALL_X - 1) << c.what;
        const std::string font = run.at_start("g.rpgdir/" + game.lump_name("fnt"));
        EXPECT_EQ(shows_text(qeltest::read_bmp8(checkpoint(run, 30)), font, "Walk through walls: YES"),
                  c.f11 && c.through)
            << c.what;
    }
}

TEST(DebugKeysEndToEnd, TheDebugMenuDumpsTheSliceTreeToTheLog) {
    PlayerRun run;
    std::vector<KeyHold> keys = {{20, SC_F8, 1}};
    for (const KeyHold& k : qeltest::taps(SC_DOWN, 24, 2, 30)) keys.push_back(k);
    keys.push_back({90, SC_ENTER, 1});
    keys.push_back({100, SC_ENTER, 1});  // closes the notification
    play(run, walled_game(false), keys, 115);
    EXPECT_TRUE(run.log_in_order({"----------------Slice Tree Dump---------------", "lookup:root", "lookup:maproot"}))
        << run.log_text();
}

TEST(DebugKeysEndToEnd, AQuickSaveIsWrittenAndLoadedAgain) {
    PlayerRun run;
    // Saved on tile 2, walked on to the wall at tile 3, loaded: on tile 2 again.
    play(run, walled_game(false), {{20, SC_F2, 1}, {25, SC_RIGHT, 20}, {50, SC_F3, 1}, {60, SC_ENTER, 1}}, 90);
    EXPECT_TRUE(qeltest::file_exists(run.at_start("g.saves/quick0.rsav"))) << run.log_text();
    EXPECT_FALSE(qeltest::file_exists(run.at_start("g.saves/0.rsav")));
    EXPECT_EQ(leader_column(qeltest::read_bmp8(checkpoint(run, 48))), WALL_X - 1);
    EXPECT_EQ(leader_column(qeltest::read_bmp8(checkpoint(run, 90))), 2) << run.log_text();
}

// Under a real X server the zoom rows resize the window: "Set zoom to 2x"
// (row index 27 of the menu) gives 640 x 400 as the server reports it
// (xwininfo, from x11-utils).
TEST(DebugKeysEndToEnd, SetZoomTo2xGivesAWindowOf640By400) {
    qeltest::Xvfb server;
    ASSERT_TRUE(server.ok()) << server.why();
    PlayerRun run;
    run.use_display(server.display());
    std::vector<KeyHold> keys = {{20, SC_F8, 1}};
    for (const KeyHold& k : qeltest::taps(SC_DOWN, 24, 2, 27)) keys.push_back(k);
    keys.push_back({84, SC_ENTER, 1});
    const FixtureGame game = walled_game(false);
    game.write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(keys, 0, 400));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_path(checkpoint(run, 100), 300)) << run.log_text();
    const unsigned long window = server.mapped_window();
    ASSERT_NE(window, 0u);
    const std::string info = qeltest::program_output(
        {"xwininfo", "-display", server.display(), "-id", std::to_string(window)});
    EXPECT_NE(info.find("Width: 640\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 400\n"), std::string::npos) << info;
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
}

}  // namespace
