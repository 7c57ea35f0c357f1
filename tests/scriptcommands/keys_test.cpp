// Key waits, the scripts' key state and the key-press script, over scripted
// input played one tick at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/input.h"
#include "game/gameseams.h"
#include "game/moresubs_reset.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "scriptcommands/scriptcommands_testing.h"

namespace cmdtest {
namespace {

// The global that the key-press script counts up, once a run.
constexpr int32_t KEYPRESS_RUNS = 9;
constexpr int32_t cmdWaitForKey = 9, cmdWaitForScancode = 244, cmdKeyval = 30, cmdNewKeypress = 677;

// Keys that go down in this very tick. held() gives keys that are down without a new press, and
// the waits and key commands answer the two differently.
TickInput pressed(std::vector<int> keys) {
    TickInput t;
    t.press = std::move(keys);
    return t;
}
TickInput held(std::vector<int> keys) {
    TickInput t;
    t.hold = std::move(keys);
    return t;
}

// Fixture that feeds one tick of made-up input at a time. Waits are started with start_command()
// and moved on with tick(), then checked through resumed() and GLOBAL[VALUE]; plain key commands
// go through value_during().
class Keys : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        saved_cc_ = SCRIPTS_USE_CC_SCANCODES;
    }
    void TearDown() override {
        // The scancode mode and the two preference bits are shared state that tests here change.
        // One test ends with bit 47 still on, so clearing them here is what keeps it out of the
        // next.
        SCRIPTS_USE_CC_SCANCODES = saved_cc_;
        SETPREFBIT(24, NO);
        SETPREFBIT(47, NO);
        CommandTest::TearDown();
    }
    // The command's value during a tick of this input.
    int32_t value_during(const TickInput& input, int32_t id, std::vector<int32_t> args) {
        // The input must be played before the call, as the command reads the key state of the
        // current tick.
        m.input.play(input);
        return call(id, args);
    }

    bool saved_cc_ = true;
};

TEST_F(Keys, OldScriptsPassedSmallNumbersForTheControls) {
    // In this mode the argument of the key wait is read as a control number where it is a known
    // one; the scancode wait is not affected.
    SCRIPTS_USE_CC_SCANCODES = false;
    start_command(cmdWaitForKey, {4});
    tick(pressed({30}));
    EXPECT_FALSE(resumed()) << "4 waits for the use control";
    tick(pressed({scSpace}));
    EXPECT_TRUE(resumed());
    // A wait for a given key or control leaves 0; an any-key wait leaves the scancode that ended
    // it, as 31 below.
    EXPECT_EQ(GLOBAL[VALUE], 0);

    start_command(cmdWaitForKey, {99});
    // A tick with nothing down lets the space key go, and shows that the wait does not end by
    // itself.
    tick(held({}));
    EXPECT_FALSE(resumed());
    tick(pressed({31}));
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GLOBAL[VALUE], 31) << "99 is any key";
    EXPECT_TRUE(reports_.empty()) << all_reports();

    // In the old mode 30 names no control. The wait becomes an any-key wait, so key 44 ends it,
    // and the script's writer is told once at level 5.
    start_command(cmdWaitForKey, {30});
    ASSERT_EQ(reports_.size(), 1u) << all_reports();
    EXPECT_EQ(reports_[0].level, 5);
    EXPECT_EQ(reports_[0].text,
              "You wrongly passed a scancode (eg. key:space) to the 'wait for key' command. This was equivalent to "
              "'anykey', but 'wait for key' now genuinely supports scancodes. if you reimport your scripts, this "
              "will wait for that key instead of for anykey.");
    tick(pressed({44}));
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GLOBAL[VALUE], 44);

    // waitforscancode is never translated: 4 is the key "3".
    start_command(cmdWaitForScancode, {4});
    tick(pressed({scSpace}));
    EXPECT_FALSE(resumed());
    tick(pressed({4}));
    EXPECT_TRUE(resumed());
}

