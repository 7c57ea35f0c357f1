// The script error screen and the stuck-script dialog over the test backend
// and the per-tick input schedule: what each level logs and shows, the
// choices and their lasting effects, and the dialog over an assembled
// endless loop. Quitting is watched in a child process.
#include <gtest/gtest.h>

#include "gamedata/genwords.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "script/scripterrors_internal.h"
#include "script_testing.h"
#include "slices/slices.h"
#include "support/modal_sandbox.h"
#include "ui/modalseams.h"

namespace scripttest {
namespace {

constexpr int32_t cmdReport = 3000;  // not a test command: a level-7 report from its node

class ScriptScreens : public testing::Test {
  protected:
    void SetUp() override {
        install_script_error_hooks();
        ERR_SUPPRESS_LVL = 0;
        IGNORELIST.clear();
        RECURSIVECALL = 0;
        GEN[genDebugMode] = 0;
        NEXT_INTERPRETER_CHECK_TIME = 0;
    }
    void TearDown() override {
        ERR_SUPPRESS_LVL = 0;
        IGNORELIST.clear();
        RECURSIVECALL = 0;
    }
    // The error screens opened so far: each one's state push takes a tick.
    size_t presents() { return m.backend().presents.size(); }
    // A screen left at once with the cancel control.
    void cancel_next_screen() {
        m.quiet();  // the state push
        m.tick({scEsc});
        m.quiet();  // the pop
    }
    // The cursor moved down n rows from item 0, then the item chosen.
    void choose_next(int n) {
        m.quiet();
        for (int i = 0; i < n; i++) m.tick({scDown});
        m.tick({scEnter});
        m.quiet();
    }
    bool logged(const std::string& line) { return sb.log().find(line) != std::string::npos; }

