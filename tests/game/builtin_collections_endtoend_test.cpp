// The item screen's built-in tree in the real program: the main menu's Items
// entry in a game without collection files shows the box and the
// description bar of the built-in layout; a game's own item screen
// collection replaces it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gamedata/genwords.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "support/slice_nodes.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ESC = 1, SC_ENTER = 28;

// Box style s: background 200 + s, edge 220 + s, a plain edge line (plain_uicolors).
constexpr int BOX_BG = 200, BOX_EDGE = 220;

// Preference bits 11 and 12: no title screen and no load menu; the default
// main menu, whose first entry is Items; an empty inventory, so that no
// plank shows a name.
FixtureGame items_game() {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    game.put("uicolors.bin", qeltest::uicolors_bin({qeltest::plain_uicolors()}));
    qeltest::put_plain_start_map(game);
    game.gen[101] |= (1 << 11) | (1 << 12);
    return game;
}

// Esc opens the main menu on tick 10, Enter chooses Items on tick 20, ten
// idle ticks, then Esc leaves the item screen and Esc the main menu.
std::vector<qeltest::KeyHold> replayed_keys() {
    return {{10, SC_ESC, 1}, {20, SC_ENTER, 1}, {31, SC_ESC, 1}, {41, SC_ESC, 1}};
}
constexpr int kInsideItems = 26, kLast = 50;

std::string checkpoint(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "checkpoint%05d.bmp", n);
    return name;
}

// Plays the game and gives the checkpoint taken inside the item screen.
qeltest::Bmp8 item_screen_frame(const FixtureGame& game) {
    PlayerRun run;
    game.write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(replayed_keys()));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    EXPECT_TRUE(run.wait_for_path(run.at_start(checkpoint(kLast)))) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    qeltest::Bmp8 bmp = qeltest::read_bmp8(run.at_start(checkpoint(kInsideItems)));
    EXPECT_TRUE(bmp.ok) << bmp.error;
    return bmp;
}

int pixel(const qeltest::Bmp8& bmp, int x, int y) {
    return bmp.ok ? bmp.pixels[static_cast<size_t>(y) * bmp.width + x] : -1;
}

TEST(BuiltInCollectionsEndToEnd, TheItemScreensBuiltInBoxAndBarAndTheGamesOwnTree) {
    const qeltest::Bmp8 built = item_screen_frame(items_game());
    // The box in box style 0: 8 pixels in from either side, 5 from the top
    // and 16 from the bottom, its edge line on its first column.
    EXPECT_EQ(pixel(built, 160, 150), BOX_BG);
    EXPECT_EQ(pixel(built, 8, 100), BOX_EDGE);
    // The bar in box style 1: the bottom 16 rows, 2 pixels in from either side.
    EXPECT_EQ(pixel(built, 160, 190), BOX_BG + 1);
    // Above the box the map shows through.
    EXPECT_NE(pixel(built, 160, 2), BOX_BG);

    // The game's own tree: one rectangle filling the screen in colour 77.
    FixtureGame own = items_game();
    qeltest::ReloadNode screen = qeltest::rect_node(0, 0, 0, 320, 200, 77);
    screen.add(qeltest::ReloadNode("fill").integer(-1));
    own.put("slicetree_1_0.reld", qeltest::reload_bytes(screen));
    const qeltest::Bmp8 replaced = item_screen_frame(own);
    EXPECT_EQ(pixel(replaced, 160, 100), 77);
}

}  // namespace