TEST_F(Keys, CurrentScriptsWaitForTheScancodeGiven) {
    SCRIPTS_USE_CC_SCANCODES = true;
    // The same argument as in the old-mode test, but now it means scancode 30 itself: 31 does not
    // end the wait and nothing is reported.
    start_command(cmdWaitForKey, {30});
    tick(pressed({31}));
    EXPECT_FALSE(resumed());
    tick(held({30}));
    EXPECT_FALSE(resumed()) << "held, not pressed this tick";
    // Key 30 is released for a tick so that the next one counts as a fresh press.
    tick(pressed({}));
    tick(pressed({30}));
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GLOBAL[VALUE], 0);

    // A scancode that does not exist could never be pressed, so the script would hang. The command
    // reports it and lets the script go on at once with 0.
    for (int32_t bad : {200, -9, 164}) {
        SCOPED_TRACE(bad);
        reports_.clear();
        start_command(cmdWaitForScancode, {bad});
        EXPECT_TRUE(resumed()) << "no wait";
        EXPECT_EQ(GLOBAL[VALUE], 0);
        EXPECT_TRUE(reported(5, "Unrecognised scancode " + std::to_string(bad))) << all_reports();
    }
}

TEST_F(Keys, AltEndsACancelWaitAndAnAnyKeyWait) {
    // The negative numbers name controls: -7 is cancel, which key 30 does not trigger, and -1 is
    // any key.
    start_command(cmdWaitForKey, {-7});
    tick(pressed({30}));
    EXPECT_FALSE(resumed());
    tick(pressed({scUnfilteredAlt}));
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GLOBAL[VALUE], 0);

    start_command(cmdWaitForKey, {-1});
    tick(pressed({scUnfilteredAlt}));
    EXPECT_TRUE(resumed());
    // As an any-key wait it hands back the key, here Alt's scancode, where the cancel wait above
    // gave 0.
    EXPECT_EQ(GLOBAL[VALUE], scUnfilteredAlt);
}

TEST_F(Keys, WithTouchTextBoxesAClickAndAKeyEndTheWaitOnce) {
    GET_GEN_BOOL("/mouse/click_textboxes");  // makes the general data
    SET_GEN_BOOL("/mouse/click_textboxes", true);
    // Stops the test here if the setting did not take, since a click would then not end the wait.
    ASSERT_EQ(USE_TOUCH_TEXTBOXES(), YES);
    TXT.SHOWING = YES;
    tick(held({}));  // the window's first click only focuses it
    start_command(cmdWaitForKey, {-1});
    // Key and click arrive in the same tick. A value of 0 and not 30 shows that the click was
    // taken first and the key did not end the wait a second time.
    TickInput both = pressed({30});
    both.buttons = MOUSELEFT;
    tick(both);
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GLOBAL[VALUE], 0) << "the click ended it";
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // Both are shared state, so they are put back for the tests that follow.
    TXT.SHOWING = NO;
    SET_GEN_BOOL("/mouse/click_textboxes", false);
}

