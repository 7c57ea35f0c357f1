// Arrow sets and gamepad mappings, the virtual keyboard, the colour picker and
// the progress spinner, each modal one over the per-tick input schedule.
#include <gtest/gtest.h>

#include "backends/input.h"
#include "gamedata/general_reld.h"
#include "storage/reload.h"
#include "support/modal_sandbox.h"
#include "support/scoped.h"
#include "ui/pickers.h"

using namespace qeltest;

namespace {

TEST(ArrowSets, TheDefaultIsTheKeyboards) {
    EXPECT_EQ(DEFAULT_ARROWSET(), (ARROWSET{72, 77, 80, 75, 28, 57, 29, 1, 119}));
}

TEST(ArrowSets, AMappingNodeKeepsDefaultsForWhatItLacks) {
    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    RELOAD::NODE* pad = RELOAD::CREATENODE(doc.get(), "gamepad");
    RELOAD::SETROOTNODE(doc.get(), pad);
    RELOAD::SETCHILDNODE(pad, "UP", 0);
    {
        LogSandbox log;
        EXPECT_EQ(ARROWSET_FROM_RELOAD(pad), (ARROWSET{0, 77, 80, 75, 28, 0, 0, 1, 0}));
        EXPECT_TRUE(logged(log, "WARNING: gamepad node has no confirm, using default"));
        EXPECT_TRUE(logged(log, "WARNING: gamepad node has no cancel, using default"));
    }
    RELOAD::SETCHILDNODE(pad, "A", 130);
    RELOAD::SETCHILDNODE(pad, "X", 131);
    RELOAD::SETCHILDNODE(pad, "LEFT", 134);
    LogSandbox log;
    EXPECT_EQ(ARROWSET_FROM_RELOAD(pad), (ARROWSET{0, 77, 80, 134, 130, 0, 0, 0, 131}));
    EXPECT_FALSE(logged(log, "WARNING"));
}

TEST(ArrowSets, PlayersOutsideTheFourGetTheKeyboard) {
    LogSandbox log;
    EXPECT_EQ(ARROWSET_FOR_MULTIPLAYER_GAMEPAD(5), DEFAULT_ARROWSET());
    EXPECT_TRUE(logged(log, "arrowset_for_multiplayer_gamepad: failed to find node for player 5. "
                            "using default arrowset instead"));
}

TEST(ArrowSets, KeysCountOnlyWhenSet) {
    ModalSandbox m;
    ARROWSET a{};
    a.CONFIRM3 = scCtrl;
    a.CANCEL2 = scAlt;
    m.tick({scCtrl, scEsc});
    m.input.tick(55, false);
    EXPECT_EQ(KEYVAL_ARROWSET_CONFIRM(a), YES);
    EXPECT_EQ(KEYVAL_ARROWSET_CANCEL(a), NO);  // Esc is not in this set
    EXPECT_EQ(KEYVAL_ARROWSET_UP(a), NO);      // no key: never pressed
}

// ---- The virtual keyboard --------------------------------------------------------------------

TEST(VirtualKeyboard, TypesFromTheGridUpToTheLimit) {
    struct Case {
        std::string start;
        std::vector<int> keys;  // one tick each
        std::string want;
    } cases[] = {
        // Row 2, column 3 is "d"; at the limit a letter adds nothing; four lefts
        // reach the buttons on DEL, Down moves to DONE.
        {"AB", {scDown, scDown, scRight, scRight, scRight, scEnter, scEnter, scLeft, scLeft, scLeft, scLeft,
                scDown, scEnter},
         "ABd"},
        // Left from column 0 is DEL, which deletes.
        {"AB", {scLeft, scEnter, scDown, scEnter}, "A"},
        // Right from the buttons is column 0; up from row 0 wraps to row 6, left
        // from column 0 twice is column 12: "/", the last; right from it the buttons.
        {"", {scLeft, scRight, scUp, scLeft, scLeft, scEnter, scRight, scDown, scEnter}, "/"},
        // Cancel removes the last character, and on nothing only flashes.
        {"x", {scEsc, scEsc, scLeft, scDown, scEnter}, ""},
    };
    for (const Case& c : cases) {
        ModalSandbox m;
        for (int k : c.keys) m.tick({k});
        EXPECT_EQ(GAMEPAD_VIRTUAL_KEYBOARD(c.start, 3), c.want) << c.keys.size();
        EXPECT_EQ(m.overruns(), 0) << c.keys.size();
    }
}

TEST(VirtualKeyboard, AQuitRequestReturnsTheText) {
    ModalSandbox m;
    m.tick({scDown});
    SETQUITFLAG(true);
    EXPECT_EQ(GAMEPAD_VIRTUAL_KEYBOARD("Hero", -1, -1), "Hero");
    SETQUITFLAG(false);
}

TEST(VirtualKeyboard, AnUnknownPlayerTypesWithTheKeyboard) {
    ModalSandbox m;
    m.tick({scEnter});  // "A"
    m.tick({scLeft});
    m.tick({scDown});
    m.tick({scEnter});
    EXPECT_EQ(GAMEPAD_VIRTUAL_KEYBOARD("", -1, 9), "A");
    EXPECT_TRUE(logged(m.log, "WARNING: gamepad_virtual_keyboard: can't get arrowset for multi_player 9"));
    EXPECT_TRUE(logged(m.log, "gamepad_virtual_keyboard player=9"));
    EXPECT_TRUE(logged(m.log, "ArrowSet 72,77,80,75 confirm=28 cancel=1"));
}

// ---- The colour picker -----------------------------------------------------------------------

TEST(ColorBrowser, KeysAndTheMouse) {
    ModalSandbox m;
    {
        m.tick({scRight});
        m.tick({scEnter});
        EXPECT_EQ(COLOR_BROWSER_256(255), 240);  // (15, 15) wraps to (0, 15)
    }
    {
        TickInput& press = m.tick();
        press.mouse = XYPAIR(5, 5);
        press.buttons = MOUSERIGHT;
        m.tick();
        EXPECT_EQ(COLOR_BROWSER_256(255), 255);  // released outside the grid
    }
    {
        // Over cell (2, 3) a right click only moves the cursor; Enter picks it.
        TickInput& press = m.tick();
        press.mouse = XYPAIR(64 + 2 * 12 + 5, 3 * 12 + 5);
        press.buttons = MOUSERIGHT;
        m.tick();
        m.tick({scEnter});
        EXPECT_EQ(COLOR_BROWSER_256(0), 50);
    }
    {
        TickInput& press = m.tick();
        press.mouse = XYPAIR(64 + 15 * 12 + 1, 15 * 12 + 1);
        press.buttons = MOUSELEFT;
        m.tick();
        EXPECT_EQ(COLOR_BROWSER_256(7), 255);  // a left release over a square picks it
    }
    m.tick({scEsc});
    EXPECT_EQ(COLOR_BROWSER_256(7), 7);
    EXPECT_EQ(m.overruns(), 0);
}

// ---- The spinner -----------------------------------------------------------------------------

TEST(ProgressSpinner, AMetConditionDrawsNothingAndATimeOutEnds) {
    ModalSandbox m;
    const size_t presents = m.backend().presents.size();
    EXPECT_EQ(PROGRESS_SPINNER([] { return YES; }, "Working", 5.0), YES);
    EXPECT_EQ(m.backend().presents.size(), presents);

    const int32_t vis = GETVISPAGE();
    ModalSandbox::paint_backdrop(vis);
    const std::vector<uint8_t> before = ModalSandbox::pixels(vis);
    m.quiet(40);
    EXPECT_EQ(PROGRESS_SPINNER([] { return NO; }, "Waiting for nothing", 1.0), NO);
    EXPECT_EQ(m.overruns(), 0);
    const size_t ticks = m.input.ticks_played;
    EXPECT_GE(ticks, 18u);
    EXPECT_LE(ticks, 20u);
    EXPECT_GT(m.backend().presents.size(), presents);
    EXPECT_EQ(ModalSandbox::pixels(vis), before);
}

}  // namespace
