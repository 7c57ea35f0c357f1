// The softwin backend in a private Xvfb: window sizes confirmed by xwininfo,
// pictures by an ImageMagick screenshot of the root window, keys typed by
// xdotool, the mouse with the border offset, joysticks from device files the
// test writes, and the window's close button ending a running program.
#include "backends/gfx_softwin.h"

#include <gtest/gtest.h>
#include <linux/joystick.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "backends/gfx_softwin_internal.h"
#include "backends/input.h"
#include "foundation/common.h"
#include "graphics/allmodex.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"
#include "support/xvfb.h"

namespace {

using namespace softwinbackend;
using qeltest::logged;
using qeltest::Box;
using qeltest::box_of;
using qeltest::ScopedEnv;

// A plain global, because the hook in SetUp is given a function that has no fixture object to
// write to. SetUp clears the count before a test, and a test that looks at two quit requests in a
// row clears it again in between.
int terminate_signals = 0;
void count_terminate() { terminate_signals++; }

// The backend keeps its state in globals that outlive a test, so SetUp and TearDown both put them
// back here. The values must agree with one another: a 320x200 page at ZOOM 2 without a border is
// 640x400, and WINDOW_STATE repeats that size and zoom.
void reset_softwin_state() {
    INIT_GFX = NO;
    ZOOM = 2;
    DEPTH = 32;
    BORDERED = 0;
    SMOOTH = 0;
    SCREENMODEX = 640;
    SCREENMODEY = 400;
    SCREEN_BUFFER_OFFSET = 0;
    WINDOW_STATE = WINDOWSTATE{8, YES, NO, NO, 0, NO, {640, 400}, 2};
    REMEMBER_WINDOWTITLE.clear();
    MOUSECLIPPED = NO;
    MXMIN = MXMAX = MYMIN = MYMAX = -1;
    MOUSE_VISIBILITY = -2;
    LASTX = LASTY = LASTWHEEL = LASTBUTTONS = 0;
    INPUTTEXT.clear();
    memset(EXTRAKEYS, 0, sizeof EXTRAKEYS);
    memset(JOYSTICK_IDS, 0, sizeof JOYSTICK_IDS);
    // The joystick test expects the ids 1 and then 2, which holds only if the counter starts from
    // 0 in every test.
    JOYSTICK_COUNTER = 0;
}

// Waits, in short naps, until done() holds; false after about twenty seconds
// (the X server answers late on a loaded machine).
template <typename Fn>
bool eventually(Fn done) {
    // 2000 naps of 10 ms make the twenty seconds, plus whatever done() itself takes. A condition
    // that already holds returns without a nap. done() runs many times and the callers rely on
    // that: they drain events or refill captured variables inside it.
    for (int i = 0; i < 2000; i++) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Every test gets its own X server, log and scratch directory. The order of the members matters:
// they are built from top to bottom and destroyed in reverse, so the server exists before DISPLAY
// is taken from it and DISPLAY is put back before the server goes.
class Softwin : public ::testing::Test {
  protected:
    qeltest::Xvfb server{1024, 768};
    ScopedEnv display{"DISPLAY", server.display().c_str()};
    qeltest::LogSandbox log;
    qeltest::TempDir scratch;
    // Taken while the fixture is built, before SetUp replaces post_terminate_signal, and restored
    // after TearDown has run.
    qeltest::ScopedHooks<BackendHooks> saved_hooks{backend_hooks};
    std::string saved_joystick_prefix = FB_JOYSTICK_DEVICE_PREFIX;

    void SetUp() override {
        // A failure here skips the test body, but GoogleTest still calls TearDown, so TearDown has
        // to cope with a backend that was not started.
        ASSERT_TRUE(server.ok()) << server.why();
        reset_softwin_state();
        terminate_signals = 0;
        backend_hooks.post_terminate_signal = count_terminate;
        // The defaults go in first and the backend then puts its own functions over them, so an
        // entry it leaves alone holds a default and not a pointer from an earlier test.
        SET_DEFAULT_GFX_FUNCTION_PTRS();
        ASSERT_EQ(gfx_softwin_setprocptrs(), 1);
    }
    void TearDown() override {
        // The window is closed while its X server still runs, as the members are destroyed only
        // after TearDown. Resetting the variables comes second, so that closing still sees the
        // state the test left.
        gfx_softwin_close();
        reset_softwin_state();
        SET_DEFAULT_GFX_FUNCTION_PTRS();
        FB_JOYSTICK_DEVICE_PREFIX = saved_joystick_prefix;
    }
    // Opens the window with whatever options the test has set so far and returns the text Gfx_init
    // wrote about the driver. The checks use EXPECT because ASSERT needs a function that returns
    // void. The buffer starts zeroed and its last byte is not offered, so the text stays
    // terminated.
    std::string start() {
        char info[512] = "";
        EXPECT_EQ(Gfx_init(nullptr, "icon", info, 511), 1) << info;
        return info;
    }
    // The backend hands out the X window number dressed as a pointer. It is turned back into a
    // number and printed in hexadecimal with 0x, a form both xwininfo and xdotool accept.
    std::string window_id() const {
        char id[32];
        snprintf(id, sizeof id, "0x%lx", (unsigned long)reinterpret_cast<uintptr_t>(fb_window_handle()));
        return id;
    }
    // The window's size as xwininfo reports it.
    XYPAIR xwininfo_size() const {
        const std::string tool = qeltest::on_path("xwininfo");
        EXPECT_FALSE(tool.empty()) << "xwininfo is not installed";
        const std::string out = qeltest::program_output({tool, "-id", window_id()});
        // Finds the label and lets atoi read the digits after it up to the line's end, so "Width:
        // 640" gives 640. The search minds upper and lower case, which keeps it off xwininfo's
        // "Border width" line. A missing label gives -1, which matches no expected size.
        auto field = [&](const char* name) {
            const size_t at = out.find(name);
            return at == std::string::npos ? -1 : atoi(out.c_str() + at + strlen(name));
        };
        return XYPAIR{field("Width: "), field("Height: ")};
    }
    // Runs one xdotool command line; args must not be empty, as args[0] names the command in the
    // failure message. A failed ASSERT leaves only this helper, and the calling test goes on.
    void xdotool(const std::vector<std::string>& args) {
        const std::string tool = qeltest::on_path("xdotool");
        ASSERT_FALSE(tool.empty()) << "xdotool is not installed";
        std::vector<std::string> argv{tool};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_EQ(qeltest::run_program(argv, scratch.path().string()), 0) << args[0];
    }
    // Each call starts from a zeroed array, so the result shows this poll alone. The backend marks
    // a held key with bit 8 and leaves the other bits as it found them.
    std::vector<int> poll_keys() {
        std::vector<int> keys(128, 0);
        io_softwin_updatekeys(keys.data());
        return keys;
    }
};

// ---- Window sizes, modes, options ----------------------------------------------------------

TEST_F(Softwin, WindowSizesFollowZoomBorderAndDepth) {
    struct Case {
        const char* zoom;
        const char* border;
        int w, h, offset;
    };
    // The page is 320x200. At zoom 2 the border adds 20 rows, (200 + 20) * 2 = 440, and the
    // picture starts 10 * 2 = 20 pixels down. At zoom 1 the window is 240 high with the picture at
    // row 10. At zoom 3 it is 200 * 3 = 600 with no offset, though the border was asked for.
    const Case cases[] = {
        {"1", "0", 320, 240, 10},  // 32 bits at zoom 1 always has the border
        {"2", "1", 640, 440, 20},
        {"3", "1", 960, 600, 0},   // the border only below zoom 3
        {"2", "0", 640, 400, 0},
    };
    const std::string info = start();
    EXPECT_NE(info.find("32bpp, 0Hz, X11"), std::string::npos) << info;
    EXPECT_NE(info.find(" driver"), std::string::npos) << info;
    EXPECT_TRUE(logged(log, "gfx_softwin: native screensize=1024*768 bitdepth=24 refreshrate=0"));
    for (const Case& c : cases) {
        // The border stays as the last case left it unless set again.
        BORDERED = 0;
        // Cleared as well, so that an offset found below was worked out by this case's options and
        // not left by the one before.
        SCREEN_BUFFER_OFFSET = 0;
        EXPECT_EQ(Gfx_setoption("border", c.border), 2);
        // The border option above was applied at the last case's zoom, so the sizes are final only
        // after this call.
        EXPECT_EQ(Gfx_setoption("zoom", c.zoom), 2);
        EXPECT_EQ(SCREENMODEX, c.w) << c.zoom << " " << c.border;
        EXPECT_EQ(SCREENMODEY, c.h) << c.zoom << " " << c.border;
        EXPECT_EQ(SCREEN_BUFFER_OFFSET, c.offset) << c.zoom << " " << c.border;
        // The variables say what the backend meant to do; xwininfo, a separate program, says what
        // the X server really has. Both must agree.
        const XYPAIR shown = xwininfo_size();
        EXPECT_EQ(shown.W, c.w) << c.zoom << " " << c.border;
        EXPECT_EQ(shown.H, c.h) << c.zoom << " " << c.border;
        const WINDOWSTATE* st = Gfx_getwindowstate();
        EXPECT_EQ(st->windowsize.W, c.w);
        EXPECT_EQ(st->zoom, atoi(c.zoom));
    }
    int w = 0, h = 0;
    // This is the size of the whole screen, as given to the server in the fixture, and not that of
    // the window.
    Gfx_get_screen_size(&w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
}

TEST_F(Softwin, OptionsAndTheirAnswers) {
    // The answer tells how many words the option used up: 2 with its argument, 1 when the argument
    // was empty or not a number and a default was taken, 0 when the option is not known. The four
    // numbers after it are the variables once the call is done.
    struct Case {
        const char* opt;
        const char* arg;
        int answer;
        int zoom, depth, border, smooth;
    };
    // Before start-up the options only change the variables.
    const Case cases[] = {
        {"depth", "24", 2, 2, 32, 0, 0}, {"d", "16", 2, 2, 8, 0, 0},  {"depth", "32", 2, 2, 32, 0, 0},
        {"depth", "", 1, 2, 8, 0, 0},    {"z", "17", 2, 2, 8, 0, 0},  {"zoom", "x", 1, 2, 8, 0, 0},
        {"zoom", "3", 2, 3, 8, 0, 0},    {"b", "", 1, 3, 8, 1, 0},    {"border", "0", 2, 3, 8, 0, 0},
        {"border", "7", 2, 3, 8, 0, 0},  {"s", "", 1, 3, 8, 0, 1},    {"smooth", "0", 2, 3, 8, 0, 0},
        {"width", "640", 0, 3, 8, 0, 0}, {"zoomonly", "2", 0, 3, 8, 0, 0},
    };
    // The rows build on one another: zoom 3 set in one row is still expected in the rows that
    // follow. "zoomonly" is answered with 0, so a name has to match whole and not just by its
    // beginning.
    for (const Case& c : cases) {
        EXPECT_EQ(Gfx_setoption(c.opt, c.arg), c.answer) << c.opt << " " << c.arg;
        EXPECT_EQ(ZOOM, c.zoom) << c.opt << " " << c.arg;
        EXPECT_EQ(DEPTH, c.depth) << c.opt << " " << c.arg;
        EXPECT_EQ(BORDERED, c.border) << c.opt << " " << c.arg;
        EXPECT_EQ(SMOOTH, c.smooth) << c.opt << " " << c.arg;
    }
    // None of the calls so far may have opened a window.
    EXPECT_EQ(fb_window_handle(), nullptr);
    EXPECT_STREQ(Gfx_describe_options(),
                 "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
                 "-b -border [0|1]    Add a letterbox border (default off)\r\n"
                 "-d -depth [8|32]    Set color bit-depth (default 8-bit)\r\n"
                 "-s -smooth          Enable smoothing filter for zoom modes (default off)");
    start();
    // The zoom of 3 chosen before start-up is used when the window opens: 320 * 3 = 960.
    EXPECT_EQ(xwininfo_size().W, 960);
}

TEST_F(Softwin, AModeChangeInsideABackendCallIsRefused) {
    start();
    // Raising the flag by hand stands for a backend call in progress on the main thread. The zoom
    // request must then be logged and dropped, with the window still 320 * 2 = 640 wide.
    MAIN_THREAD_IN_GFX_BACKEND = true;
    Gfx_setoption("zoom", "3");
    MAIN_THREAD_IN_GFX_BACKEND = false;
    EXPECT_TRUE(logged(log, "GFX_ENTER reentered!"));
    EXPECT_EQ(xwininfo_size().W, 640);
    // The same value again, now with the flag down. The refused request must not count as done, or
    // this one would be taken for no change and the window would stay small.
    Gfx_setoption("zoom", "3");
    EXPECT_EQ(xwininfo_size().W, 960);
}

TEST_F(Softwin, FullscreenCoversTheScreenAndComesBack) {
    Gfx_setwindowed(0);  // as "-f" before start-up
    start();
    EXPECT_EQ(Gfx_getwindowstate()->fullscreen, YES);
    EXPECT_EQ(xwininfo_size().W, 1024);
    // Leaving fullscreen has to return to the size given by the zoom, 320 * 2 = 640, and not keep
    // the screen's 1024.
    Gfx_setwindowed(1);
    EXPECT_EQ(Gfx_getwindowstate()->fullscreen, NO);
    EXPECT_EQ(xwininfo_size().W, 640);
    Gfx_windowtitle("A title");
    EXPECT_EQ(REMEMBER_WINDOWTITLE, "A title");
}

// ---- Pictures ---------------------------------------------------------------------------------

struct Page {
    // surf holds a bare pointer into whichever vector matches the format, so a Page must outlive
    // its use, and a copy's surf would still point at the first one's pixels. The pitch equals the
    // width: rows follow one another without gaps.
    Surface surf{};
    std::vector<uint8_t> px8;
    std::vector<RGBcolor> px32;
    Page(int w, int h, bool is32) {
        surf.width = surf.pitch = w;
        surf.height = h;
        surf.format = is32 ? SF_32bit : SF_8bit;
        if (is32) {
            px32.resize((size_t)w * h);
            surf.pColorData = px32.data();
        } else {
            px8.resize((size_t)w * h);
            surf.pPaletteData = px8.data();
        }
    }
};

TEST_F(Softwin, AWhitePageShowsWhiteInAScreenshotAtEveryDepth) {
    Gfx_setoption("border", "1");
    start();
    RGBPalette pal{};
    pal.col[240].r = pal.col[240].g = pal.col[240].b = 255;
    // One pixel of colour 3 in the top left corner marks where the picture begins. At zoom 2 it
    // covers the window pixels (0,20) to (1,21), below the 20 border rows.
    pal.col[3].r = 200;
    Page page(320, 200, false);
    std::fill(page.px8.begin(), page.px8.end(), 240);
    page.px8[0] = 3;

    // 8 bits comes last on purpose: the palette step and the switch to 32 bits further down both
    // start from that depth.
    for (const char* depth : {"32", "8"}) {
        Gfx_setoption("depth", depth);
        ASSERT_EQ(Gfx_present(&page.surf, &pal), 0);
        qeltest::RgbImage shot;
        ASSERT_TRUE(server.screenshot(shot, scratch.path().string())) << "ImageMagick import failed";
        // The red corner does not shrink the white box, because the rest of row 20 and of column 0
        // is still white.
        const Box white = box_of(shot, 255, 255, 255);
        EXPECT_EQ(white.w(), 640) << depth;
        EXPECT_EQ(white.h(), 400) << depth;
        EXPECT_EQ(white.y0, 20) << depth;  // below the border
        EXPECT_TRUE(shot.is(0, 20, 200, 0, 0)) << depth;
        EXPECT_TRUE(shot.is(1, 21, 200, 0, 0)) << depth;
        EXPECT_TRUE(shot.is(0, 19, 0, 0, 0)) << depth;
    }
    // A new palette at 8 bits shows at once.
    RGBcolor colours[256]{};
    colours[240].g = 255;
    // No page is presented after this, so the backend has to redraw the last one itself with the
    // new colours. Entry 240 turns from white to green and the full width of 640 must follow.
    Gfx_setpal(colours);
    qeltest::RgbImage shot;
    ASSERT_TRUE(server.screenshot(shot, scratch.path().string()));
    EXPECT_EQ(box_of(shot, 0, 255, 0).w(), 640);

    // A 32-bit page switches the mode to 32 bits.
    Page page32(320, 200, true);
    RGBcolor blue{};
    blue.b = 255;
    std::fill(page32.px32.begin(), page32.px32.end(), blue);
    // A page of direct colours needs no palette, so null is passed. The mode is still 8 bits here,
    // which is what forces the switch.
    Gfx_present(&page32.surf, nullptr);
    EXPECT_EQ(DEPTH, 32);
    EXPECT_TRUE(logged(log, "gfx_softwin_present: switching to 32 bit mode"));
    ASSERT_TRUE(server.screenshot(shot, scratch.path().string()));
    EXPECT_EQ(box_of(shot, 0, 0, 255).h(), 400);
}

// ---- Keys, text, mouse -----------------------------------------------------------------------------

TEST_F(Softwin, CursorKeysAndTheKeypadAreToldApartByTheirCharacter) {
    start();
    // Typed keys go to the window with the focus, so the test sets it itself, and --sync waits
    // until the window has it.
    xdotool({"windowfocus", "--sync", window_id()});
    xdotool({"keydown", "Home"});
    // X events arrive some time after xdotool has ended, hence the repeated polls instead of a
    // single one.
    EXPECT_TRUE(eventually([&] { return (poll_keys()[scHome] & 8) != 0; }));
    EXPECT_EQ(poll_keys()[scNumpad7], 0);
    xdotool({"keyup", "Home"});
    EXPECT_TRUE(eventually([&] { return poll_keys()[scHome] == 0; }));

    // With Num Lock on, the keypad key types a digit. That character marks it as the keypad's 7
    // and not as Home.
    xdotool({"key", "Num_Lock"});
    xdotool({"keydown", "KP_Home"});
    EXPECT_TRUE(eventually([&] { return (poll_keys()[scNumpad7] & 8) != 0; }));
    EXPECT_EQ(poll_keys()[scHome], 0);
    xdotool({"keyup", "KP_Home"});
    EXPECT_TRUE(eventually([&] { return poll_keys()[scNumpad7] == 0; }));
    // Num Lock goes off again so that the keypad's 5 below adds no digit: the text read at the end
    // must be a lone 7.
    xdotool({"key", "Num_Lock"});

    // The keypad's 5 has no cursor key: the key-state query tells it.
    xdotool({"keydown", "KP_Begin"});
    EXPECT_TRUE(eventually([&] { return (poll_keys()[scNumpad5] & 8) != 0; }));
    xdotool({"keyup", "KP_Begin"});

    // What was typed, the digit included, waits for the engine.
    uint16_t buf[16] = {};
    // The size is given in bytes, 32 for these 16 characters. Polling the keys above has not used
    // up the text, and Home has added nothing to it.
    io_softwin_textinput(buf, sizeof buf);
    EXPECT_EQ(buf[0], '7');
    EXPECT_EQ(buf[1], 0);
}

// The polling thread drains the events while the main thread does too and
// takes the typed text: every character arrives once, in order.
TEST_F(Softwin, TypedTextSurvivesBothThreadsDrainingTheEvents) {
    start();
    xdotool({"windowfocus", "--sync", window_id()});
    // Atomic because the main thread sets it while the polling thread reads it.
    std::atomic<bool> stop{false};
    std::thread polling([&] {
        std::vector<int> keys(128);
        while (!stop) io_softwin_updatekeys(keys.data());
    });
    std::string got;
    // xdotool returns only when the whole text is typed, so it gets a thread of its own and the
    // main thread can drain events meanwhile.
    std::thread typing([&] { xdotool({"type", "--delay", "1", "the quick brown fox 1234567890"}); });
    // The result is not looked at, since a missing character shows in the comparison at the end.
    // The text is 30 characters long, which is when the loop stops.
    eventually([&] {
        io_softwin_pollkeyevents();
        uint16_t buf[8] = {};
        io_softwin_textinput(buf, sizeof buf);
        // The buffer is zeroed for every round, so entries that are still 0 hold no character.
        for (uint16_t ch : buf)
            if (ch) got += (char)ch;
        return got.size() >= 30;
    });
    // Both threads must be joined before the test returns: they use its local variables, TearDown
    // closes the window, and destroying a thread that was not joined ends the whole program.
    typing.join();
    stop = true;
    polling.join();
    EXPECT_EQ(got, "the quick brown fox 1234567890");
}

TEST_F(Softwin, EitherAltOrCtrlSetsBothHalvesAndKeepsTheOtherBits) {
    start();
    xdotool({"windowfocus", "--sync", window_id()});
    for (const char* key : {"Alt_L", "Alt_R"}) {
        xdotool({"keydown", key});
        // Declared outside the lambda so that the checks on the other two codes look at the very
        // poll in which Alt was first seen.
        std::vector<int> keys;
        EXPECT_TRUE(eventually([&] {
            keys = poll_keys();
            return (keys[scLeftAlt] & 8) != 0;
        })) << key;
        EXPECT_EQ(keys[scRightAlt] & 8, 8) << key;
        EXPECT_EQ(keys[scUnfilteredAlt] & 8, 8) << key;
        xdotool({"keyup", key});
        // The first Alt has to be seen released before the second is pressed, or its bits could
        // pass for those of the second.
        EXPECT_TRUE(eventually([&] { return poll_keys()[scLeftAlt] == 0; })) << key;
    }
    xdotool({"keydown", "Control_R"});
    std::vector<int> keys(128, 2);  // bits the caller has stay
    EXPECT_TRUE(eventually([&] {
        // Refilled for each try, so the sum is that of one poll: 2 | 8 = 10 for both Ctrl codes,
        // while the untouched A stays at 2.
        std::fill(keys.begin(), keys.end(), 2);
        io_softwin_updatekeys(keys.data());
        return keys[scLeftCtrl] == 10;
    }));
    EXPECT_EQ(keys[scRightCtrl], 10);
    EXPECT_EQ(keys[scA], 2);
    xdotool({"keyup", "Control_R"});
}

TEST_F(Softwin, AltF4AndTheCloseButtonAskToQuit) {
    start();
    xdotool({"windowfocus", "--sync", window_id()});
    xdotool({"keydown", "Alt_L", "keydown", "F4"});
    EXPECT_TRUE(eventually([&] {
        io_softwin_pollkeyevents();
        // More than zero and not exactly one, as F4 is held down and may be delivered repeatedly.
        return terminate_signals > 0;
    }));
    xdotool({"keyup", "F4", "keyup", "Alt_L"});

    // Alt and F4 are released first, so what is counted from here on comes from the close button,
    // and one click must give exactly one request.
    terminate_signals = 0;
    ASSERT_TRUE(server.close_window(reinterpret_cast<uintptr_t>(fb_window_handle())));
    EXPECT_TRUE(eventually([&] {
        io_softwin_pollkeyevents();
        return terminate_signals == 1;
    }));
}

TEST_F(Softwin, TheMouseCountsFromThePictureBelowTheBorder) {
    Gfx_setoption("border", "1");
    start();
    // Positions are in engine pixels. At zoom 2 with 20 border rows, (10,10) is the window pixel
    // (20,40), and reading it must undo the sum.
    Io_setmouse(10, 10);
    int x = -1, y = -1, wheel = -1, buttons = -1;
    EXPECT_TRUE(eventually([&] {
        Io_getmouse(&x, &y, &wheel, &buttons);
        return x == 10 && y == 10;
    })) << x << "," << y;
    EXPECT_EQ(Gfx_getwindowstate()->mouse_over, YES);
    EXPECT_EQ(wheel, 0);
    EXPECT_EQ(buttons, 0);

    // Confined to engine pixels 5..20 x 5..20, the pointer is brought back.
    Io_mouserect(5, 20, 5, 20);
    // The limits are window pixels and take in the whole last engine pixel: 20 * 2 + 1 = 41
    // across, and downwards 5 * 2 + 20 = 30 to 20 * 2 + 20 + 1 = 61.
    EXPECT_EQ(MXMAX, 41);
    EXPECT_EQ(MYMIN, 30);
    EXPECT_EQ(MYMAX, 61);
    Io_setmouse(100, 100);
    Io_getmouse(&x, &y, &wheel, &buttons);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
    // Four times -1 lifts the limits again, which the next step needs in order to move the pointer
    // away.
    Io_mouserect(-1, -1, -1, -1);
    EXPECT_EQ(MOUSECLIPPED, NO);

    // Outside the window the last reading stays.
    ASSERT_TRUE(server.warp_pointer(1000, 700));
    EXPECT_TRUE(eventually([&] {
        Io_getmouse(&x, &y, &wheel, &buttons);
        return Gfx_getwindowstate()->mouse_over == NO;
    }));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 20);
    Io_setmousevisibility(-1);
    EXPECT_EQ(MOUSE_VISIBILITY, -1);
}

// ---- Joysticks ------------------------------------------------------------------------------------

void write_js_events(const std::string& path, const std::vector<js_event>& events) {
    std::vector<uint8_t> bytes(events.size() * sizeof(js_event));
    memcpy(bytes.data(), events.data(), bytes.size());
    qeltest::write_file(path, bytes);
}

TEST_F(Softwin, AJoystickPresentThenGoneAnswersTwoThenOne) {
    start();
    // The number of the joystick is added to this prefix, so joystick 0 is read from the js0
    // written below and no real device is touched.
    FB_JOYSTICK_DEVICE_PREFIX = scratch.file("js");
    const std::string device = scratch.file("js0");
    // Button 2 down gives 1 << 2 = 4. Axis values are scaled to 1000: 16384 * 1000 / 32767 is 500.
    // Axes 6 and 7 are taken as a hat, left being 1 and down being 8, and are not counted among
    // the axes, so num_axes is 2.
    write_js_events(device, {
                                {0, 0, JS_EVENT_BUTTON | JS_EVENT_INIT, 0},
                                {0, 1, JS_EVENT_BUTTON | JS_EVENT_INIT, 2},
                                {0, 16384, JS_EVENT_AXIS | JS_EVENT_INIT, 0},
                                {0, -32767, JS_EVENT_AXIS | JS_EVENT_INIT, 1},
                                {0, -32767, JS_EVENT_AXIS | JS_EVENT_INIT, 6},
                                {0, 32767, JS_EVENT_AXIS | JS_EVENT_INIT, 7},
                            });
    IOJOYSTICKSTATE state{};
    EXPECT_EQ(Io_get_joystick_state(1, &state), 1);
    EXPECT_EQ(Io_get_joystick_state(16, &state), 1);
    EXPECT_EQ(Io_get_joystick_state(0, &state), -1);  // seen for the first time
    EXPECT_EQ(state.buttons_down, 4u);
    EXPECT_EQ(state.info.num_axes, 2);
    EXPECT_EQ(state.axes[0], 500);
    EXPECT_EQ(state.axes[1], -1000);
    EXPECT_EQ(state.info.num_hats, 1);
    EXPECT_EQ(state.hats[0], 1 | 8);  // left and down
    EXPECT_EQ(Io_get_joystick_state(0, &state), 0);
    EXPECT_EQ(JOYSTICK_IDS[0], 1);

    std::filesystem::remove(device);
    // The first read after the loss answers 2, and the next ones 1, like a joystick that was not
    // there at all.
    EXPECT_EQ(Io_get_joystick_state(0, &state), 2);
    EXPECT_EQ(Io_get_joystick_state(0, &state), 1);
    // Back again: a new joystick.
    write_js_events(device, {{0, 1, JS_EVENT_BUTTON, 0}});
    // The new device gets a fresh id, and nothing of the old one may remain: its file has no axis
    // events, so num_axes is 0.
    EXPECT_EQ(Io_get_joystick_state(0, &state), -1);
    EXPECT_EQ(JOYSTICK_IDS[0], 2);
    EXPECT_EQ(state.info.num_axes, 0);

    // The joystick is still there, but an unfocused window answers 3 instead of its state.
    WINDOW_STATE.focused = NO;
    EXPECT_EQ(Io_get_joystick_state(0, &state), 3);
}

// ---- Clipboard, close, registration ------------------------------------------------------------------

TEST_F(Softwin, TheClipboardGoesThroughTheDisplay) {
    start();
    Io_set_clipboard_text("softwin clipboard");
    char* text = Io_get_clipboard_text();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "softwin clipboard");
    // The text comes back as a block the caller owns and has to free.
    free(text);
}

TEST_F(Softwin, WithoutADisplayTheBackendDoesNotStart) {
    // Hides the fixture's DISPLAY for the length of this test. It is undone when the body ends, so
    // TearDown sees the fixture's own server again.
    ScopedEnv no_display("DISPLAY", ":99999");
    char info[512] = "";
    EXPECT_EQ(Gfx_init(nullptr, "icon", info, 511), 0);
    EXPECT_STREQ(info, "gfx_softwin: cannot open the X display");
    EXPECT_EQ(INIT_GFX, NO);
}

// The program's loop over the real polling thread, in a child process; the
// parent clicks the window's close button as a window manager would.
[[noreturn]] void run_until_closed() {
    install_input_hooks();
    // Runs on the way out once a quit request is noticed, so that the window and the polling
    // thread are shut down before the process ends.
    input_hooks.graceful_exit = [] { RESTOREMODE(); };
    gfx_softwin_register();
    PREFER_GFX_BACKEND(&SOFTWIN_STUFF);
    SETMODEX();
    // Runs for about 30 seconds, 3000 ticks of 10 ms. The close request is picked up within a tick
    // and ends the process from there.
    for (int tick = 0; tick < 3000; tick++) {
        SETWAIT(10);
        SETKEYS();
        SETVISPAGE(0);
        DOWAIT();
    }
    // Reached only if the request went unnoticed; 3 sets this apart from the wanted 0. _exit
    // leaves out the exit handlers and static destructors the child inherited from the test
    // program.
    _exit(3);
}

TEST(SoftwinProgram, ClosingTheWindowEndsTheProgramWithExitCode0) {
    qeltest::Xvfb server(1024, 768);
    ASSERT_TRUE(server.ok()) << server.why();
    // Set before the fork, so that the child inherits it and opens its window on this server.
    ScopedEnv display("DISPLAY", server.display().c_str());
    qeltest::LogSandbox log;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) run_until_closed();

    unsigned long win = 0;
    // The child needs time to start; mapped_window gives 0 until its window is on the screen.
    EXPECT_TRUE(eventually([&] { return (win = server.mapped_window()) != 0; }));
    EXPECT_TRUE(server.close_window(win));

    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child still runs. When it returns the
    // child's id, the child has been collected and status is filled.
    const bool ended = eventually([&] { return waitpid(child, &status, WNOHANG) == child; });
    // A child that hangs is killed and collected here, so that it does not outlive the test and
    // status has a value for the checks below.
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    EXPECT_TRUE(ended);
    // The exit code means something only after a normal exit, so this has to stop the test before
    // the code is compared.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
