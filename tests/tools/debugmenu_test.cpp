// The debug-action table: the record's test of a row in both modes, the
// walk in key mode (one map-mode tick's keys) and in menu mode (the "Debug
// Menu" through a recording MULTICHOICE), and what each action changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "backends/input.h"
#include "game/debugmenudef.h"
#include "game/walkabouts.h"
#include "debugtools_testing.h"

namespace {

using namespace debugtest;

// DebugToolsTest::SetUp has already set SPEEDCONTROL to 55, zeroed the debug flags, hidden the
// text box and emptied the recorded calls and answer queues, so expectations such as 54 or 53
// below count from there.
class DebugKeys : public DebugToolsTest {};

// ---- The record ------------------------------------------------------------------------------

TEST_F(DebugKeys, KeyModeAnswersOnlyTheChordPressedThisTick) {
    struct Case {
        const char* what;
        std::vector<int> press, hold;
        int combining, key;
        bool want;
    };
    // Ctrl has to match both ways: a row that names it needs it held, and a row with combining 0
    // is refused while it is held. F4 with Ctrl down therefore answers only the second case. Shift
    // is ignored, and a row whose key is 0 does not answer here, with Ctrl or without.
    const Case cases[] = {
        {"a plain key with Ctrl held", {SC_F4}, {SC_CTRL}, 0, SC_F4, false},
        {"Ctrl and the key", {SC_F4}, {SC_CTRL}, SC_CTRL, SC_F4, true},
        {"the key without its Ctrl", {SC_F4}, {}, SC_CTRL, SC_F4, false},
        {"Shift is not asked", {SC_F6}, {SC_SHIFT}, 0, SC_F6, true},
        {"a plain key alone", {SC_F6}, {}, 0, SC_F6, true},
        {"a key held from before (KEYVAL 1)", {}, {SC_F6}, 0, SC_F6, false},
        {"a row without a key", {SC_F6, SC_F4}, {}, 0, 0, false},
        {"a row without a key, Ctrl held", {SC_F6}, {SC_CTRL}, SC_CTRL, 0, false},
    };
    for (const Case& c : cases) {
        TickInput t;
        t.press = c.press;
        t.hold = c.hold;
        m.input.play(t);
        DEBUGMENUDEF dbg;
        EXPECT_EQ(dbg.DEF(c.combining, c.key, "Caption"), c.want) << c.what;
        EXPECT_FALSE(dbg.MENU) << c.what;
    }
}

TEST_F(DebugKeys, AHeldKeyFiresAgainOnlyWhenItRepeats) {
    m.input.play(qeltest::pressing({SC_F6}));
    int fired = 0, ticks_to_first_repeat = 0;
    for (int tick = 1; tick <= 40; tick++) {
        TickInput t;
        t.hold = {SC_F6};
        m.input.play(t);
        // KEYVAL is 1 while a key is merely held and above 1 on a tick where it is newly pressed
        // or repeats, so DEF must agree with v > 1 on each of the 40 ticks, whatever the repeat
        // delay is.
        const int32_t v = KEYVAL(SC_F6);
        DEBUGMENUDEF dbg;
        const bool yes = dbg.DEF(0, SC_F6, "");
        EXPECT_EQ(yes, v > 1) << "tick " << tick << " KEYVAL " << v;
        if (yes && !fired++) ticks_to_first_repeat = tick;
    }
    EXPECT_GT(fired, 1) << "holding a key repeats its action";
    EXPECT_GT(ticks_to_first_repeat, 1) << "the tick after the press only holds the key";
}

// The same through the tick's walk: a chord held down steps the tick rate on
// the tick it is pressed and again on each tick its key repeats.
TEST_F(DebugKeys, AHeldChordRunsItsActionOnEachRepeat) {
    // Each run takes 1 off, and at most 41 ticks can answer, so from 200 the value stays at 159 or
    // more, clear of the lower limit of 10 that would swallow steps.
    SPEEDCONTROL = 200;
    m.input.play(qeltest::pressing({SC_CTRL, SC_NUMPLUS}));
    int answers = KEYVAL(SC_NUMPLUS) > 1;
    CHECK_DEBUG_KEYS();
    for (int tick = 1; tick <= 40; tick++) {
        TickInput t;
        t.hold = {SC_CTRL, SC_NUMPLUS};
        m.input.play(t);
        answers += KEYVAL(SC_NUMPLUS) > 1;
        CHECK_DEBUG_KEYS();
    }
    EXPECT_GT(answers, 2);
    EXPECT_DOUBLE_EQ(SPEEDCONTROL, 200 - answers);
    TickInput none;
    m.input.play(none);
    CHECK_DEBUG_KEYS();
    EXPECT_DOUBLE_EQ(SPEEDCONTROL, 200 - answers) << "nothing pressed, nothing run";
}

TEST_F(DebugKeys, BuildingListsNonEmptyCaptionsAndChoosingAnswersOneExactCaption) {
    DEBUGMENUDEF dbg;
    // From here DEF stops looking at keys: it appends its caption to MENU and answers false, so a
    // walk over the table collects the list without running an action.
    dbg.START_BUILDING_MENU();
    ASSERT_TRUE(dbg.MENU);
    m.input.play(qeltest::pressing({SC_F1, SC_F2}));  // keys play no part in menu mode
    EXPECT_FALSE(dbg.DEF(0, SC_F1, "Minimap (F1)"));
    EXPECT_FALSE(dbg.DEF(0, SC_F8, ""));
    EXPECT_FALSE(dbg.DEF(SC_CTRL, SC_F2, "Save menu (Ctrl-F2)"));
    EXPECT_EQ(*dbg.MENU, (std::vector<std::string>{"Minimap (F1)", "Save menu (Ctrl-F2)"}));

    // A set SELECTED_ITEM turns the same record from listing to choosing. Only the caption is
    // compared, character by character: a small s or a trailing space is enough to miss, and the
    // matching call below answers although it passes 0 for both keys.
    dbg.SELECTED_ITEM = "Save menu (Ctrl-F2)";
    EXPECT_FALSE(dbg.DEF(0, SC_F1, "Minimap (F1)"));
    EXPECT_FALSE(dbg.DEF(0, SC_F8, ""));
    EXPECT_FALSE(dbg.DEF(0, 0, "save menu (Ctrl-F2)"));
    EXPECT_FALSE(dbg.DEF(0, 0, "Save menu (Ctrl-F2) "));
    EXPECT_TRUE(dbg.DEF(0, 0, "Save menu (Ctrl-F2)"));
    EXPECT_EQ(dbg.MENU->size(), 2u) << "choosing appends nothing";
}

// ---- Key mode --------------------------------------------------------------------------------

TEST_F(DebugKeys, CtrlF4OpensTheSliceEditorAndF4AloneStepsTheTagList) {
    SLICETABLE.ROOT = NewSliceOfType(slContainer, nullptr, 0);
    GAM.DEBUG_SHOWTAGS = 1;
    keys({SC_F4}, {SC_CTRL});
    EXPECT_EQ(calls(), (std::vector<std::string>{"open_slice_editor ROOT 0 '' 0 0"}));
    EXPECT_EQ(GAM.DEBUG_SHOWTAGS, 1);
    GAM.DEBUG_SHOWTAGS = 0;
    // F4 steps 0, 1, 2 and back to 0. DEBUG_SCRIPTS is planted at 2 before each press because the
    // two displays exclude each other, and every step must clear it, even the one that ends at 0.
    for (int want : {1, 2, 0}) {
        GAM.DEBUG_SCRIPTS = 2;
        keys({SC_F4});
        EXPECT_EQ(GAM.DEBUG_SHOWTAGS, want);
        EXPECT_EQ(GAM.DEBUG_SCRIPTS, 0);
    }
    for (int want : {1, 2, 0}) {
        GAM.DEBUG_SHOWTAGS = 1;
        keys({SC_F10});
        EXPECT_EQ(GAM.DEBUG_SCRIPTS, want);
        EXPECT_EQ(GAM.DEBUG_SHOWTAGS, 0);
    }
    EXPECT_EQ(calls().size(), 1u) << "F4 alone opens no editor";
    DeleteSlice(SLICETABLE.ROOT);
    SLICETABLE.ROOT = nullptr;
}

TEST_F(DebugKeys, TheTickRateKeysBelongToTheTagListWhileItShows) {
    GAM.DEBUG_SHOWTAGS = 1;
    keys({SC_NUMPLUS}, {SC_CTRL});
    keys({SC_EQUALS}, {SC_CTRL});
    keys({SC_MINUS}, {SC_CTRL});
    // Had the keys worked, two steps down and one up would have given 54, so the uneven mix cannot
    // hide a change.
    EXPECT_EQ(SPEEDCONTROL, 55);
    // Only the keys are given up to the tag list; the menu row still runs while it shows.
    choose("Increase tick rate (Ctrl +)");
    EXPECT_EQ(SPEEDCONTROL, 54);
    GAM.DEBUG_SHOWTAGS = 0;
    keys({SC_NUMPLUS, SC_EQUALS}, {SC_CTRL});
    EXPECT_EQ(SPEEDCONTROL, 53) << "either key of the pair, or both, runs the action once";
    keys({SC_MINUS}, {SC_CTRL});
    keys({SC_NUMMINUS}, {SC_CTRL});
    EXPECT_EQ(SPEEDCONTROL, 55);
}

TEST_F(DebugKeys, ATextBoxReplacesTheMapRowsByItsOwnF1) {
    TXT.SHOWING = YES;
    keys({SC_F1});
    EXPECT_EQ(GAM.DEBUG_TEXTBOX_INFO, YES);
    keys({SC_F3});
    keys({SC_F2});
    keys({SC_F1}, {SC_CTRL});
    EXPECT_TRUE(calls().empty()) << calls()[0];
    EXPECT_TRUE(GAM.SHOWTEXT.empty());
    keys({SC_F1});
    EXPECT_EQ(GAM.DEBUG_TEXTBOX_INFO, NO);
}

TEST_F(DebugKeys, F5OpensTheDataReloadMenuAndF8TheDebugMenu) {
    // The data reload menu reads input at its state push, each tick (one
    // drawn, then Esc), and its pop.
    m.input.play(qeltest::pressing({SC_F5}));
    // The ticks are queued before CHECK_DEBUG_KEYS because that call returns only when the menu
    // has closed. An empty schedule and no overruns then show that the menu read exactly as many
    // ticks as were queued.
    m.quiet(2);
    m.tick({menutest::SC_ESC});
    m.quiet(1);
    const size_t shown = m.backend().presents.size();
    CHECK_DEBUG_KEYS();
    EXPECT_TRUE(m.input.schedule.empty());
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_GT(m.backend().presents.size(), shown) << "the menu was shown";
    keys({SC_F8});
    EXPECT_EQ(calls(), (std::vector<std::string>{"MULTICHOICE Debug Menu"}));
}

// ---- Messages and values ---------------------------------------------------------------------

TEST_F(DebugKeys, TheTickRateRowsStepWithinTheirLimitsAndSayTheLength) {
    struct Case {
        double start;
        bool increase;
        double want;
        const char* text;
    };
    // SPEEDCONTROL is the length of a frame, so increasing the rate lowers it by 1: 16.666 becomes
    // 15.666. Increasing stops at 10, and decreasing stops at 160 and also pulls a larger value
    // down to it, as 200 becomes 160. Increasing from 200 is a plain step to 199.
    const Case cases[] = {
        {10, true, 10, "10ms/frame"},          {55, true, 54, "54ms/frame"},
        {16.666, true, 15.666, "15.666ms/frame"}, {200, false, 160, "160ms/frame"},
        {200, true, 199, "199ms/frame"},        {160, false, 160, "160ms/frame"},
        {33.333, false, 34.333, "34.333ms/frame"},
    };
    for (const Case& c : cases) {
        SPEEDCONTROL = c.start;
        keys({c.increase ? SC_NUMPLUS : SC_NUMMINUS}, {SC_CTRL});
        EXPECT_DOUBLE_EQ(SPEEDCONTROL, c.want) << c.start;
        EXPECT_EQ(GAM.SHOWTEXT, c.text) << c.start;
        EXPECT_EQ(GAM.SHOWTEXT_TICKS, 60) << c.start;
    }
}

TEST_F(DebugKeys, TheCameraMessageLastsAboutFourSeconds) {
    struct Case {
        double speed;
        int ticks;
    };
    // The expected counts are 4000 ms divided by the frame length, which is first rounded to a
    // whole number with halves going to the even one, and the quotient is cut: 16.5 becomes 16 and
    // gives 250, 17.5 becomes 18 and gives 222, 16.666 becomes 17 and gives 235, and 55 gives 72.
    for (const Case c : {Case{55, 72}, Case{16.5, 250}, Case{17.5, 222}, Case{16.666, 235}}) {
        SPEEDCONTROL = c.speed;
        GAM.DEBUG_CAMERA_PAN = NO;
        keys({SC_F7});
        EXPECT_EQ(GAM.SHOWTEXT, "Press arrow keys to pan the camera, SHIFT to go faster, F7 to stop");
        EXPECT_EQ(GAM.SHOWTEXT_TICKS, c.ticks) << c.speed;
        EXPECT_EQ(GAM.DEBUG_CAMERA_PAN, YES);
        keys({SC_F7});
        EXPECT_EQ(GAM.SHOWTEXT, "Normal camera restored");
        EXPECT_EQ(GAM.DEBUG_CAMERA_PAN, NO);
    }
}

TEST_F(DebugKeys, PauseWallsOverlayAndProfilingConfirmOnTheMessageLine) {
    keys({SC_PAUSE});
    EXPECT_EQ(GAM.PAUSED, YES);
    EXPECT_EQ(GAM.SHOWTEXT, "PAUSED");
    // The largest 32-bit count keeps PAUSED on the line for as long as the pause lasts; resuming
    // sets the count to 0 to take it away.
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 2147483647);
    keys({SC_PAUSE});
    EXPECT_EQ(GAM.PAUSED, NO);
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 0);

    keys({SC_F11});
    EXPECT_EQ(GAM.WALK_THROUGH_WALLS, YES);
    EXPECT_EQ(GAM.SHOWTEXT, "Walk through walls: YES");
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 36);
    keys({SC_F11});
    EXPECT_EQ(GAM.SHOWTEXT, "Walk through walls: NO");

    for (int want : {1, 2, 0}) {
        keys({SC_F6}, {SC_SHIFT});
        EXPECT_EQ(GAM.DEBUG_NPC_INFO, want);
    }

    keys({SC_F9}, {SC_CTRL});
    EXPECT_TRUE(SCRIPTPROFILING);
    EXPECT_EQ(GAM.SHOWTEXT, "Timings will be printed to g_debug.txt");
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 36);
    keys({SC_F9}, {SC_CTRL});
    EXPECT_FALSE(SCRIPTPROFILING);
    EXPECT_EQ(GAM.SHOWTEXT, "Script timings printed to g_debug.txt");

    // The fixture's reset_flags does not cover SCRIPT_LOG, so its two fields are kept here and put
    // back at the end.
    const bool logging = GAM.SCRIPT_LOG.ENABLED;
    const std::string file = GAM.SCRIPT_LOG.FILENAME;
    GAM.SCRIPT_LOG.ENABLED = true;
    keys({SC_F10}, {SC_CTRL});
    EXPECT_FALSE(GAM.SCRIPT_LOG.ENABLED);
    EXPECT_EQ(GAM.SHOWTEXT, "Script logging disabled.");
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 36);
    // The file is moved into the test's own folder before logging is switched on. The message
    // names only its last part, not the folder.
    GAM.SCRIPT_LOG.FILENAME = log_.dir().file("script_log.txt");
    keys({SC_F10}, {SC_CTRL});
    EXPECT_TRUE(GAM.SCRIPT_LOG.ENABLED);
    EXPECT_EQ(GAM.SHOWTEXT, "Logging to script_log.txt");
    GAM.SCRIPT_LOG.ENABLED = logging;
    GAM.SCRIPT_LOG.FILENAME = file;
}

