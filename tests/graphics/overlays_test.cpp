/*
 * Checks what is drawn on top of a finished page: frame rates, held keys, the mouse cross, timed
 * notices and the replay position. Tests draw the overlays on page 0, then compare it with a
 * reference page painted by hand, look at single pixels, or read the text that reached a recording
 * text box. Time comes from a fake clock which the tests move forward themselves. The settings,
 * hooks and replay state are globals, so the fixture puts the overlay switches into a known state
 * before each test.
 */
#include "graphics/overlays.h"

#include <gtest/gtest.h>

#include <cstring>

#include "backends/input.h"
#include "backends/polling.h"
#include "backends/replay.h"
#include "foundation/folders.h"
#include "graphics/primitives.h"
#include "graphics/screenshot.h"
#include "graphics/text.h"
#include "recording_testing.h"
#include "support/fixtures.h"
#include "support/input_script.h"
#include "support/scoped.h"
#include "support/test_backend.h"

using namespace qeltest;

namespace {

// The graphics core over the test backend and its clock, with the overlay
// hooks of the input layer, UI colour n drawn as palette index 200 + n, and
// a text box that only records what it was asked to show.
class Overlays : public testing::Test {
  protected:
    // The installers run first, so that the colour and text box hooks assigned after them are the
    // ones in force.
    void SetUp() override {
        install_overlay_hooks();
        install_screen_recording_hooks();
        primitive_hooks.uicolor = [](int32_t slot) { return 200 + slot; };
        boxes.clear();
        overlay_hooks.basic_textbox = [](const std::string& msg, int32_t col, int32_t, int32_t ypos,
                                         bool shrink) {
            boxes.push_back(msg);
            // UI colour 13 through the hook above: 200 + 13.
            EXPECT_EQ(col, 213);
            EXPECT_TRUE(shrink);
            EXPECT_EQ(ypos, 80800000 - 7);
        };
        OVERLAYS_ENABLED = true;
        OVERLAY_SHOWFPS = 0;
        OVERLAY_REPLAY_DISPLAY = false;
        OVERLAY_MESSAGE.clear();
        GIF_SHOW_KEYS = GIF_SHOW_MOUSE = false;
        TMPDIR = tmp.path().string() + "/";
    }
    void TearDown() override {
        OVERLAYS_ENABLED = true;
        OVERLAY_SHOWFPS = 0;
        OVERLAY_REPLAY_DISPLAY = false;
        GIF_SHOW_KEYS = GIF_SHOW_MOUSE = false;
        TMPDIR.clear();
    }
    // Page 0 cleared, the overlays drawn on it.
    bool draw_all() {
        FRAME_CLEAR(VPAGES[0], 0);
        // Both results are stored before they are joined. Writing the calls straight into the ||
        // would skip the second drawing whenever the first returned true.
        const bool a = DRAW_ALLMODEX_RECORDABLE_OVERLAYS(0);
        const bool b = DRAW_ALLMODEX_OVERLAYS(0);
        return a || b;
    }
    bool page_equals(int32_t other) {
        // Compares 64000 bytes as one block, so it only suits 320 by 200 pages whose rows have no
        // gaps.
        return std::memcmp(VPAGES[0]->image, VPAGES[other]->image, 320 * 200) == 0;
    }
    // Static because the text box hook is a lambda without captures and can't reach the fixture
    // object. It therefore outlives a test and is emptied in SetUp.
    static inline std::vector<std::string> boxes;
    TempDir tmp;
    // Needs tmp to be declared above it. Members are destroyed in reverse, so this one ends before
    // the folder is removed.
    InFolder in_tmp{tmp.path()};
    GraphicsSandbox gfx;
    gfxtest::RecordingHooksGuard hooks;
};

}  // namespace

TEST_F(Overlays, FrameRatesCountPresentedAndSkippedFrames) {
    RESET_FPS_COUNTER();
    const double start = FakeClock::now();
    // 75 frames in a little over a second, every fifth one skipped.
    for (int k = 1; k <= 75; k++) {
        // The last frame lands just past one second, which closes the window. Of 75 frames 15 were
        // skipped, leaving 60 presented.
        const double t = k < 75 ? start + k / 75.0 : start + 1.0001;
        FakeClock::advance_ms((t - FakeClock::now()) * 1000);
        UPDATE_FPS_COUNTER(k % 5 == 0);
    }
    EXPECT_NEAR(REAL_FPS, 60, 0.1);
    EXPECT_NEAR(DRAW_FPS, 75, 0.1);
    EXPECT_EQ(FPS_DRAW_FRAMES, 0);  // a new window began
}

