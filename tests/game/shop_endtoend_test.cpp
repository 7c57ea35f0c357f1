// A shop played end to end in the real program: a new game's first text box
// opens shop 0, where the party buys a potion, stays at the inn, asks again
// and leaves. The texts are checked on the checkpoints against the font
// lump's glyphs as a short Python script reads them (font_text.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "gamedata/genwords.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "walking_testing.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ENTER = 28, SC_SPACE = 57, SC_ESC = 1, SC_DOWN = 80;
// The UI colours of the game's "uicolors.bin": 1 menu item, 3 and 4 selected, 13 text.
constexpr int16_t MENU_ITEM = 41, SELECTED = 43, SELECTED_FLASH = 44, TEXT = 77;

FixtureGame shop_game() {
    FixtureGame g = qeltest::playable_game();
    g.gen[genLastTextBox] = 2;
    g.gen[genStartTextbox] = 1;
    g.gen[genLastItem] = 3;
    g.gen[genLastShop] = 0;
    g.gen[96] = 100;  // money
    // A key at the title starts a new game (preference bits 11 and 12).
    g.gen[101] = static_cast<int16_t>(g.gen[101] | (1 << 11) | (1 << 12));
    walktest::say_box(g, 1, {"Welcome"}).s16_at(walktest::sayShopTag, walktest::ALWAYS).s16_at(walktest::sayShop, 1);
    g.record(FixtureGame::Def::itm, 0).chars(0, "Potion");
    g.record(FixtureGame::Def::dt0, 0).chars(0, "Ann").word(22, 3);  // her default weapon is not the potion
    g.record(FixtureGame::Def::sho, 0).chars(0, "Shop").word(16, 0).word(17, (1 << 0) | (1 << 3)).word(18, 25);
    g.record(FixtureGame::Def::stf, 0).word(17, 0).word(18, 0).word(19, 2).word(24, 30);
    qeltest::UiColorsRecord look;
    for (int i = 0; i < 18; i++) look.ui[i] = static_cast<int16_t>(30 + i);
    look.ui[1] = MENU_ITEM;
    look.ui[3] = SELECTED;
    look.ui[4] = SELECTED_FLASH;
    look.ui[13] = TEXT;
    for (int s = 0; s < 15; s++) {
        look.bgcol[s] = static_cast<int16_t>(100 + s);
        look.edgecol[s] = static_cast<int16_t>(120 + s);
    }
    g.put("uicolors.bin", qeltest::uicolors_bin({look}));
    return g;
}

struct Ink {
    std::vector<std::pair<int, int>> pixels;
};

// The ink of each (x, y, text), drawn by the script from the game's font lump.
std::vector<Ink> ink_of(const std::string& font, const std::vector<std::tuple<int, int, std::string>>& texts) {
    qeltest::TempDir dir;
    std::vector<Ink> out;
    for (const auto& [x, y, text] : texts) {
        const std::string file = dir.file("ink.txt");
        const std::vector<std::string> args = {"/usr/bin/python3", std::string(QEL_TEST_SOURCE_DIR) + "/game/font_text.py",
                                               font, file, std::to_string(x), std::to_string(y), text};
        EXPECT_EQ(qeltest::run_program(args, dir.path().string()), 0) << "python3 is needed";
        Ink ink;
        std::istringstream in(qeltest::read_text(file));
        int px = 0, py = 0;
        while (in >> px >> py) ink.pixels.push_back({px, py});
        out.push_back(ink);
    }
    return out;
}

// Whether every ink pixel of ink has one of the colours in the shot.
bool inked(const qeltest::Bmp8& shot, const Ink& ink, std::vector<int> colours) {
    if (!shot.ok || ink.pixels.empty()) return false;
    for (const auto& [x, y] : ink.pixels) {
        const int c = shot.pixels[static_cast<size_t>(y) * shot.width + x];
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) return false;
    }
    return true;
}

TEST(ShopEndToEnd, BuyStayAskAgainAndLeave) {
    PlayerRun run;
    const FixtureGame game = shop_game();
    game.write_folder(run.at_start("g.rpgdir"));
    // The title, the box (its first key shows the whole text, the second
    // closes it), Buy, buy, leave, Inn, Pay, Inn, Cancel, Exit.
    std::vector<qeltest::KeyHold> keys;
    // The title reads keys only once it has faded in.
    int at = 30;
    for (uint8_t k : {SC_ENTER, SC_SPACE, SC_SPACE, SC_ENTER, SC_ENTER, SC_ESC, SC_DOWN, SC_ENTER, SC_ENTER, SC_ENTER, SC_ESC,
                      SC_DOWN, SC_ENTER}) {
        for (const qeltest::KeyHold& h : qeltest::taps(k, at, 1, 1)) keys.push_back(h);
        // The title fades out and the new game in before the box takes keys.
        at += keys.size() == 1 ? 80 : 25;
    }
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(keys));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    const int last = at + 40;
    char name[32];
    std::snprintf(name, sizeof name, "checkpoint%05d.bmp", last);
    ASSERT_TRUE(run.wait_for_path(run.at_start(name))) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();

    const std::string font = run.at_start("g.rpgdir/" + game.lump_name("fnt"));
    const std::vector<Ink> ink = ink_of(font, {{88, 70, "THE INN COSTS 25 $"},
                                               {108, 80, "You have 70 $"},
                                               {108, 80, "You have 45 $"},
                                               {148, 109, "Buy"},
                                               {148, 119, "Inn"},
                                               {144, 129, "Exit"}});
    bool first_prompt = false, second_prompt = false, menu = false;
    for (int i = 0; i < last; i++) {
        std::snprintf(name, sizeof name, "checkpoint%05d.bmp", i);
        const qeltest::Bmp8 shot = qeltest::read_bmp8(run.at_start(name));
        if (!shot.ok) continue;
        first_prompt = first_prompt || (inked(shot, ink[0], {TEXT}) && inked(shot, ink[1], {TEXT}));
        second_prompt = second_prompt || (inked(shot, ink[0], {TEXT}) && inked(shot, ink[2], {TEXT}));
        const std::vector<int> cursor = {SELECTED, SELECTED_FLASH};
        menu = menu || (inked(shot, ink[3], cursor) && inked(shot, ink[4], {MENU_ITEM}) &&
                        inked(shot, ink[5], {MENU_ITEM}));
    }
    EXPECT_TRUE(first_prompt) << "the first inn prompt: 100 - 30";
    EXPECT_TRUE(second_prompt) << "the second: after paying 25";
    EXPECT_TRUE(menu) << "the shop menu with the cursor on Buy";
}

}  // namespace