TEST_F(Keys, AKeysStateHoldsItsTwinsAndItsControls) {
    struct Case {
        int32_t key;
        int held_key;
        int prefbit;  // that stops the merge
    };
    // Each row asks for key while only held_key is down. Most pairs stand in both directions; rows
    // with 74 and 78 have only one. The last row joins 28 to the space bar through the use
    // control, which is governed by bit 47 and not 24.
    const Case cases[] = {
        {72, 105, 24}, {105, 72, 24}, {71, 104, 24}, {83, 116, 24}, {74, 107, 24}, {78, 111, 24},
        {53, 102, 24}, {102, 53, 24}, {28, 103, 24}, {103, 28, 24}, {69, 118, 24}, {118, 69, 24},
        {28, scSpace, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " with " + std::to_string(c.held_key) + " held");
        // A fresh press of the twin reads as 3 and a held one as 1, the same values the key itself
        // would give.
        EXPECT_EQ(value_during(pressed({c.held_key}), cmdKeyval, {c.key}), 3);
        EXPECT_EQ(value_during(held({c.held_key}), cmdKeyval, {c.key}), 1);
        SETPREFBIT(c.prefbit, YES);
        // With its preference bit on, the key no longer sees its twin, though that is still down.
        EXPECT_EQ(value_during(held({c.held_key}), cmdKeyval, {c.key}), 0);
        SETPREFBIT(c.prefbit, NO);
    }
    // No twin: the up control, the numeric pad's minus and plus from their keys.
    EXPECT_EQ(value_during(held({74}), cmdKeyval, {107}), 0);
    // The merge runs one way here: the table has 78 answering for a held 111, but 111 does not
    // answer for 78.
    EXPECT_EQ(value_during(held({78}), cmdKeyval, {111}), 0);

    // The up control driven by the joystick.
    m.input.joystick.axes[1] = -1000;
    // The stick has just been pushed up, so the first tick reads as a new press, 3, and the second
    // as held, 1, with no key down in either.
    EXPECT_EQ(value_during(held({}), cmdKeyval, {72}), 3);
    EXPECT_EQ(value_during(held({}), cmdKeyval, {72}), 1);
    SETPREFBIT(47, YES);
    EXPECT_EQ(value_during(held({}), cmdKeyval, {72}), 0);
    m.input.joystick.axes[1] = 0;
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(Keys, KeyStatesOfTheKeyCommands) {
    struct Case {
        int32_t id;
        int32_t on_press, while_held;
    };
    // keyval tells a press (3) from a hold (1), 235 gives 1 for both, and the last two answer only
    // in the tick of the press.
    const Case cases[] = {{cmdKeyval, 3, 1}, {235, 1, 1}, {676, 1, 0}, {cmdNewKeypress, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(value_during(pressed({30}), c.id, {30, 0}), c.on_press);
        EXPECT_EQ(value_during(held({30}), c.id, {30, 0}), c.while_held);
        // Reads 0 with no key down, and also releases key 30 so that the next row's press is a new
        // one.
        EXPECT_EQ(value_during(held({}), c.id, {30, 0}), 0);
        EXPECT_EQ(GAM.PAD.SCRIPT_WANTS_KEYS, 9) << "a script reads keys: half a second of 55 ms ticks";
        // Set back to 0 so that each row has to prove its own command raises the counter: 9 ticks
        // of 55 ms are 495 ms.
        GAM.PAD.SCRIPT_WANTS_KEYS = 0;
    }
    EXPECT_EQ(value_during(held({30}), cmdKeyval, {200}), 0);
    EXPECT_TRUE(reported(4, "keyval: invalid scancode keyval(200)")) << all_reports();
}

// Adds a key-press script that counts its runs in a global, so a test can tell from one number how
// often the trigger fired.
class KeypressScript : public Keys {
  protected:
    void SetUp() override {
        Keys::SetUp();
        put(KEYPRESS_SCRIPT, do_({inc(KEYPRESS_RUNS, num(1))}));
        // No default, so at first only the map's word GMAP[15] can name the script.
        GEN[genDefaultOnKeypressScript] = 0;
        GLOBAL[KEYPRESS_RUNS] = 0;
    }
    // The tick's input, the key-press trigger as the spine calls it, the scripts.
    void play_tick(const TickInput& input) {
        // The order matters: the trigger looks at this tick's input and starts the script, and the
        // tick after it runs the script so the count goes up.
        m.input.play(input);
        TRIGGER_ONKEYPRESS_SCRIPT();
        tick();
    }
    static constexpr int32_t KEYPRESS_SCRIPT = 40;
};

TEST_F(KeypressScript, RunsOnEveryTickAKeyIsHeld) {
    GMAP[15] = KEYPRESS_SCRIPT;
    play_tick(pressed({30}));
    // A held key fires again each tick: one press and two holds make 3 runs, and the empty tick
    // adds none.
    play_tick(held({30}));
    play_tick(held({30}));
    play_tick(held({}));
    EXPECT_EQ(GLOBAL[KEYPRESS_RUNS], 3);

    // The game's default when the map names none; a negative one means none.
    GMAP[15] = 0;
    GEN[genDefaultOnKeypressScript] = KEYPRESS_SCRIPT;
    play_tick(held({30}));
    EXPECT_EQ(GLOBAL[KEYPRESS_RUNS], 4);
    // The default is still set from the lines above, so the count staying at 4 shows that -1
    // overrules it.
    GMAP[15] = -1;
    play_tick(held({30}));
    EXPECT_EQ(GLOBAL[KEYPRESS_RUNS], 4);
}

TEST_F(KeypressScript, NotWhileAScriptWaitsForAKeyButWhileOneWaitsForAScancode) {
    GMAP[15] = KEYPRESS_SCRIPT;
    // The wait is for 44 while 30 is held, so it stays open through both ticks and keeps the
    // script from running.
    start_command(cmdWaitForKey, {44});
    play_tick(held({30}));
    play_tick(held({30}));
    EXPECT_EQ(GLOBAL[KEYPRESS_RUNS], 0);
    // Ends the waiting script; left in place, it would go on blocking the trigger in the second
    // half.
    KILLALLSCRIPTS();

    // A wait by scancode does not block the trigger. The counter was still 0, so two ticks give 2.
    start_command(cmdWaitForScancode, {44});
    play_tick(held({30}));
    play_tick(held({30}));
    EXPECT_EQ(GLOBAL[KEYPRESS_RUNS], 2);
}

}  // namespace
}  // namespace cmdtest
