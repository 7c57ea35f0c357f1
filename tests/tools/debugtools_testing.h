// Shared by the debug tools' tests: the menu screens' sandbox over an open
// fixture game (the test backend at 320 x 200, the per-tick input schedule,
// UI colour n = 100 + n), the tools' hooks installed, recording fakes of the
// dialogs and the slice editor (each call noted in calls(), answers taken
// from queues), and the play state the actions change put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/menuscreens_testing.h"
#include "game/yetmore2.h"
#include "gamedata/genwords.h"
#include "gamedata/uiseams.h"
#include "script/oldzvinterpreter.h"
#include "support/scoped_hooks.h"
#include "tools/debugmenu.h"
#include "tools/tools.h"
#include "ui/menus.h"
#include "ui/modalseams.h"

namespace debugtest {

using qeltest::FixtureGame;
using qeltest::TickInput;

constexpr int SC_CTRL = 29, SC_SHIFT = 42, SC_F1 = 59, SC_F2 = 60, SC_F3 = 61, SC_F4 = 62, SC_F5 = 63,
              SC_F6 = 64, SC_F7 = 65, SC_F8 = 66, SC_F9 = 67, SC_F10 = 68, SC_F11 = 87, SC_PAUSE = 118,
              SC_EQUALS = 13, SC_MINUS = 12, SC_NUMPLUS = 78, SC_NUMMINUS = 74, SC_TAB = 15, SC_END = 79;

inline std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}
// What the recording MULTICHOICE was shown last, and its answers.
struct ShownMenu {
    std::string caption, helpkey;
    std::vector<std::string> choices;
    int32_t cursor = 0, escval = 0;
};
inline std::vector<ShownMenu>& menus_shown() {
    static std::vector<ShownMenu> m;
    return m;
}
inline std::deque<int32_t>& menu_answers() {
    static std::deque<int32_t> a;
    return a;
}
inline std::deque<bool>& yesno_answers() {
    static std::deque<bool> a;
    return a;
}

class DebugToolsTest : public menutest::MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        FixtureGame g = make_game();
        open(g);
        install_menu_hooks();
        install_tool_hooks();
        calls().clear();
        menus_shown().clear();
        menu_answers().clear();
        yesno_answers().clear();
        ui_hooks.multichoice = [](const std::string& capt, const std::vector<std::string>& choices, int32_t def,
                                  int32_t esc, const std::string& help, bool, const std::string&) {
            menus_shown().push_back({capt, help, choices, def, esc});
            calls().push_back("MULTICHOICE " + capt);
            if (menu_answers().empty()) return esc;
            int32_t a = menu_answers().front();
            menu_answers().pop_front();
            return a;
        };
        ui_hooks.yesno = [](const std::string& capt, bool, bool esc) {
            calls().push_back("YESNO " + capt);
            if (yesno_answers().empty()) return esc;
            bool a = yesno_answers().front();
            yesno_answers().pop_front();
            return a;
        };
        ui_hooks.show_help = [](const std::string& key) { calls().push_back("SHOW_HELP " + key); };
        modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& file, bool rec, bool priv) {
            calls().push_back("open_slice_editor " + std::string(root == SLICETABLE.ROOT ? "ROOT" : "other") + " " +
                              std::to_string(group) + " '" + file + "' " + std::to_string(rec) + " " +
                              std::to_string(priv));
        };
        set_debug_menu_default(0);
        speed_ = SPEEDCONTROL;
        profiling_ = SCRIPTPROFILING;
        SCRIPTPROFILING = false;
        SPEEDCONTROL = 55;
        reset_flags();
        TXT.SHOWING = NO;
    }
    void TearDown() override {
        reset_flags();
        TXT.SHOWING = NO;
        SPEEDCONTROL = speed_;
        SCRIPTPROFILING = profiling_;
        set_debug_menu_default(0);
        MenuScreenTest::TearDown();
    }
    // The game opened for each test; by default one without maps.
    virtual FixtureGame make_game() {
        FixtureGame g;
        g.gen[genLastFormation] = 3;
        return g;
    }
    static void reset_flags() {
        GAM.DEBUG_NPC_INFO = GAM.DEBUG_TEXTBOX_INFO = GAM.DEBUG_CAMERA_PAN = GAM.DEBUG_SCRIPTS = 0;
        GAM.DEBUG_SHOWTAGS = 0;
        GAM.PAUSED = NO;
        GAM.WALK_THROUGH_WALLS = NO;
        GAM.SHOWTEXT.clear();
        GAM.SHOWTEXT_TICKS = 0;
        GAM.WANT.LOADGAME = 0;
        GAM.WANT.LOADGAME_PREFIX.clear();
    }
    // One map-mode tick's debug keys: these keys newly pressed, those held.
    void keys(std::vector<int> press, std::vector<int> hold = {}) {
        TickInput t;
        t.press = std::move(press);
        t.hold = std::move(hold);
        m.input.play(t);
        CHECK_DEBUG_KEYS();
    }
    // The menu, with the caption at this index chosen.
    void choose(const std::string& caption) {
        DEBUGMENUDEF probe;
        probe.START_BUILDING_MENU();
        DEBUG_MENU_FUNCTIONS(probe);
        const auto& list = *probe.MENU;
        const auto at = std::find(list.begin(), list.end(), caption);
        ASSERT_NE(at, list.end()) << caption;
        menu_answers().push_back(static_cast<int32_t>(at - list.begin()));
        DEBUG_MENU();
    }

  private:
    double speed_ = 55;
    bool profiling_ = false;
    qeltest::ScopedHooks<MapScreenHooks> screen_{mapscreen_hooks};
};

}  // namespace debugtest