TEST_F(Overlays, PresentingFeedsTheCounter) {
    // SETVISPAGE counts every frame; the skipped ones only for the draw rate.
    RESET_FPS_COUNTER();
    for (int i = 0; i < 40; i++) {
        FakeClock::advance_ms(5);
        SETVISPAGE(0, true);  // MAX_DISPLAY_FPS 90: about every other frame is skipped
    }
    // The loop took 200 ms, too short to close a window. This brings the total to 1100 ms, so 41
    // frames give about 37.3 a second.
    FakeClock::advance_ms(900);
    SETVISPAGE(0, true);
    EXPECT_GT(DRAW_FPS, REAL_FPS);
    EXPECT_NEAR(DRAW_FPS, 41 / 1.1, 0.5);
}

TEST_F(Overlays, TheFrameRateDisplayCyclesAndIsDrawnAtTheBottomRight) {
    REAL_FPS = 59.94;
    DRAW_FPS = 74.0;
    const int32_t reference = ALLOCATEPAGE(320, 200, 8);
    const char* const texts[] = {nullptr, "Display:59.9 FPS", "Draw:74.0 FPS"};
    // Four rounds over three states, so the last one shows the display wrapping back to off.
    for (int state = 0; state < 4; state++) {
        SCOPED_TRACE(state);
        EXPECT_EQ(OVERLAY_SHOWFPS, state % 3);
        const char* text = texts[state % 3];
        EXPECT_EQ(draw_all(), text != nullptr);
        FRAME_CLEAR(VPAGES[reference], 0);
        if (text) EDGEPRINT(text, 80800000 - 14, 80800000, 213, reference);
        EXPECT_TRUE(page_equals(reference));
        TOGGLE_FPS_DISPLAY();
    }
    // While the replay display is on it moves to the top.
    OVERLAY_SHOWFPS = 1;
    OVERLAY_REPLAY_DISPLAY = true;
    draw_all();
    FRAME_CLEAR(VPAGES[reference], 0);
    EDGEPRINT("Display:59.9 FPS", 80800000 - 14, 0, 213, reference);
    EXPECT_TRUE(page_equals(reference));
    FREEPAGE(reference);
}

TEST_F(Overlays, HeldKeysWhileRecording) {
    GIF_SHOW_KEYS = true;
    ScriptedInput in;
    const int32_t reference = ALLOCATEPAGE(320, 200, 8);
    auto expect_keys = [&](const std::string& text) {
        FRAME_CLEAR(VPAGES[reference], 0);
        if (!text.empty()) {
            const int32_t w = TEXTWIDTH(text, 1, false, false) + 2;
            // The box is two pixels wider than the text, ends at the right edge and has UI colour
            // 0.
            RECTANGLE(VPAGES[reference], 320 - w, 0, w, 10, 200);
            EDGEPRINT(text, 80800000 - 1, 0, 213, reference);
        }
        draw_all();
        EXPECT_TRUE(page_equals(reference)) << text;
    };
    // Not while nothing is recorded.
    in.press({scLeftCtrl, scCtrl, scA});
    in.tick();
    expect_keys("");
    START_RECORDING_GIF();
    ASSERT_TRUE(RECORDING_GIF());
    // Both the left key's code and the general Ctrl code are down, yet the label names the key
    // only once.
    expect_keys("LCtrl A");
    in.release({scLeftCtrl, scCtrl, scA});
    in.press({scLeftAlt, scAlt, scUnfilteredAlt});
    in.tick();
    expect_keys("LAlt");
    in.press({scZ, scLeftShift, scShift});
    in.tick();
    // Alt was pressed before Shift, so the order shown is a fixed one with modifiers first, not
    // the order of pressing.
    expect_keys("LShift LAlt Z");
    FREEPAGE(reference);
}

