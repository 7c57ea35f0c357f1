// Shared by the shop tests: a fixture game opened over the map-screen
// fixture, with its play state reset so that the stock arrays are sized from
// the game's gen 97; heroes, inventory, tags and money are cleared around
// every test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/gameseams.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "backends/audiofile.h"
#include "game/moresubs_reset.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "mapscreen_testing.h"
#include "support/fixture_game.h"
#include "support/modal_sandbox.h"
#include "support/scoped_hooks.h"

namespace shoptest {

using qeltest::FixtureGame;
using Def = qeltest::FixtureGame::Def;

class ShopTest : public maptest::MapScreenTest {
  public:
    // A game with shops 0..2 and the sizes a shop's records read at.
    static FixtureGame shop_game() {
        FixtureGame g;
        g.gen[genLastShop] = 2;
        g.gen[genLastItem] = 9;
        g.gen[genItemStackSize] = 99;
        return g;
    }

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

    // Opens g and resets the play state the way a new game does.
    void open(const FixtureGame& g) {
        open_.reset();
        open_ = std::make_unique<qeltest::OpenFixtureGame>(g);
        CLEANUP_GAME_SLICES();
        SETUPGAMESLICES();
        RESETGAME();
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

namespace shoptest {

// A shop screen run in process: the modal sandbox (test backend, fake clock,
// input schedule) under the shop fixture, the sound effects recorded where
// PLAYSFX plays them, VPAGE the visible page.
class ShopScreenTest : public ShopTest {
  protected:
    void SetUp() override {
        ShopTest::SetUp();
        saved_vpage_ = VPAGE;
        VPAGE = GETVISPAGE();
        sounds().clear();
        // As the gen words name them: the effect + 1.
        audiofile_hooks.sfx_played = [](int32_t num, int32_t, float) { sounds().push_back(num + 1); };
    }
    void TearDown() override {
        VPAGE = saved_vpage_;
        ShopTest::TearDown();
    }
    static std::vector<int32_t>& sounds() {
        static std::vector<int32_t> s;
        return s;
    }
    // Frames presented so far whose pixels hold colour c.
    int frames_with(int c) {
        int n = 0;
        for (const qeltest::PresentedFrame& f : m.backend().presents)
            n += std::find(f.pixels8.begin(), f.pixels8.end(), c) != f.pixels8.end();
        return n;
    }

    // The pixels of presented frame `frame` that differ from page p (320 x 200).
    int differences(int frame, int p) {
        const std::vector<uint8_t>& got = m.backend().presents.at(frame).pixels8;
        const Frame* want = VPAGES[p];
        int n = 0;
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) n += got[y * 320 + x] != want->image[y * want->pitch + x];
        return n;
    }
    // A click: the button down at p on one tick, up on the next.
    void click(XYPAIR p, int button = MOUSELEFT) {
        qeltest::TickInput down;
        down.mouse = p;
        down.buttons = button;
        m.input.schedule.push_back(down);
        qeltest::TickInput up;
        up.mouse = p;
        m.input.schedule.push_back(up);
    }
    // The debug log's important lines since the last call.
    std::vector<std::string> take_log() {
        std::vector<std::string> out;
        const std::vector<std::string> lines = qeltest::log_lines(m.log.log());
        for (size_t i = log_seen_; i < lines.size(); i++) {
            const size_t at = lines[i].find("! ");
            if (at != std::string::npos) out.push_back(lines[i].substr(at + 2));
        }
        log_seen_ = lines.size();
        return out;
    }

    qeltest::ModalSandbox m;
    size_t log_seen_ = 0;
    qeltest::ScopedHooks<AudiofileHooks> audio_{audiofile_hooks};
    int32_t saved_vpage_ = 0;
};

}  // namespace shoptest