TEST_F(DebugKeys, RealignPutsOnlyTheLeaderOnItsTile) {
    // 47 and 69 both lie between multiples of 20, and XGO and YGO are nonzero, so a realign that
    // left out the position or the movement would show. Hero 1 is off the grid as well and must
    // stay so.
    HEROX(0) = 47;
    HEROY(0) = 69;
    HEROW[0].XGO = 5;
    HEROW[0].YGO = -3;
    HEROX(1) = 13;
    HEROY(1) = 17;
    HEROW[1].XGO = 4;
    choose("Realign leader to grid");
    EXPECT_EQ(HEROPOS(0).X, HEROTX(0) * 20);
    EXPECT_EQ(HEROPOS(0).Y, HEROTY(0) * 20);
    EXPECT_EQ(HEROW[0].XGO, 0);
    EXPECT_EQ(HEROW[0].YGO, 0);
    EXPECT_EQ(HEROPOS(1).X, 13);
    EXPECT_EQ(HEROPOS(1).Y, 17);
    EXPECT_EQ(HEROW[1].XGO, 4);
}

TEST_F(DebugKeys, TheSliceDumpLogsItsHeadingAndTheTreeThenSaysSo) {
    SLICETABLE.ROOT = NewSliceOfType(slContainer, nullptr, 0);
    NewSliceOfType(slRectangle, SLICETABLE.ROOT, 0);
    std::vector<std::string> notes;
    // The hook's lambda captures nothing, so it reaches the local list through a static pointer,
    // which is set anew on each run.
    static std::vector<std::string>* sink;
    sink = &notes;
    error_hooks.notification = [](const std::string& msg, bool) {
        sink->push_back(msg);
        return 0;
    };
    choose("List slices to g_debug.txt");
    const std::string log = log_.log();
    const size_t head = log.find("----------------Slice Tree Dump---------------");
    ASSERT_NE(head, std::string::npos) << log;
    EXPECT_NE(log.find("Container", head), std::string::npos) << log;
    EXPECT_NE(log.find("Rectangle", head), std::string::npos) << log;
    EXPECT_EQ(notes, (std::vector<std::string>{"Dumped entire slice tree to g_debug.txt"}));
    DeleteSlice(SLICETABLE.ROOT);
    SLICETABLE.ROOT = nullptr;
}

