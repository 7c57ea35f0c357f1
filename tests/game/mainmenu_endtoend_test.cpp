// The main menu in the real program: Esc on the map opens menu 0 over it and
// keeps the party still; Esc again closes it and the party walks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ESC = 1;
constexpr uint8_t SC_RIGHT = 77;

// Bits 11 and 12: no title screen and no load menu. The leader starts on
// tile (2, 4) of a map exactly the screen's size, so the camera stays at 0
// and its centre is (50, 90). Menu 0 holds three captions in the default
// look (no gameplay behind it).
FixtureGame main_menu_game() {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    // Box style 0 with a plain edge line (no border sprite): background 200, edge 220.
    game.put("uicolors.bin", qeltest::uicolors_bin({qeltest::plain_uicolors()}));
    qeltest::put_plain_start_map(game);
    game.gen[101] |= (1 << 11) | (1 << 12);
    game.gen[102] = 2;
    game.gen[103] = 4;
    game.gen[genLastMenu] = 0;
    game.gen[genLastMenuItem] = 2;
    game.record(FixtureGame::Def::menus, 0).packed(0, "Main");
    const char* captions[] = {"Apple", "Banana", "Cherry"};
    for (int i = 0; i < 3; i++)
        game.record(FixtureGame::Def::menuitem, i).word(0, 1).packed(1, captions[i]).word(21, i);
    return game;
}

// The ticks: 10 idle, Esc, 10 idle, Right held 10, 10 idle, Esc, 10 idle,
// Right held 10, 10 idle.
std::vector<qeltest::KeyHold> replayed_keys() {
    return {{10, SC_ESC, 1}, {21, SC_RIGHT, 10}, {41, SC_ESC, 1}, {52, SC_RIGHT, 10}};
}

uint8_t pixel(const qeltest::Bmp8& bmp, int x, int y) {
    return bmp.pixels[static_cast<size_t>(y) * bmp.width + x];
}

TEST(MainMenuEndToEnd, EscOpensTheMenuOverTheStillPartyAndClosesIt) {
    PlayerRun run;
    FixtureGame game = main_menu_game();
    game.write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(replayed_keys()));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_path(run.at_start("checkpoint00085.bmp"))) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();

    // The game's own colours: box style 0's background.
    int32_t box_bg = 0;
    {
        const UiColors saved_ui = UILOOK;
        const BoxStyles saved_box = BOXLOOK;
        qeltest::OpenFixtureGame open(game);
        LOADUICOLORS(UILOOK, BOXLOOK, 0);
        box_bg = BOXLOOK[0].BGCOL;
        UILOOK = saved_ui;
        BOXLOOK = saved_box;
    }
    // Walkabout 0 in palette 0 (colour i is i): frame f is coloured 1 + f,
    // frames two a direction from up. The map is tile 0 everywhere, so a
    // pixel's tile colour is that of the pixel a tile further on before the
    // menu opened.
    const uint8_t facing_down = 1 + 4, facing_right[] = {1 + 2, 1 + 3};
    const qeltest::Bmp8 before = qeltest::read_bmp8(run.at_start("checkpoint00005.bmp"));
    ASSERT_TRUE(before.ok) << before.error;
    EXPECT_EQ(pixel(before, 50, 90), facing_down);

    // The menu is open (since tick 10) and Right was held under it.
    const qeltest::Bmp8 open = qeltest::read_bmp8(run.at_start("checkpoint00036.bmp"));
    ASSERT_TRUE(open.ok) << open.error;
    EXPECT_EQ(pixel(open, 131, 118), box_bg);
    EXPECT_EQ(box_bg, 200);
    EXPECT_EQ(pixel(open, 50, 90), facing_down);

    // Closed at tick 41, then two tiles to the right.
    const qeltest::Bmp8 after = qeltest::read_bmp8(run.at_start("checkpoint00085.bmp"));
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(pixel(after, 131, 118), pixel(before, 131, 118));
    EXPECT_NE(pixel(after, 131, 118), box_bg);
    EXPECT_EQ(pixel(after, 50, 90), pixel(before, 150, 150));
    const uint8_t leader = pixel(after, 90, 90);
    EXPECT_TRUE(leader == facing_right[0] || leader == facing_right[1]) << int(leader);
}

}  // namespace
