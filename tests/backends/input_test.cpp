// Key state bits, repeat, Alt, the merged keys, the controls, joysticks, the
// mouse state, the quit request and the waiting loops, played tick by tick
// through scripted devices.
#include "backends/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/input_script.h"
#include "support/reports.h"
#include "support/test_backend.h"

namespace {

using qeltest::ReportCatcher;
using qeltest::ScriptedInput;

// The scripted device holds what is pressed, and nothing changes for the engine until in.tick()
// runs one update. KEYVAL then answers in bits: 1 for held, 2 for a new press or a repeat, 4 for a
// new press. A fresh press therefore reads 7, a held key 1 and a repeat 3.
class Input : public ::testing::Test {
  protected:
    ReportCatcher reports;
    ScriptedInput in;
    void SetUp() override { in.tick(); }  // the first tick after a pause reads 255 ms
};

// Values of one key over consecutive ticks: script[i] is what the device
// reports before tick i.
enum Step { Up, Down, Tap, Press };

std::vector<int32_t> play(ScriptedInput& in, int key, const std::vector<Step>& steps,
                          double ms = 55) {
    std::vector<int32_t> seen;
    // Down has no branch: the key simply stays as an earlier Press left it.
    for (Step s : steps) {
        if (s == Up) in.release({key});
        if (s == Press) in.press({key});
        if (s == Tap) {
            // The key must not count as held at the tick, or the tap would look like an ordinary
            // press.
            in.release({key});
            in.taps.insert(key);
        }
        in.tick(ms);
        seen.push_back(KEYVAL(key));
    }
    return seen;
}

TEST_F(Input, KeyBitsOverTicks) {
    // A tap reads 6, new press and trigger without the held bit, since the key is up again by the
    // time of the tick. CapsLock is held for 13 ticks of 55 ms because an ordinary key starts
    // repeating at the eleventh.
    struct Case {
        const char* what;
        int key;
        std::vector<Step> steps;
        std::vector<int32_t> want;
    } cases[] = {
        {"tap between two ticks", scQ, {Tap, Up}, {6, 0}},
        {"press and hold", scQ, {Press, Down, Down, Up}, {7, 1, 1, 0}},
        {"CapsLock never repeats",
         scCapsLock,
         {Press, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down, Down},
         {7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(play(in, c.key, c.steps), c.want);
        in.tick();
    }
}

TEST_F(Input, AltAloneReadsAsOnePressOnRelease) {
    in.press({scUnfilteredAlt});
    std::vector<int32_t> alt;
    // While Alt is down only the held bit shows, as another key may still turn it into a
    // combination. The release at the third tick settles it and gives the press, 2 + 4 = 6.
    for (int i = 0; i < 3; i++) {
        if (i == 2) in.release({scUnfilteredAlt});
        in.tick();
        alt.push_back(KEYVAL(scAlt));
    }
    EXPECT_EQ(alt, (std::vector<int32_t>{1, 1, 6}));
    in.tick();
    EXPECT_EQ(KEYVAL(scAlt), 0);
}

TEST_F(Input, AltEnterGivesNeitherAnEnterNorAnAltPress) {
    in.press({scUnfilteredAlt});
    in.tick();
    // With Alt held, Enter and Ctrl read 1 instead of 7: they are down, but code waiting for a new
    // press does not see one.
    in.press({scEnter, scCtrl});
    in.tick();
    EXPECT_EQ(KEYVAL(scEnter), 1);
    EXPECT_EQ(KEYVAL(scCtrl), 1);
    in.release({scUnfilteredAlt, scEnter, scCtrl});
    in.tick();
    // Alt released on its own would read 6 here. The other keys pressed meanwhile have cancelled
    // that.
    EXPECT_EQ(KEYVAL(scAlt), 0);
}

TEST_F(Input, AltPressIsForgottenWhenTheWindowLosesFocus) {
    in.press({scUnfilteredAlt});
    in.tick();
    // As when the user switches windows with Alt+Tab: the release comes while the window is
    // unfocused and must not count as an Alt press.
    in.window.focused = 0;
    in.release({scUnfilteredAlt});
    in.tick();
    EXPECT_EQ(KEYVAL(scAlt), 0);
}

TEST_F(Input, FirstRepeatAtTheEleventhTickOf55Ms) {
    in.press({scQ});
    // The tick of the press counts its own 55 ms, so the tenth tick stands at 550 ms and the
    // eleventh at 605, the first one past the default wait. From there a rate of 55 ms gives a
    // repeat on each tick.
    std::vector<int> repeats;
    for (int t = 1; t <= 14; t++) {
        in.tick(55);
        if (t > 1 && KEYVAL(scQ) == 3) repeats.push_back(t);
    }
    EXPECT_EQ(repeats, (std::vector<int>{11, 12, 13, 14}));
    // A caller's own wait and rate.
    EXPECT_EQ(KEYVAL_EX(scQ, 2000, 100), 1);
    // Q has been held for 14 * 55 = 770 ms, short of both the 2000 ms above and the 5000 ms here.
    EXPECT_FALSE(SLOWKEY(scQ, 5000));
}

TEST_F(Input, KeyRepeatSettings) {
    // The wait of 100 ms is over by the second tick, which stands at 2 * 55 = 110 ms.
    SETKEYREPEAT(100, 0);  // a rate of 0 repeats on every tick past the wait
    in.press({scQ});
    std::vector<int32_t> seen;
    for (int t = 0; t < 4; t++) {
        in.tick(55);
        seen.push_back(KEYVAL(scQ));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{7, 3, 3, 3}));
    // Back to the defaults, as the setting is shared and would change the repeat times in later
    // tests.
    SETKEYREPEAT();
}

TEST_F(Input, ArrowKeysShareOneRepeatTimer) {
    in.press({scRight});
    // Twelve ticks take Right past its wait. Up then reads as a new press first and repeats on the
    // very next tick, where a timer of its own would make it wait for ten.
    for (int t = 0; t < 12; t++) in.tick(55);
    in.press({scUp});
    in.tick(55);
    EXPECT_EQ(KEYVAL(scUp), 7);
    in.tick(55);
    EXPECT_EQ(KEYVAL(scUp), 3) << "Up repeats on Right's timer";
}

TEST_F(Input, ElapsedTimeIsCapped) {
    // A long pause counts as 255 ms at most, so a single slow tick cannot carry a key far through
    // its repeat wait. Fractions are dropped: 16.4 becomes 16.
    in.tick(300);
    EXPECT_EQ(REAL_INPUT.elapsed_ms, 255);
    in.tick(0);
    EXPECT_EQ(REAL_INPUT.elapsed_ms, 0);
    in.tick(16.4);
    EXPECT_EQ(REAL_INPUT.elapsed_ms, 16);
}

TEST_F(Input, BadScancodesReportAndReadZero) {
    struct Case {
        // Lambdas without captures turn into plain function pointers, which gives three functions
        // with different parameters one shape for the table.
        int32_t (*query)(int32_t);
        int32_t code;
        const char* message;
    } cases[] = {
        {[](int32_t c) { return KEYVAL(c); }, 200, "KEYVAL_EX: bad scancode 200"},
        {[](int32_t c) { return KEYVAL(c); }, -9, "KEYVAL_EX: bad scancode -9"},
        {[](int32_t c) { return JOYKEYVAL(c, 0); }, 36, "JOYKEYVAL: bad scancode 36"},
        {[](int32_t c) { return KEYBD_TO_JOY_SCANCODE(c); }, 100,
         "KEYBD_TO_JOY_SCANCODE: Bad scancode 100"},
    };
    // A key is held so that the state is not blank, and a 0 below comes from the rejected code.
    in.press({scQ});
    in.tick();
    for (const auto& c : cases) {
        // Cleared for each row, so the count of 1 belongs to this row's message alone.
        reports.clear();
        EXPECT_EQ(c.query(c.code), 0) << c.message;
        EXPECT_EQ(reports.logged(c.message), 1) << reports.all();
    }
    // A joystick number out of range gives 0 as well.
    EXPECT_EQ(JOYKEYVAL(0, 4), 0);
}

TEST_F(Input, MergedKeys) {
    struct Case {
        int pressed, merged;
    } cases[] = {{scLeftShift, scShift}, {scRightShift, scShift}, {scNumpadEnter, scAnyEnter},
                 {scEnter, scAnyEnter},  {scLeftMeta, scMeta},    {scUnfilteredAlt, scAlt}};
    for (const auto& c : cases) {
        in.press({c.pressed});
        in.tick();
        // Only the held bit is compared, because Alt shows no new press while it is down.
        EXPECT_EQ(KEYVAL(c.merged) & 1, 1) << c.pressed;
        in.release({c.pressed});
        // Two ticks are needed for Alt: the first after the release still reads 6, its delayed
        // press, and only the second reads 0.
        in.tick();
        in.tick();
        EXPECT_EQ(KEYVAL(c.merged), 0) << c.pressed;
    }
}

TEST_F(Input, VirtualControlsFollowTheirKeysAndButtons) {
    struct Case {
        int key;  // keyboard scancode, or 1000 + joystick button key
        std::vector<int> controls;
    } cases[] = {
        {scUp, {ctlUp}},
        {scSpace, {ctlUse}},
        {scEnter, {ctlUse}},
        {scTab, {ctlMenu}},
        {scEsc, {ctlCancel, ctlMenu}},
        {1000 + 0, {ctlUse}},
        {1000 + 1, {ctlCancel, ctlMenu}},
        {1000 + JOY_DOWN, {ctlDown}},
    };
    for (const auto& c : cases) {
        if (c.key >= 1000) {
            // Button n is bit n of buttons_down, so 1000 + 1 sets 1 << 1 = 2. Down is no button
            // and is made with the stick, whose second axis grows downwards.
            const int jk = c.key - 1000;
            if (jk < 32) in.joystick.buttons_down = 1u << jk;
            if (jk == JOY_DOWN) in.joystick.axes[1] = 1000;
        } else {
            in.press({c.key});
        }
        in.tick();
        // Goes through the whole range of controls, so a key that sets one too many fails just
        // like a key that sets one too few.
        for (int ctl = ctlMenu; ctl <= ctlUp; ctl++) {
            const bool want =
                std::find(c.controls.begin(), c.controls.end(), ctl) != c.controls.end();
            EXPECT_EQ(KEYVAL(ctl), want ? 7 : 0) << "key " << c.key << " control " << ctl;
        }
        EXPECT_EQ(KEYVAL(ctlAny), 7) << c.key;
        in.release({c.key});
        in.joystick = IOJOYSTICKSTATE{};
        // A fresh state has no axes, and axes past num_axes read as 0, so the stick row would not
        // register without this.
        in.joystick.info.num_axes = 2;
        // The first tick delivers the release and the second leaves the controls at 0, so the next
        // row can expect a new press of 7.
        in.tick();
        in.tick();
    }
}

TEST_F(Input, ControlsRepeatLikeTheirKeys) {
    in.press({scDown});
    std::vector<int32_t> seen;
    for (int t = 1; t <= 11; t++) {
        in.tick(55);
        seen.push_back(KEYVAL(ctlDown));
    }
    // The same course as for a plain key: a press, nine held ticks, and a repeat at the eleventh.
    EXPECT_EQ(seen, (std::vector<int32_t>{7, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}));
    EXPECT_EQ(KEYVAL_EX(ctlDown, 5000, 55), 1) << "a temporary control array with a longer wait";
}

TEST_F(Input, JoystickDirectionsFromTheStick) {
    // What counts is the distance from the centre, at least 500, and not each axis alone. 354 on
    // both axes gives the root of 250632, about 500.6, and sets two directions although neither
    // axis reaches 500. With 353 it is about 499.2, and nothing is set.
    struct Case {
        int x, y;
        std::vector<int> dirs;
    } cases[] = {
        {1000, 0, {JOY_RIGHT}},
        {-1000, 0, {JOY_LEFT}},
        {0, -1000, {JOY_UP}},
        {0, 1000, {JOY_DOWN}},
        {354, -354, {JOY_RIGHT, JOY_UP}},  // 45 degrees, distance 500.6
        {353, -353, {}},                   // just under the threshold
        {500, 0, {JOY_RIGHT}},             // exactly the threshold counts
        {-700, 700, {JOY_LEFT, JOY_DOWN}},
    };
    for (const auto& c : cases) {
        in.joystick.axes[0] = c.x;
        in.joystick.axes[1] = c.y;
        in.tick();
        for (int d = JOY_LEFT; d <= JOY_DOWN; d++) {
            const bool want = std::find(c.dirs.begin(), c.dirs.end(), d) != c.dirs.end();
            EXPECT_EQ(JOYKEYVAL(d, 0), want ? 7 : 0) << c.x << "," << c.y << " dir " << d;
        }
        EXPECT_EQ(JOYSTICK_AXIS(0, 0), c.x);
        // Centred for one tick, so that a direction the next row uses again reads as a new press.
        in.joystick.axes[0] = in.joystick.axes[1] = 0;
        in.tick();
    }
    EXPECT_EQ(JOYSTICK_AXIS(2, 0), 0) << "beyond the joystick's axes";
    EXPECT_EQ(JOYSTICK_AXIS(0, 4), 0);
    // Without such a joystick the value queries give 0, but this one gives a null pointer that a
    // caller must check for.
    EXPECT_EQ(JOYSTICK_INFO(4), nullptr);
}

TEST_F(Input, JoystickButtonsHatsAndTapsThroughTheKeyboardCodes) {
    in.joystick.hats[0] = 4;              // up
    in.joystick.buttons_down = 1u << 16;  // button 17
    in.tick();
    EXPECT_EQ(KEYVAL(scJoyUp), 7);
    EXPECT_EQ(KEYVAL(scJoyButton17), 7);
    in.tick();
    EXPECT_EQ(KEYVAL(scJoyUp), 1);
    in.joystick = IOJOYSTICKSTATE{};
    // buttons_down is 0 here, so the press is known only from buttons_new. It reads 4 alone,
    // unlike a keyboard tap, which reads 6, and the Use control passes the same value on.
    in.joystick.buttons_new = 1u << 2;  // button 3 pressed and released between ticks
    in.tick();
    EXPECT_EQ(KEYVAL(scJoyButton1 + 2), 4);
    EXPECT_EQ(KEYVAL(ctlUse), 4);
    // The first argument lets joystick buttons count; with false the same press goes unseen.
    EXPECT_EQ(ANYKEYPRESSED(true, false, 1), scJoyButton1 + 2);
    EXPECT_EQ(ANYKEYPRESSED(false, false, 1), 0);
}

TEST_F(Input, OldJoystickReaderScalesItsAxes) {
    // Without the newer function the input code falls back to Io_readjoysane, whose axes run to
    // 100. They are multiplied by 10, so -80 becomes -800, which is past the 500 needed for a
    // direction.
    Io_get_joystick_state = nullptr;
    Io_readjoysane = [](int joynum, int* button, int* x, int* y) {
        if (joynum != 1) return 0;
        *button = 1;
        *x = -80;
        *y = 0;
        return 1;
    };
    in.tick();
    EXPECT_EQ(JOYKEYVAL(JOY_LEFT, 1), 7);
    EXPECT_EQ(JOYKEYVAL(0, 1), 7);
    EXPECT_EQ(REAL_INPUT.joys[1].state.axes[0], -800);
}

TEST_F(Input, ClearingKeysKeepsOnlyTheDownBit) {
    in.press({scQ, scW});
    in.mouse_x = 5;
    in.clicks = MOUSELEFT;
    in.tick();
    in.tick();
    // The two ticks before have worn the new presses down to held keys. Pressing again brings the
    // bits back, so that there is something to clear.
    in.press({scQ, scW});
    in.clicks = MOUSELEFT;
    in.tick();
    CLEARKEY(scQ);
    EXPECT_EQ(KEYVAL(scQ), 1);
    EXPECT_EQ(KEYVAL(scW), 7);
    CLEARKEYS();
    EXPECT_EQ(KEYVAL(scW), 1);
    EXPECT_EQ(KEYVAL(ctlAny) & 6, 0);
    EXPECT_EQ(READMOUSE().clicks, 0);
    // Held time zeroed: the repeat waits its full time again.
    for (int t = 0; t < 9; t++) {
        in.tick(55);
        // Below 2 means neither a repeat nor a new press. Nine ticks make 495 ms, still inside the
        // default wait when counted from zero.
        EXPECT_LT(KEYVAL(scW), 2) << t;
    }
}

TEST_F(Input, AnyKeyPressedSkipsLockAndAltKeys) {
    in.press({scCapsLock, scLeftAlt});
    in.tick();
    EXPECT_EQ(ANYKEYPRESSED(), 0);
    in.press({scZ});
    in.tick();
    EXPECT_EQ(ANYKEYPRESSED(), scZ);
    EXPECT_EQ(ANYKEYPRESSED(true, true, 0), scZ);
    EXPECT_EQ(ANYKEYPRESSED(true, true, 7), 0);
}

// ---- Mouse -------------------------------------------------------------------------------

TEST_F(Input, ClickDragAndReleaseOverTicks) {
    in.tick();  // the window has been focused since the previous update
    // The click at x = 10 starts the age at 1. Moving to 13 turns it into a drag, but that first
    // move is not added to drag_dist; the next one is, 17 - 13 = 4. The release tick still shows
    // the age and the distance, and the tick after it clears them.
    struct Row {
        int buttons, x;
        int32_t clicks, held, release, dragging, age, drag_dist;
    } rows[] = {
        {1, 10, 1, 1, 0, 0, 1, 0}, {1, 13, 0, 1, 0, 1, 2, 0}, {1, 17, 0, 1, 0, 1, 3, 4},
        {0, 17, 0, 0, 1, 0, 4, 4}, {0, 17, 0, 0, 0, 0, 0, 0},
    };
    int last = 0;
    for (const auto& r : rows) {
        in.buttons = r.buttons;
        // Buttons that are down now and were not before: 1 & ~0 = 1 in the first row, 1 & ~1 = 0
        // in the next.
        in.clicks = (r.buttons & ~last);
        last = r.buttons;
        in.mouse_x = r.x;
        in.tick();
        const MOUSEINFO& m = READMOUSE();
        SCOPED_TRACE(r.x);
        EXPECT_EQ(m.clicks, r.clicks);
        EXPECT_EQ(m.buttons, r.held);
        EXPECT_EQ(m.release, r.release);
        EXPECT_EQ(m.dragging, r.dragging);
        EXPECT_EQ(m.left_click_age, r.age);
        EXPECT_EQ(m.drag_dist, r.drag_dist);
    }
    EXPECT_EQ(READMOUSE().clickstart.X, 10);
}

TEST_F(Input, MouseReleaseIsWhatAnyKeyPressedSees) {
    // Gives the window one focused update first, as a click in the update that brings the focus is
    // dropped.
    in.tick();
    in.buttons = in.clicks = MOUSELEFT;
    in.tick();
    // With a last argument of 1 the held button is not reported, and its release below is. With 0
    // it is reported while still held.
    EXPECT_EQ(ANYKEYPRESSED(false, true, 1), 0);
    EXPECT_EQ(ANYKEYPRESSED(false, true, 0), scMouseBase);
    in.buttons = 0;
    in.tick();
    EXPECT_EQ(ANYKEYPRESSED(false, true, 1), scMouseBase);
}

TEST_F(Input, TheClickThatFocusesTheWindowIsSwallowed) {
    in.window.focused = 0;
    in.tick();
    in.window.focused = 1;
    in.buttons = in.clicks = MOUSERIGHT;
    in.tick();
    EXPECT_EQ(READMOUSE().clicks, 0);
    EXPECT_EQ(READMOUSE().buttons, 0);
    // A button still held one tick later is an ordinary held button again.
    in.tick();
    EXPECT_EQ(READMOUSE().buttons, MOUSERIGHT);
}

TEST_F(Input, WheelNotchesAndHalfNotches) {
    struct Row {
        int backend_total;
        // The backend's total counts the other way, so its sign is turned. A notch is 120, and
        // clicks are the change in whole notches of the total: 180 still holds one, so the half
        // notch gives 0, and 240 holds two, so the next half gives 1. Going back to 0 gives -2.
        int32_t wheel, delta, clicks;
    } rows[] = {{-120, 120, 120, 1}, {-180, 180, 60, 0}, {-240, 240, 60, 1}, {0, 0, -240, -2}};
    for (const auto& r : rows) {
        in.wheel = r.backend_total;
        in.tick();
        EXPECT_EQ(READMOUSE().wheel, r.wheel) << r.backend_total;
        EXPECT_EQ(READMOUSE().wheel_delta, r.delta) << r.backend_total;
        EXPECT_EQ(READMOUSE().wheel_clicks, r.clicks) << r.backend_total;
    }
}

TEST_F(Input, MouseMovementAndActivity) {
    in.mouse_x = 3;
    in.mouse_y = 4;
    in.tick();
    EXPECT_TRUE(READMOUSE().moved);
    // The straight distance: 3 across and 4 down make 5.
    EXPECT_EQ(READMOUSE().moved_dist, 5);
    EXPECT_TRUE(READMOUSE().active);
    in.window.mouse_over = 0;
    in.tick();
    EXPECT_FALSE(READMOUSE().moved);
    EXPECT_FALSE(READMOUSE().active);
}

TEST_F(Input, CursorVisibility) {
    // Static because a lambda without captures cannot reach a local vector. It outlives the test,
    // hence the clear() for a repeated run.
    static std::vector<int> sent;
    sent.clear();
    Io_setmousevisibility = [](int v) { sent.push_back(v); };
    HIDEMOUSECURSOR();
    EXPECT_EQ(GETCURSORVISIBILITY(), 0);
    SHOWMOUSECURSOR();
    EXPECT_EQ(GETCURSORVISIBILITY(), -1);
    // 1 is not a valid setting: it is reported, the old value stays, and nothing goes to the
    // backend, as the list of sent values at the end confirms.
    SETCURSORVISIBILITY(1);
    EXPECT_EQ(GETCURSORVISIBILITY(), -1);
    // The message may come as a report or as a log line; the sum checks that it came exactly once.
    EXPECT_EQ(reports.count(errShowBug, "Bad setcursorvisibility(1) call") +
                  reports.logged("Bad setcursorvisibility(1) call"),
              1)
        << reports.all();
    DEFAULTMOUSECURSOR();
    EXPECT_EQ(GETCURSORVISIBILITY(), -2);
    EXPECT_EQ(sent, (std::vector<int>{0, -1, -2}));
    Io_setmousevisibility = nullptr;
}

TEST(InputMouseRect, GrabsRetitleOnlyUnderSdlAndSoftwin) {
    ReportCatcher reports;
    qeltest::GraphicsSandbox gfx;
    ScriptedInput in;
    const std::string saved_backend = GFXBACKEND;
    SETWINDOWTITLE("Game");
    struct Case {
        const char* backend;
        bool retitles;
    } cases[] = {{"sdl", true}, {"softwin", true}, {"directx", false}};
    for (const auto& c : cases) {
        GFXBACKEND = c.backend;
        gfx.backend().titles.clear();
        // Outside the rectangle on both axes, so setting it must pull the position to 319 and 0 at
        // once. That holds for every backend in the table; only the title and the grab request
        // differ.
        in.mouse_x = 500;
        in.mouse_y = -5;
        in.tick();
        MOUSERECT(0, 319, 0, 199);
        EXPECT_EQ(READMOUSE().x, 319) << c.backend;
        EXPECT_EQ(READMOUSE().y, 0) << c.backend;
        EXPECT_EQ(MOUSE_GRAB_REQUESTED, c.retitles) << c.backend;
        MOUSERECT(-1, -1, -1, -1);
        EXPECT_FALSE(MOUSE_GRAB_REQUESTED);
        const std::vector<std::string> want =
            c.retitles ? std::vector<std::string>{"Game (ScrlLock to free mouse)", "Game"}
                       : std::vector<std::string>{};
        EXPECT_EQ(gfx.backend().titles, want) << c.backend;
    }
    GFXBACKEND = saved_backend;
}

// ---- Quit request and events ----------------------------------------------------------------

TEST_F(Input, BackendEvents) {
    EXPECT_EQ(post_event(1, 0, 0), 0);
    EXPECT_TRUE(USER_TOGGLED_FULLSCREEN);
    // An unknown event is logged and answered with the smallest 32-bit integer, which sets it
    // apart from the 0 of a handled one.
    EXPECT_EQ(post_event(7, 3, 4), -2147483648);
    EXPECT_EQ(reports.logged("post_event: unknown event 7 3 4"), 1) << reports.all();
    EXPECT_FALSE(GETQUITFLAG());
    EXPECT_EQ(post_event(0, 0, 0), 0);
    EXPECT_TRUE(GETQUITFLAG());
    // Lowered so that the second way of asking, the terminate signal, is checked from a clean
    // start.
    SETQUITFLAG(false);
    post_terminate_signal();
    EXPECT_TRUE(GETQUITFLAG());
    // The flag is global, and the wait loops would end the test program if it stayed up.
    SETQUITFLAG(false);
}

// Each runs in a child process over the test backend's scripted keys and must
// end it with exit code 0. Like the main loop's exit, graphics are shut down
// on the way out.
void shut_down_graphics() {
    RESTOREMODE();
}
void quit_by_keys_in_main_loop() {
    qeltest::GraphicsSandbox gfx;
    input_hooks.graceful_exit = shut_down_graphics;
    // Each entry is the set of keys held at one poll. The keys are added one by one, and only the
    // last set, with Esc, is the full combination.
    gfx.backend().key_script = {{}, {scPageUp}, {scPageUp, scPageDown}};
    gfx.backend().key_script.push_back({scPageUp, scPageDown, scEsc});
    for (int i = 0; i < 10; i++) {
        SETWAIT(55);
        SETKEYS();
        DOWAIT();
    }
    // Ten ticks are more than the script needs, so coming here means the combination went
    // unnoticed.
    std::exit(3);
}

void quit_by_keys_in_wait_loop() {
    qeltest::GraphicsSandbox gfx;
    input_hooks.graceful_exit = shut_down_graphics;
    // All three keys arrive together while the loop waits for a key. It has to end the program and
    // not return one of them.
    gfx.backend().key_script = {{}, {}, {}, {scPageUp, scPageDown, scEsc}};
    WAITFORANYKEY();
    std::exit(3);
}

void quit_by_close_in_wait_loop() {
    qeltest::GraphicsSandbox gfx;
    input_hooks.graceful_exit = shut_down_graphics;
    // Q arrives at the third poll so that a wait that ignores the quit request returns and the
    // process ends with 3 instead of hanging.
    gfx.backend().key_script = {{}, {}, {scQ}};
    post_terminate_signal();  // the window's close button
    WAITFORKEYRELEASE();
    WAITFORANYKEY();
    std::exit(3);
}

TEST(InputQuit, PageUpPageDownEscOrCloseEndTheProgram) {
    // The threadsafe style starts the test program anew for each child instead of only forking, so
    // threads of the parent cannot leave a lock held in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(quit_by_keys_in_main_loop(), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(quit_by_keys_in_wait_loop(), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(quit_by_close_in_wait_loop(), ::testing::ExitedWithCode(0), "");
}

TEST(InputWait, WaitForAnyKeyReturnsTheNewPress) {
    ReportCatcher reports;
    qeltest::GraphicsSandbox gfx;
    // Starts without held keys, so that Q in the third entry is a new press. The later entries
    // keep it down, as a real key would be.
    RESET_INPUT_STATE();
    gfx.backend().key_script = {{}, {}, {scQ}, {scQ}, {scQ}};
    EXPECT_EQ(WAITFORANYKEY(), scQ);
    // Q is still down at this point, and the next test must not find it.
    RESET_INPUT_STATE();
}

TEST_F(Input, InterruptingKeypressSeesPressesWithoutTouchingTheInputState) {
    EXPECT_FALSE(INTERRUPTING_KEYPRESS());
    in.press({scM});
    EXPECT_TRUE(INTERRUPTING_KEYPRESS());
    // The check asks the device directly. No tick has run, so the engine's own state still shows M
    // as up.
    EXPECT_EQ(KEYVAL(scM), 0);
    in.clicks = MOUSELEFT;
    EXPECT_TRUE(INTERRUPTING_KEYPRESS());
}

}  // namespace