// ---- The menu --------------------------------------------------------------------------------

// The captions of the Part's table in walk order, without a text box, with
// profiling off and word 205 at 0.
const std::vector<std::string> MAP_MENU = {
    "Minimap (F1)",
    "Teleport tool (Ctrl-F1)",
    "Quick-save (F2)",
    "Save menu (Ctrl-F2)",
    "Quick-load (F3)",
    "Load menu (Ctrl-F3)",
    "Tag debugger (F4)",
    "View/edit slice tree (Ctrl-F4)",
    "Data reload menu (F5)",
    "NPC info overlay (F6)",
    "Move the camera (F7)",
    "Debug menu (F8)",
    "Switch graphics backend (Ctrl-F8)",
    "Start script profiling (Ctrl-F9)",
    "Script debugger (F10)",
    "Toggle script logging (Ctrl-F10)",
    "Walk through walls (F11)",
    "Macro record/replay menu (Ctrl-F11)",
    "Screenshot (F12)",
    "Record .gif video (Ctrl-F12)",
    "Pause game (Pause)",
    "Increase tick rate (Ctrl +)",
    "Decrease tick rate (Ctrl -)",
    "[Hold down to speed up:] (Shift+Tab)",
    "Show frames-per-second (Ctrl ~)",
    "Toggle window resizability",
    "Set zoom to 1x",
    "Set zoom to 2x",
    "Set zoom to 3x",
    "Set zoom to 4x",
    "List slices to g_debug.txt",
    "Realign leader to grid",
    "(Experimental) Load translations",
    "Edit general preference bitsets",
    "Edit backcompat bitsets",
    "Show/test battle formations here",
    "Show/test any battle formation",
    "(Advanced) Manipulate gen() array",
    "(Advanced) Manipulate gmap() array",
    "Switch to debug mode (show errors)",
    "Mouse Options",
};

