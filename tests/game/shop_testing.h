// Shared by the shop tests: a fixture game opened over the map-screen
// fixture, with its play state reset so that the stock arrays are sized from
// the game's gen 97; heroes, inventory, tags and money are cleared around
// every test.
#pragma once

#include <cstdint>
#include <vector>

#include "game/menustuf.h"
#include "game/moresubs_reset.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "mapscreen_testing.h"
#include "support/fixture_game.h"

namespace shoptest {

using qeltest::FixtureGame;
using Def = qeltest::FixtureGame::Def;

class ShopTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        clear_play_state();
    }
    void TearDown() override {
        clear_play_state();
        open_.reset();
        MapScreenTest::TearDown();
    }

    // A game with shops 0..2 and the sizes a shop's records read at.
    static FixtureGame shop_game() {
        FixtureGame g;
        g.gen[genLastShop] = 2;
        g.gen[genLastItem] = 9;
        g.gen[genItemStackSize] = 99;
        return g;
    }
    // Opens g and resets the play state the way a new game does.
    void open(const FixtureGame& g) {
        open_.reset();
        open_ = std::make_unique<qeltest::OpenFixtureGame>(g);
        mapmode::CLEANUP_GAME_SLICES();
        mapmode::SETUPGAMESLICES();
        mapmode::RESETGAME();
        clear_play_state();
    }

    static void clear_play_state() {
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
        TAG.fill(0);
        ONETIME.fill(0);
        GOLD = 0;
    }

    std::unique_ptr<qeltest::OpenFixtureGame> open_;
};

}  // namespace shoptest