TEST_F(Overlays, TheMouseCrossWithItsButtons) {
    GIF_SHOW_MOUSE = true;
    ScriptedInput in;
    in.mouse_x = 50;
    in.mouse_y = 60;
    in.buttons = 1 | 2;
    in.tick();
    in.tick();  // the first tick's click only gives the window focus
    EXPECT_TRUE(draw_all());
    // GLOBAL_TOG is added to UI colour 3, so the expected index must be worked out with its
    // current value.
    const int32_t col = 203 + GLOBAL_TOG;
    auto px = [](int x, int y) { return (int)VPAGES[0]->image[y * VPAGES[0]->pitch + x]; };
    for (int d = -4; d <= 4; d++) {
        EXPECT_EQ(px(50 + d, 60), col) << d;
        EXPECT_EQ(px(50, 60 + d), col) << d;
    }
    EXPECT_EQ(px(47, 57), col);  // left button square at (x - 3, y - 3)
    EXPECT_EQ(px(53, 57), col);  // right button square at (x + 1, y - 3)
    EXPECT_EQ(px(45, 55), 0);
}

TEST_F(Overlays, HideoverlaysKeepsOnlyTheRecordableOnes) {
    GIF_SHOW_MOUSE = true;
    OVERLAY_SHOWFPS = 1;
    SHOW_OVERLAY_MESSAGE("hello", 5);
    ASSERT_EQ(ALLMODEX_SETOPTION("hideoverlays", ""), 1);
    EXPECT_FALSE(DRAW_ALLMODEX_OVERLAYS(0));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(DRAW_ALLMODEX_RECORDABLE_OVERLAYS(0));
    // The notice was kept while hidden: switching the overlays back on shows it without a new
    // call.
    OVERLAYS_ENABLED = true;
    EXPECT_TRUE(DRAW_ALLMODEX_OVERLAYS(0));
    EXPECT_EQ(boxes, std::vector<std::string>{"hello"});
}

TEST_F(Overlays, ANoticeGoesOnTheFirstFrameAfterItsTime) {
    SHOW_OVERLAY_MESSAGE("Saved screenshot x.png", 1.5);
    FakeClock::advance_ms(1490);
    EXPECT_TRUE(draw_all());
    EXPECT_EQ(boxes.size(), 1u);
    FakeClock::advance_ms(20);
    EXPECT_FALSE(draw_all());
    EXPECT_EQ(boxes.size(), 1u);
    // Drawing after the deadline is what empties the text.
    EXPECT_EQ(OVERLAY_MESSAGE, "");
    // Hiding empties the notice at once.
    SHOW_OVERLAY_MESSAGE("again", 10);
    HIDE_OVERLAYS();
    EXPECT_FALSE(draw_all());
}

TEST_F(Overlays, TheReplayPosition) {
    EXPECT_EQ(MS_TO_STRING(0), "0:00:00");
    EXPECT_EQ(MS_TO_STRING(61499), "0:01:01");
    EXPECT_EQ(MS_TO_STRING(3601500), "1:00:02");  // halves to even
    // REPLAY is global; the copy is put back once the texts have been checked.
    const REPLAYSTATE saved = REPLAY;
    REPLAY.active = true;
    REPLAY.tick = 120;
    REPLAY.length_ticks = 3600;
    // 6.6 seconds round to 0:00:07, and 198 seconds are 0:03:18.
    REPLAY.play_position_ms = 6600;
    REPLAY.length_ms = 198000;
    REPLAY.repeat_count = 2;
    // One finished repeat means the second is playing, hence #2/2.
    REPLAY.repeats_done = 1;
    DRAW_FPS = 18.25;
    SHOW_REPLAY_OVERLAY();
    EXPECT_TRUE(draw_all());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Pos: 0:00:07/0:03:18  120/3600 #2/2\nSpeed: 1x   FPS:18.2 [F1 for help]");
    EXPECT_EQ(OVERLAY_HIDE_TIME, 0);
    // One play only: no repeat count.
    REPLAY.repeat_count = 1;
    REPLAY.repeats_done = 0;
    FPS_MULTIPLIER = 6;
    draw_all();
    EXPECT_EQ(boxes[1], "Pos: 0:00:07/0:03:18  120/3600 \nSpeed: 6x   FPS:18.2 [F1 for help]");
    FPS_MULTIPLIER = 1;
    REPLAY = saved;
    // Turned off, the text goes at once.
    OVERLAY_REPLAY_DISPLAY = false;
    EXPECT_FALSE(draw_all());
}
