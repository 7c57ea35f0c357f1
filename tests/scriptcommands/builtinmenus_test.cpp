// The engine's own screens opened by scripts, run through their real code
// over the scripted input, with the script profiler's clock watched.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/game_udts.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "game/savegame.h"
#include "game/savegame_testing.h"
#include "gamedata/genbits.h"
#include "gamedata/genwords.h"
#include "gamedata/uicolors.h"
#include "slices/sourceslices.h"
#include "support/item_collections.h"
#include "support/reload_writer.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

constexpr int32_t USESHOP = 37, STATUSSCREEN = 150, SHOWMINIMAP = 151, ITEMSMENU = 153, ORDERMENU = 157,
                  TEAMMENU = 158, INPUTSTRING = 556, TOUCHKEYBOARDINPUT = 599, SPELLSMENU = 152, EQUIPMENU = 154, OLDSAVEMENU = 155,
                  SAVEMENU = 170, LOADMENU = 234, MAINMENU = 267, CREATEMENU = 279;
constexpr int SC_ESC = 1, SC_ENTER = 28, SC_UP = 72, SC_DOWN = 80, SC_LEFT = 75;

class BuiltinScreens : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        FixtureGame g;
        g.put_graphics();
        FixtureMap town;
        town.layers.assign(1, std::vector<uint8_t>(160, 0));
        put_maps(g, {town});
        // The on-screen keyboard's collection: an entry text and nothing else.
        g.put("slicetree_21_0.reld",
              reload_bytes(slice_node("Container", 0, 0, 0, 320, 200)
                               .add(text_slice_node("", SL_VIRTUAL_KEYBOARD_ENTRYTEXT))));
        // Menu 0, the main menu, named "Main".
        g.record(FixtureGame::Def::menus, 0).packed(0, "Main");
        // Item 0, a "Note" whose use shows text box 7 (word 51: -box), and
        // the item screen's collections: the inventory's grid first.
        g.record(FixtureGame::Def::itm, 0).chars(0, "Note").word(51, -7);
        g.put("slicetree_1_0.reld", reload_bytes(qeltest::item_screen_collection(6)));
        g.put("slicetree_2_0.reld", reload_bytes(qeltest::item_plank_collection()));
        install_game(g);
        load_general_data();
        LASTSAVESLOT = 0;
        // The profiler's clock: the ticks the screens had played when it
        // stopped and started again.
        watch_ = this;
        stops_.clear();
        starts_.clear();
        SCRIPTPROFILING = true;
        interpreter_hooks.stop_fibre_timing = [] { stops_.push_back(watch_->m.input.ticks_played); };
        interpreter_hooks.start_fibre_timing = [] { starts_.push_back(watch_->m.input.ticks_played); };
    }
    void TearDown() override {
        SCRIPTPROFILING = false;
        WorldTest::TearDown();
    }
    // The schedule: the screen's first reading, then one key a tick.
    void keys(std::initializer_list<int> presses) {
        m.quiet(1);
        for (int k : presses) m.tick({k});
    }
    // The clock stopped before the screen's first tick and ran again after
    // its last: some stop at `before` ticks and a start right after at `after`.
    static bool timing_stopped_around(int before, int after) {
        for (size_t i = 0; i < stops_.size(); i++)
            for (size_t j = 0; j < starts_.size(); j++)
                if (stops_[i] == before && starts_[j] == after) return true;
        return false;
    }
    savetest::SaveFolder saves_;
    static inline BuiltinScreens* watch_ = nullptr;
    static inline std::vector<int> stops_, starts_;
};