    ModalSandbox m;
    ScriptSandbox sb;
};

TEST_F(ScriptScreens, WhatEachLevelLogsAndShows) {
    struct Case {
        int32_t suppress, debug, level;
        bool logs, shows;
    };
    const Case cases[] = {
        {0, 0, 5, true, false}, {0, 0, 6, true, true},  {0, 0, 7, true, true}, {0, 1, 1, true, true},
        {4, 0, 4, false, false}, {4, 0, 5, true, false}, {4, 1, 5, true, true}, {0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        ERR_SUPPRESS_LVL = c.suppress;
        GEN[genDebugMode] = c.debug;
        const int before = m.input.ticks_played;
        if (c.shows) cancel_next_screen();
        const std::string msg = "bad" + std::to_string(c.level) + "/" + std::to_string(c.suppress);
        SCRIPTERR(msg, c.level);
        EXPECT_EQ(logged("Scripterr(" + std::to_string(c.level) + "): : " + msg), c.logs) << msg;
        EXPECT_EQ(m.input.ticks_played > before, c.shows) << msg;
        EXPECT_EQ(m.overruns(), 0) << msg;
    }
}

TEST_F(ScriptScreens, TitlesTextsAndItems) {
    RECURSIVECALL = 1;
    struct Case {
        int32_t level;
        bool inside;
        const char *title, *text_start;
    };
    const Case cases[] = {
        {6, false, "Error!", "bad\n\n  Call chain (current script last):\n(No scripts running)"},
        {6, true, "Script Error!", "bad\n"},
        {7, false, "Error!", "Script data may be corrupt or unsupported:\nbad\n"},
        {8, false, "Impossible error/engine bug!", "PLEASE REPORT THIS POSSIBLE ENGINE BUG\nbad\n"},
    };
    for (const Case& c : cases) {
        INSIDEINTERPRETER = c.inside;
        const auto screen = script_error_screen("bad", c.level);
        EXPECT_EQ(screen->title, c.title);
        EXPECT_EQ(screen->text.substr(0, strlen(c.text_start)), c.text_start) << c.level;
    }
    INSIDEINTERPRETER = false;

    const auto first = script_error_screen("bad", 6);
    ASSERT_EQ(first->item_count(), 7);
    EXPECT_EQ(first->item(0), "Ignore");
    EXPECT_EQ(first->item(4), "Exit game (without saving)");
    EXPECT_EQ(first->item(6), "Enter script debugger");
    EXPECT_EQ(first->state.PT, 0);
    // The debugger on: the cursor waits on the way back to it.
    int32_t debug_scripts = 1;
    interpreter_hooks.debug_scripts = &debug_scripts;
    const auto debugging = script_error_screen("bad", 6);
    EXPECT_EQ(debugging->item(6), "Return to script debugger");
    EXPECT_EQ(debugging->state.PT, 6);
    interpreter_hooks.debug_scripts = nullptr;
    // Test play offers a reload.
    modal_hooks.running_as_slave = [] { return true; };
    EXPECT_EQ(script_error_screen("bad", 6)->item(7), "Reload scripts");
    modal_hooks.running_as_slave = nullptr;
    // A second screen: neither debugger nor reload.
    RECURSIVECALL = 2;
    EXPECT_EQ(script_error_screen("bad", 6)->item_count(), 6);
    // Six lines of text: the menu 12 pixels above the page's middle.
    EXPECT_EQ(script_error_screen("l1\nl2\nl3", 6)->lines.size(), 6u);
    EXPECT_EQ(script_error_screen("l1\nl2\nl3", 6)->menu.OFFSET.Y, -12);
}

TEST_F(ScriptScreens, DontDisplayAnyMoreKeepsEngineBugs) {
    choose_next(1);
    SCRIPTERR("first", 6);
    EXPECT_EQ(ERR_SUPPRESS_LVL, 7);
    const int before = m.input.ticks_played;
    SCRIPTERR("dropped", 7);
    EXPECT_FALSE(logged("dropped"));
    EXPECT_EQ(m.input.ticks_played, before);
    cancel_next_screen();
    SCRIPTERR("engine", 8);
    EXPECT_GT(m.input.ticks_played, before);
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(ScriptScreens, SuppressingASourceSilencesOnlyThatNode) {
    // The same report node twice in a loop, then another node.
    sb.put(1, do_({while_(lt(local(0), num(2)), do_({cmd(cmdReport), inc(local_var(0), num(1))})),
                   cmd(cmdReport)}),
           1);
    choose_next(3);          // the loop's first report: suppress its source
    cancel_next_screen();    // the other node's report still shows
    sb.trigger(1);
    sb.tick();
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(IGNORELIST.size(), 1u);
    EXPECT_EQ(sb.reports_containing("Unsupported script command 3000"), 3) << sb.all_reports();
    // Two screens: 6 ticks for the first, 3 for the second.
    EXPECT_EQ(m.input.ticks_played, 9);
}

TEST_F(ScriptScreens, AtMostFiveScreensNest) {
    RECURSIVECALL = MAX_NESTED_ERROR_SCREENS;
    SCRIPTERR("one too many", 6);
    EXPECT_TRUE(logged("Scripterr(6): : one too many"));
    EXPECT_EQ(m.input.ticks_played, 0);
    RECURSIVECALL = MAX_NESTED_ERROR_SCREENS - 1;
    cancel_next_screen();
    SCRIPTERR("the fifth", 6);
    EXPECT_EQ(m.input.ticks_played, 3);
    EXPECT_EQ(RECURSIVECALL, MAX_NESTED_ERROR_SCREENS - 1);
}

TEST_F(ScriptScreens, LeavingPostponesTheStuckScriptCheck) {
    cancel_next_screen();
    SCRIPTERR("bad", 6);
    EXPECT_NEAR(NEXT_INTERPRETER_CHECK_TIME, allmodex_clock.now() + 1.1, 1e-6);
}

TEST_F(ScriptScreens, TheSliceDebuggerEditsMapModesTreeAndTheScreenStays) {
    qeltest::ScopedHooks<ModalHooks> saved{modal_hooks};
    static Slice* map_root = nullptr;
    static std::vector<std::string> calls;
    calls.clear();
    map_root = NewSliceOfType(slContainer, nullptr, 0);
    modal_hooks.game_slice_root = [] { return map_root; };
    modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& file, bool recursive,
                                  bool privileged) {
        calls.push_back(std::string(root == map_root ? "map root" : "other") + " " + std::to_string(group) + " '" +
                        file + "' " + (recursive ? "recursive" : "-") + " " + (privileged ? "privileged" : "-"));
    };
    m.quiet();  // the state push
    for (int i = 0; i < 5; i++) m.tick({scDown});
    m.tick({scEnter});
    m.tick({scEsc});
    m.quiet();  // the pop
    SCRIPTERR("bad", 6);
    DeleteSlice(map_root);
    EXPECT_EQ(calls, std::vector<std::string>{"map root 0 '' - -"});
    EXPECT_EQ(m.overruns(), 0) << "the screen stayed open until Esc";
}

TEST_F(ScriptScreens, ExitGameQuitsWithStatusOne) {
    EXPECT_EXIT(
        {
            choose_next(4);
            SCRIPTERR("bad", 6);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_TRUE(logged("scripterr: User opted to quit")) << sb.log();
}

// ---- The stuck-script dialog ------------------------------------------------------------------

class StuckScript : public ScriptScreens {
  protected:
    // Script 1 loops for ever, the clock moving 50 ms a round; it is
    // interrupted once the second check finds a key (the first one is the
    // key that was down when the script started, and is ignored).
    void SetUp() override {
        ScriptScreens::SetUp();
        sb.name_scripts({{1, "Spinner"}});
        sb.put(1, do_({while_(num(1), do_({cmd(cmdAdvance, {num(50)})}))}));
        sb.trigger(1);
    }
    void interrupt_keys() {
        m.tick({scSpace});  // ignored
        m.tick({scSpace});  // interrupts
    }
};

TEST_F(StuckScript, CancelRunsOnThenStopAllEndsIt) {
    interrupt_keys();
    m.quiet();
    m.tick({scEsc});  // "Continue running": NO, the script runs on
    m.quiet();
    interrupt_keys();
    choose_next(2);   // "Stop all scripts"
    sb.tick();
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_TRUE(logged("Script interrupted: Spinner")) << sb.log();
    EXPECT_EQ(NOWSCRIPT, -1);
}

TEST_F(StuckScript, StoppingTheFibreGivesYes) {
    const auto screen = script_interrupt_screen();
    EXPECT_EQ(screen->title, "A script is stuck");
    ASSERT_EQ(screen->item_count(), 5);
    EXPECT_EQ(screen->item(1), "Stop the script fibre");
    interrupt_keys();
    choose_next(1);
    sb.tick();
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(NOWSCRIPT, -1);
}

TEST_F(StuckScript, ExitGameQuitsWithStatusOne) {
    EXPECT_EXIT(
        {
            interrupt_keys();
            choose_next(3);
            sb.tick();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_TRUE(logged("script_interrupt: User opted to quit")) << sb.log();
}

TEST(ScriptInterrupt, CancelGivesNo) {
    ModalSandbox m;
    m.quiet();
    m.tick({scEsc});
    m.quiet();
    EXPECT_FALSE(SCRIPT_INTERRUPT());
    m.quiet();
    m.tick({scDown});
    m.tick({scDown});
    m.tick({scEnter});
    m.quiet();
    EXPECT_TRUE(SCRIPT_INTERRUPT());  // "Stop all scripts", with none running
    EXPECT_EQ(m.overruns(), 0);
}

}  // namespace
}  // namespace scripttest
