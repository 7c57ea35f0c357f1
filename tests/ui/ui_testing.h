// Shared by the menu tests: the graphics core over the test backend with
// 320 x 200 pages, the default font and look, scripted input with its
// per-tick schedule over the fake clock, the menus behind game data's seams,
// and what the code under test reported, by channel. Every global a test
// may change is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backends/audiofile.h"
#include "foundation/errors.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general.h"
#include "gamedata/masterpal.h"
#include "gamedata/opengame.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "support/channel_reports.h"
#include "support/input_script.h"
#include "support/log_sandbox.h"
#include "support/scoped_hooks.h"
#include "support/test_backend.h"
#include "ui/menus.h"
#include "ui/widgets.h"

namespace uitest {

using Reported = qeltest::ChannelReport;

class MenuTest : public ::testing::Test, protected qeltest::ChannelReports {
  protected:
    void SetUp() override {
        std::memcpy(saved_master_, MASTER, sizeof saved_master_);
        LOAD_DEFAULT_MASTER_PALETTE(MASTER);
        DEFAULTUICOLORS(UILOOK, BOXLOOK);
        install_menu_hooks();
        RESET_MENU_EDIT_STATE();
        FORCE_USE_MOUSE = 0;
        open_game(base_game());
        // A game of its own for every test, as far as the name caches know.
        GAME_UNIQUE_ID = "menutest " + std::to_string(++games_);
        FRAME_CLEAR(VPAGES[0], kBackdrop);
        // The click that focuses a window is not the game's: one quiet tick
        // first, so that every tick a test plays counts.
        input.play({});
        take_reports();
    }
    void TearDown() override {
        FORCE_USE_MOUSE = saved_force_;
        UILOOK = saved_ui_colours_;
        BOXLOOK = saved_boxes_;
        std::memcpy(MASTER, saved_master_, sizeof saved_master_);
        GEN = saved_gen_;
        GAME_UNIQUE_ID = saved_id_;
        SET_MUSIC_VOLUME(saved_music_);
        SET_GLOBAL_SFX_VOLUME(saved_sfx_);
        RESET_MENU_EDIT_STATE();
    }


    // A game with mouse menus off and nothing else of the menus' own.
    static qeltest::FixtureGame base_game() {
        qeltest::FixtureGame g;
        g.general_reld = qeltest::ReloadNode("general_data")
                             .add(qeltest::ReloadNode("mouse").add(
                                 qeltest::ReloadNode("mouse_menus").integer(0)));
        return g;
    }
    // Writes the game over the open one's folder and opens it.
    void open_game(const qeltest::FixtureGame& g) { game.open(g); }

    // One scripted tick pressing keys (scancodes: scDown presses the down control).
    void press(std::initializer_list<int> keys) {
        qeltest::TickInput t;
        t.press = keys;
        input.play(t);
    }

    // A page of the same size, for composing what a page should hold.
    int32_t spare_page() {
        const int32_t p = ALLOCATEPAGE(320, 200, 8);
        FRAME_CLEAR(VPAGES[p], kBackdrop);
        return p;
    }
    static int pixel(int32_t page, int x, int y) {
        const Frame* f = VPAGES[page];
        return f->image[y * f->pitch + x];
    }
    // The first pixel where two pages differ, as "(x, y): a vs b", or "".
    static std::string first_difference(int32_t a, int32_t b) {
        const Frame* fa = VPAGES[a];
        const Frame* fb = VPAGES[b];
        if (fa->w != fb->w || fa->h != fb->h) return "sizes differ";
        for (int y = 0; y < fa->h; y++)
            for (int x = 0; x < fa->w; x++)
                if (pixel(a, x, y) != pixel(b, x, y))
                    return "(" + std::to_string(x) + ", " + std::to_string(y) +
                           "): " + std::to_string(pixel(a, x, y)) + " vs " +
                           std::to_string(pixel(b, x, y));
        return "";
    }

    // A colour the default look never draws a menu in.
    static constexpr int kBackdrop = 251;
    qeltest::GraphicsSandbox gfx;
    qeltest::ScriptedInput input;
    qeltest::DefaultFont font;
    qeltest::OpenFixtureGame game;

  private:
    qeltest::ScopedHooks<UiHooks> saved_ui_{ui_hooks};
    qeltest::ScopedHooks<MenuHooks> saved_menu_{menu_hooks};
    int32_t saved_force_ = FORCE_USE_MOUSE;
    UiColors saved_ui_colours_ = UILOOK;
    BoxStyles saved_boxes_ = BOXLOOK;
    MasterPal saved_master_;
    std::array<int32_t, GEN_WORDS> saved_gen_ = GEN;
    std::string saved_id_ = GAME_UNIQUE_ID;
    float saved_music_ = GET_MUSIC_VOLUME();
    float saved_sfx_ = GET_GLOBAL_SFX_VOLUME();
    static inline int games_ = 0;
};

// A vector of plain items with these captions; the caller frees it.
inline BASICMENUITEM* basic_menu(const std::vector<std::string>& captions) {
    BASICMENUITEM* menu = nullptr;
    V_NEW(menu, static_cast<int32_t>(captions.size()), 0);
    for (size_t i = 0; i < captions.size(); i++) menu[i].TEXT = captions[i];
    return menu;
}

// A string array 0 .. n - 1 of these captions.
inline StrArray string_menu(const std::vector<std::string>& captions, int32_t first = 0) {
    StrArray menu(first, first + static_cast<int32_t>(captions.size()) - 1);
    for (size_t i = 0; i < captions.size(); i++) menu[first + static_cast<int32_t>(i)] = captions[i];
    return menu;
}

}  // namespace uitest