TEST_F(BuiltinScreens, OutOfRangeScreensRunNothing) {
    GEN[genLastShop] = 2;
    GAM.HERO[0].ID = 0;
    const struct {
        int32_t id;
        std::vector<int32_t> args;
    } cases[] = {
        {USESHOP, {-1}}, {USESHOP, {3}}, {STATUSSCREEN, {4}}, {STATUSSCREEN, {1}}, {SPELLSMENU, {-1}},
        {EQUIPMENU, {4}}, {EQUIPMENU, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.args[0]));
        const size_t presents = m.backend().presents.size();
        call(c.id, c.args);
        EXPECT_EQ(m.input.ticks_played, 0);
        EXPECT_EQ(m.backend().presents.size(), presents);
    }
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(BuiltinScreens, SavemenuAnswersThePickAndSavesOnlyWhenAsked) {
    // From CANCEL round to the last of four slots.
    keys({SC_UP, SC_ENTER});
    EXPECT_EQ(call(SAVEMENU, {0}), 4);
    EXPECT_FALSE(std::filesystem::exists(saves_.slot(3)));
    EXPECT_TRUE(timing_stopped_around(0, 3));
    keys({SC_UP, SC_ENTER});
    EXPECT_EQ(call(SAVEMENU, {1}), 4);
    EXPECT_TRUE(std::filesystem::exists(saves_.slot(3)));
    EXPECT_EQ(LASTSAVESLOT, 4);
    std::filesystem::remove(saves_.slot(3));
    LASTSAVESLOT = 0;
    keys({SC_UP, SC_ENTER});
    EXPECT_EQ(call(OLDSAVEMENU, {0}), 4);
    EXPECT_TRUE(std::filesystem::exists(saves_.slot(3)));
    // Cancelled: the answer is 0 and nothing is saved.
    keys({SC_ESC});
    EXPECT_EQ(call(SAVEMENU, {1}), 0);
    EXPECT_EQ(m.overruns(), 0);
}

// Mended: a save that could not be written answers 0, as a cancel does.
TEST_F(BuiltinScreens, ASaveThatFailedAnswersNothingSaved) {
    qeltest::write_file(SAVEDIR + "/blocker", std::string_view("a file"));
    const std::string saved_dir = SAVEDIR;
    SAVEDIR = saved_dir + "/blocker/saves";
    keys({SC_UP, SC_ENTER});
    EXPECT_EQ(call(SAVEMENU, {1}), 0);
    EXPECT_EQ(LASTSAVESLOT, 0);
    SAVEDIR = saved_dir;
}