TEST_F(DebugKeys, TheMenuListsTheRowsThatExistInTableOrder) {
    DEBUG_MENU();
    ASSERT_EQ(menus_shown().size(), 1u);
    // This reference points into the vector and may dangle once the next DEBUG_MENU appends to it,
    // so the second menu is reached through menus_shown() again.
    const ShownMenu& shown = menus_shown()[0];
    EXPECT_EQ(shown.caption, "Debug Menu");
    EXPECT_EQ(shown.helpkey, "game_debug_menu");
    EXPECT_EQ(shown.escval, -1);
    EXPECT_EQ(shown.cursor, 0);
    EXPECT_EQ(shown.choices, MAP_MENU);

    TXT.SHOWING = YES;
    SCRIPTPROFILING = true;
    GEN[genDebugMode] = 1;
    DEBUG_MENU();
    // A text box drops the first six rows, the F1 to F3 ones, and puts a single F1 row in their
    // place: 41 - 6 + 1 = 36. The two replaced captions keep their positions.
    std::vector<std::string> want(MAP_MENU.begin() + 6, MAP_MENU.end());
    want.insert(want.begin(), "See textbox info (F1)");
    std::replace(want.begin(), want.end(), std::string("Start script profiling (Ctrl-F9)"),
                 std::string("Stop script profiling (Ctrl-F9)"));
    std::replace(want.begin(), want.end(), std::string("Switch to debug mode (show errors)"),
                 std::string("Switch to release mode (hide errors)"));
    EXPECT_EQ(menus_shown()[1].choices, want);
    EXPECT_EQ(want.size(), 36u);
}

