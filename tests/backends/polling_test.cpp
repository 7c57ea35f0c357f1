// The polling thread that latches key and mouse presses for backends that
// only say what is down now, and the global hotkeys of every tick.
#include "backends/polling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "backends/input.h"
#include "backends/replay.h"
#include "graphics/allmodex.h"
#include "support/fixtures.h"
#include "support/input_script.h"
#include "support/reports.h"
#include "support/scoped_hooks.h"

namespace {

using qeltest::ReportCatcher;
using qeltest::ScriptedInput;

TEST(Polling, ConvertingBit3ToKeyBits) {
    struct Case {
        int in, out;
    } cases[] = {
        {0, 0},  {8, 3},  // newly down
        {9, 1},           // still down
        {1, 0},           // released
        {3, 2},           // released, but its press is not handed out yet
        {10, 3}, {11, 3}, {2, 2}, {4 | 8, 3}, {16 | 1, 0},
    };
    for (const auto& c : cases) {
        int k = c.in;
        KEYSTATE_CONVERT_BIT3_TO_KEYBITS(&k, 1);
        EXPECT_EQ(k, c.out) << c.in;
    }
}

// A device that only answers what is down at the moment of asking; it counts
// the questions the polling thread (not the test's own thread) asks.
std::atomic<int> held_key{0};
std::atomic<int> held_buttons{0};
std::thread::id test_thread;
std::atomic<int> polled_keys{0}, polled_mouse{0};
void updatekeys(int* keybd) {
    if (std::this_thread::get_id() != test_thread) polled_keys++;
    if (int k = held_key.load()) keybd[k] |= 8;
}
void getmouse(int* x, int* y, int* wheel, int* buttons) {
    if (std::this_thread::get_id() != test_thread) polled_mouse++;
    *x = *y = *wheel = 0;
    *buttons = held_buttons.load();
}

class PollingThread : public ::testing::Test {
  protected:
    ReportCatcher reports;
    ScriptedInput in;
    void SetUp() override {
        held_key = 0;
        held_buttons = 0;
        test_thread = std::this_thread::get_id();
        polled_keys = polled_mouse = 0;
        std::fill(std::begin(POLLTHREAD.keybdstate), std::end(POLLTHREAD.keybdstate), 0);
        POLLTHREAD.mousebuttons = POLLTHREAD.mouselastbuttons = 0;
        Io_keybits = io_amx_keybits;
        Io_mousebits = io_amx_mousebits;
        Io_updatekeys = updatekeys;
        Io_getmouse = getmouse;
        POLLTHREAD.wantquit = false;
        POLLTHREAD.threadptr = std::make_unique<std::thread>(POLLINGTHREAD);
        in.tick();
    }
    void TearDown() override {
        POLLTHREAD.wantquit = true;
        POLLTHREAD.threadptr->join();
        POLLTHREAD.threadptr.reset();
        Io_updatekeys = io_dummy_updatekeys;
        Io_getmouse = io_dummy_getmouse;
    }
    // Waits until the thread has asked the devices through at least one
    // whole round begun after this call: the second mouse question from now
    // closes such a round (the keys are asked first). A loaded machine may
    // hold the thread back for long, hence the deadline rather than a nap.
    static void polls() {
        const int from = polled_mouse.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (polled_mouse.load() < from + 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(polled_mouse.load(), from + 2) << "the polling thread never asked the devices";
    }
};

TEST_F(PollingThread, HeldKeyIsHandedOutAsOnePress) {
    held_key = scQ;
    std::vector<int32_t> seen;
    for (int t = 0; t < 3; t++) {
        polls();
        in.tick();
        seen.push_back(KEYVAL(scQ));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{7, 1, 1}));
    held_key = 0;
    polls();
    in.tick();
    EXPECT_EQ(KEYVAL(scQ), 0);
}

TEST_F(PollingThread, TapBetweenTicksIsNotLost) {
    held_key = scW;
    held_buttons = MOUSELEFT;
    polls();
    held_key = 0;
    held_buttons = 0;
    polls();
    in.tick();
    EXPECT_EQ(KEYVAL(scW), 6);
    EXPECT_EQ(READMOUSE().clicks, MOUSELEFT);
    EXPECT_EQ(READMOUSE().buttons, MOUSELEFT);
    in.tick();
    EXPECT_EQ(READMOUSE().clicks, 0);
    EXPECT_EQ(READMOUSE().buttons, 0);
    // What was latched came from the polling thread's own questions.
    EXPECT_GT(polled_keys.load(), 0);
    EXPECT_GT(polled_mouse.load(), 0);
}

// Whether another thread could take the graphics lock right now.
bool lock_is_free() {
    bool free = false;
    std::thread([&] {
        if (GFXMUTEX.try_lock()) {
            free = true;
            GFXMUTEX.unlock();
        }
    }).join();
    return free;
}

std::vector<std::string> locked_calls, unlocked_calls;

TEST_F(PollingThread, SharedStateIsReadOnlyUnderTheGraphicsLock) {
    locked_calls.clear();
    unlocked_calls.clear();
    auto note = [](const char* reader) { (lock_is_free() ? unlocked_calls : locked_calls).push_back(reader); };
    static void (*noted)(const char*) = note;
    Io_keybits = [](int* keybd) {
        noted("keybits");
        io_amx_keybits(keybd);
    };
    Io_mousebits = [](int* x, int* y, int* wheel, int* buttons, int* clicks) {
        noted("mousebits");
        io_amx_mousebits(x, y, wheel, buttons, clicks);
    };
    Io_textinput = [](uint16_t*, int) { noted("textinput"); };
    SETKEYS(true);
    // Each reader ran, every time under the lock: a test that saw none of
    // them run would prove nothing.
    EXPECT_EQ(locked_calls, (std::vector<std::string>{"keybits", "textinput", "mousebits"}));
    EXPECT_EQ(unlocked_calls, std::vector<std::string>{});
    locked_calls.clear();
    INTERRUPTING_KEYPRESS();
    EXPECT_FALSE(locked_calls.empty()) << "INTERRUPTING_KEYPRESS reads the devices";
    EXPECT_EQ(unlocked_calls, std::vector<std::string>{});
    EXPECT_TRUE(lock_is_free());
}

// ---- Hotkeys ----------------------------------------------------------------------------------

class Hotkeys : public ::testing::Test {
  protected:
    ReportCatcher reports;
    ScriptedInput in;
    qeltest::TempDir dir;
    qeltest::ScopedHooks<HotkeyHooks> hotkeys_{hotkey_hooks};
    void SetUp() override { in.tick(); }
    void TearDown() override {
        BASE_FPS_MULTIPLIER = 1.0;
        FPS_MULTIPLIER = 1.0;
    }
    void tap(std::initializer_list<int> held, std::initializer_list<int> pressed) {
        for (int k : held) in.down.insert(k);
        in.tick();
        in.press(pressed);
        in.tick();
        in.down.clear();
        in.tick();
    }
};

TEST_F(Hotkeys, ShiftTabRunsSixTimesAsFastOnlyWhileHeld) {
    BASE_FPS_MULTIPLIER = 0.5;
    in.press({scLeftShift, scTab});
    in.tick();
    EXPECT_EQ(FPS_MULTIPLIER, 3.0);
    in.release({scTab});
    in.tick();
    EXPECT_EQ(FPS_MULTIPLIER, 0.5);
}

TEST_F(Hotkeys, ScrollLockFreesARequestedGrabUntilTheNextClick) {
    const std::string saved = GFXBACKEND;
    in.press({scScrollLock});
    in.tick();
    EXPECT_EQ(KEYVAL(scScrollLock), 7) << "nothing to free";
    in.release({scScrollLock});
    in.tick();

    GFXBACKEND = "sdl";
    MOUSERECT(0, 100, 0, 100);
    in.press({scScrollLock});
    in.tick();
    EXPECT_EQ(KEYVAL(scScrollLock), 1);
    EXPECT_TRUE(MOUSE_GRAB_REQUESTED);
    EXPECT_TRUE(MOUSE_GRAB_OVERRIDDEN);
    in.clicks = MOUSELEFT;
    in.tick();
    EXPECT_FALSE(MOUSE_GRAB_OVERRIDDEN) << "the click takes the grab back";
    MOUSERECT(-1, -1, -1, -1);
    GFXBACKEND = saved;
}

int macro_menus = 0;
std::vector<std::string> notes;

TEST_F(Hotkeys, CtrlF11StopsAMacroOrOpensTheMenu) {
    macro_menus = 0;
    hotkey_hooks.macro_menu = [] { macro_menus++; };
    tap({scCtrl}, {scF11});
    EXPECT_EQ(macro_menus, 1);

    const std::string file = dir.file("m.qelkeys");
    START_RECORDING_INPUT(file);
    tap({scCtrl}, {scF11});
    EXPECT_FALSE(RECORD.active);
    EXPECT_EQ(reports.logged("Recorded macro, CTRL+F11 to play"), 1) << reports.all();
    EXPECT_EQ(macro_menus, 1);

    // A macro long enough to be still playing.
    qeltest::write_file(
        file,
        qeltest::Bytes().str("QELMARINkeys").s32(4).zeros(8).s32(50).u8(55).u8(0).u8(0).data());
    START_REPLAYING_INPUT(file, 1);
    ASSERT_TRUE(REPLAY.active);
    tap({scCtrl}, {scF11});
    EXPECT_FALSE(REPLAY.active);
    EXPECT_EQ(OVERLAY_MESSAGE, "Ended macro playback early");
}

TEST_F(Hotkeys, PauseHoldsARecordingUntilTheNoticeIsDismissed) {
    notes.clear();
    hotkey_hooks.notification = [](const std::string& msg) {
        notes.push_back(msg);
        EXPECT_TRUE(RECORD.paused);
    };
    in.press({scPause});
    in.tick();
    EXPECT_TRUE(notes.empty()) << "nothing to pause";
    in.release({scPause});
    in.tick();
    START_RECORDING_INPUT(dir.file("p.qelkeys"));
    in.press({scPause});
    in.tick();
    EXPECT_EQ(notes, (std::vector<std::string>{"Replaying/recording is PAUSED"}));
    EXPECT_TRUE(RECORD.active);
    EXPECT_EQ(REAL_KEYVAL(scPause), 1);
    STOP_RECORDING_INPUT();
}

TEST_F(Hotkeys, DeveloperKeys) {
    static int breaks = 0, gifs = 0;
    hotkey_hooks.interrupt_self = [] { breaks++; };
    hotkey_hooks.toggle_recording_gif = [] { gifs++; };
    const int fps_before = OVERLAY_SHOWFPS;
    tap({scTab, scLeftShift}, {scF4});
    tap({scCtrl}, {scF12});
    tap({scCtrl}, {scBackquote});
    tap({}, {scF12});
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(gifs, 1);
    EXPECT_NE(OVERLAY_SHOWFPS, fps_before);
}

}  // namespace