TEST_F(BuiltinScreens, LoadmenuLeavesTheLoadOrTheQuitToTheMainLoop) {
    // No saves: the new-game answer at once, without a screen.
    EXPECT_EQ(call(LOADMENU, {1}), 0);
    EXPECT_EQ(m.input.ticks_played, 0);
    EXPECT_EQ(GAM.QUIT, NO);
    for (int32_t s = 0; s < 4; s++) ASSERT_TRUE(SAVEGAME(s, ""));
    // Not really loading: only the answer.
    keys({SC_DOWN, SC_DOWN, SC_ENTER});
    EXPECT_EQ(call(LOADMENU, {0}), 3);
    EXPECT_EQ(GAM.WANT.LOADGAME, 0);
    // Slot 2 chosen: the request, and the script waits.
    keys({SC_DOWN, SC_DOWN, SC_ENTER});
    start_command(LOADMENU, {1, 0});
    EXPECT_FALSE(resumed());
    EXPECT_EQ(GAM.WANT.LOADGAME, 3);
    EXPECT_EQ(GAM.QUIT, NO);
    GAM.WANT = SCRIPTWANTSIGNALS{};
    RESETINTERPRETER();
    // Left without a choice: play ends without the load menu, the screen
    // faded to UI colour 43.
    RGBcolor& fade = MASTER[UILOOK[UI_FADE_NEW_GAME]];
    fade = RGBcolor{};
    fade.r = 11;
    fade.g = 22;
    fade.b = 33;
    keys({SC_ESC});
    start_command(LOADMENU, {1});
    EXPECT_FALSE(resumed());
    EXPECT_NE(GAM.QUIT, NO);
    EXPECT_NE(GAM.WANT.DONT_QUIT_TO_LOADMENU, NO);
    EXPECT_EQ(GAM.WANT.LOADGAME, 0);
    for (int i : {0, 100, 255}) {
        EXPECT_EQ(INTPAL[i].r, 11) << i;
        EXPECT_EQ(INTPAL[i].b, 33) << i;
    }
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(BuiltinScreens, EachModalScreenRunsWithTheProfilersClockStopped) {
    GAM.HERO[0].ID = 0;
    GAM.HERO[0].NAME = "Ava";
    PLOTSTR[2].S = "typed";
    // The keys that leave each screen; the minimap and the item screen take
    // one more reading after the key.
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        std::vector<int> keys;
        int after;
    } screens[] = {
        {SHOWMINIMAP, {}, {SC_ESC}, 1},
        {ITEMSMENU, {}, {SC_ESC}, 1},
        {ORDERMENU, {}, {SC_ESC}, 0},
        {TEAMMENU, {}, {SC_ESC}, 0},
        {INPUTSTRING, {2, 10, -1}, {SC_LEFT, SC_DOWN, SC_ENTER}, 0},  // DEL, then DONE
        // The game's keyboard has no enter key: cancel leaves it.
        {TOUCHKEYBOARDINPUT, {2, 10}, {SC_ESC}, 0},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.id);
        m.input.schedule.clear();
        const int before = m.input.ticks_played;
        m.quiet(1);
        for (int k : s.keys) m.tick({k});
        m.quiet(s.after);
        call(s.id, s.args);
        EXPECT_GT(m.input.ticks_played, before);
        EXPECT_TRUE(timing_stopped_around(before, m.input.ticks_played));
        EXPECT_EQ(m.overruns(), 0);
    }
    // Left without an item: no text box asked for; the keyboards keep the text.
    EXPECT_EQ(GAM.WANT.BOX, 0);
    EXPECT_EQ(PLOTSTR[2].S, "typed");
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(BuiltinScreens, ItemsmenuLeavesTheBoxOfAUsedTextBoxItemAsked) {
    SETPREFBIT(prefImmediateShowTextBox, NO);
    GAM.HERO[0].ID = 0;
    GETITEM(0, 1);
    // The Note sits in the first slot: pick it, use it.
    keys({SC_ENTER, SC_ENTER});
    m.quiet(2);
    call(ITEMSMENU, {});
    EXPECT_EQ(GAM.WANT.BOX, 7);
    EXPECT_EQ(TXT.SHOWING, NO);  // the map's tick opens it, not the command
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(BuiltinScreens, EquipmenuOfTheLeaderFindsItsSlot) {
    GAM.HERO[2].ID = 0;
    GAM.HERO[2].NAME = "Ava";
    keys({SC_ESC});
    call(EQUIPMENU, {-1});
    EXPECT_GT(m.input.ticks_played, 0);
    EXPECT_TRUE(timing_stopped_around(0, m.input.ticks_played));
}

TEST_F(BuiltinScreens, MainmenuOpensMenuZeroOnceAndBringsItForward) {
    GEN[genLastMenu] = 0;
    MENU_SET = {WORKINGDIR + "/menus.bin", WORKINGDIR + "/menuitem.bin"};
    const int32_t handle = call(MAINMENU);
    EXPECT_GT(handle, 0);
    ASSERT_EQ(TOPMENU, 0);
    EXPECT_EQ(MENUS[0]->RECORD, 0);
    call(CREATEMENU);
    EXPECT_EQ(call(MAINMENU), handle);
    ASSERT_EQ(TOPMENU, 1);
    EXPECT_EQ(MENUS[TOPMENU]->RECORD, 0);
    EXPECT_EQ(m.input.ticks_played, 0);
    EXPECT_EQ(MENUS[TOPMENU]->NAME, "Main");
    MENU_SET = MENUSET{};
}

}  // namespace
}  // namespace cmdtest