TEST_F(DebugKeys, CancelRunsNothingAndTheCursorRemembersTheRowChosenLast) {
    set_debug_menu_default(3);
    // The answer -1 is the menu's escape value; it must leave the remembered row at 3 instead of
    // storing -1.
    menu_answers().push_back(-1);
    DEBUG_MENU();
    EXPECT_EQ(debug_menu_default(), 3);
    EXPECT_EQ(calls(), (std::vector<std::string>{"MULTICHOICE Debug Menu"}));

    // Row index 5 is the load menu; its picker finds no saves.
    menu_answers().push_back(11);  // "Debug menu (F8)": names its key and does nothing
    DEBUG_MENU();
    EXPECT_EQ(debug_menu_default(), 11);
    menu_answers().push_back(23);  // "[Hold down to speed up:] (Shift+Tab)"
    DEBUG_MENU();
    // This second call has no answer queued and cancels; it is there to record the cursor, 23,
    // that the call before it left.
    DEBUG_MENU();
    ASSERT_EQ(menus_shown().size(), 4u) << "neither opened another menu";
    EXPECT_EQ(menus_shown()[2].cursor, 11);
    EXPECT_EQ(menus_shown()[3].cursor, 23);
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 0);
}

TEST_F(DebugKeys, TheDebugModeRowsSwapEachOther) {
    choose("Switch to debug mode (show errors)");
    EXPECT_EQ(GEN[genDebugMode], 1);
    DEBUG_MENU();
    const auto& choices = menus_shown().back().choices;
    EXPECT_NE(std::find(choices.begin(), choices.end(), "Switch to release mode (hide errors)"), choices.end());
    EXPECT_EQ(std::find(choices.begin(), choices.end(), "Switch to debug mode (show errors)"), choices.end());
    choose("Switch to release mode (hide errors)");
    EXPECT_EQ(GEN[genDebugMode], 0);
}

TEST_F(DebugKeys, TheProfilingCaptionIsBuiltAfreshSoTheSecondWalkFindsIt) {
    // The chosen row is found by its text, so the caption must come out the same in the walk that
    // lists it and in the walk that runs it. It changes only once the action has flipped
    // SCRIPTPROFILING.
    choose("Start script profiling (Ctrl-F9)");
    EXPECT_TRUE(SCRIPTPROFILING);
    choose("Stop script profiling (Ctrl-F9)");
    EXPECT_FALSE(SCRIPTPROFILING);
}

}  // namespace
