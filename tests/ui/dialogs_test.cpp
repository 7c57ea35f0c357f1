#include "ui/dialogs.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>

#include "backends/input.h"
#include "foundation/crash.h"
#include "foundation/errors.h"
#include "foundation/errorscreen.h"
#include "foundation/os_posix.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/overlays.h"
#include "graphics/screenshot.h"
#include "graphics/text.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/page_text.h"
#include "support/scoped_hooks.h"
#include "support/test_backend.h"

using namespace qeltest;

namespace {

// The graphics core over the test backend with the default look (MASTER,
// UI colours, box styles), the dialogs installed; every seam put back after.
class Dialogs : public testing::Test {
  protected:
    void SetUp() override {
        LOAD_DEFAULT_MASTER_PALETTE(MASTER);
        DEFAULTUICOLORS(UILOOK, BOXLOOK);
        SETPAL(MASTER);
        reset_error_screen_state();
        REPORTED_A_BUG = false;
        std::vector<int32_t> font(FONT_DATA_WORDS);
        GETDEFAULTFONT(font.data());
        SETFONT(font.data());
        install_dialog_hooks();
        // An error screen nobody scripted a key for would wait for ever.
        real_error_screen = errorscreen_hooks.show_and_wait;
        errorscreen_hooks.show_and_wait = [](const std::string& text) -> int32_t {
            if (active_test_backend()->key_script.empty()) {
                ADD_FAILURE() << "unexpected error screen:\n" << text;
                return scSpace;
            }
            return real_error_screen(text);
        };
    }
    void TearDown() override {
        reset_error_screen_state();
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
    }
    TestBackendState& backend() { return gfx.backend(); }
    // Keys the backend reports, one entry per SETKEYS: empty ticks, then a
    // press of key, then released.
    void script_key(int key, int empty_before = 3) {
        for (int i = 0; i < empty_before; i++) backend().key_script.push_back({});
        backend().key_script.push_back({key});
        backend().key_script.push_back({});
    }
    // The bounding box of the pixels of page that are not colour bg.
    static RECTTYPE drawn_box(int32_t page, int bg) {
        const Frame* f = VPAGES[page];
        int x0 = f->w, y0 = f->h, x1 = -1, y1 = -1;
        for (int y = 0; y < f->h; y++)
            for (int x = 0; x < f->w; x++)
                if (f->image[y * f->pitch + x] != bg) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    static inline int32_t (*real_error_screen)(const std::string&) = nullptr;
    GraphicsSandbox gfx;
    LogSandbox log;  // also puts error_hooks back

  private:
    qeltest::ScopedHooks<UiHooks> saved_ui_{ui_hooks};
    qeltest::ScopedHooks<ErrorScreenHooks> saved_screen_{errorscreen_hooks};
    qeltest::ScopedHooks<OverlayHooks> saved_overlay_{overlay_hooks};
    qeltest::ScopedHooks<HelperAppHooks> saved_helper_{helperapp_hooks};
    qeltest::ScopedHooks<ScreenshotHooks> saved_shots_{screenshot_hooks};
    qeltest::ScopedHooks<InputHooks> saved_input_{input_hooks};
};

// A colour the default look never draws a text box in.
constexpr int kBackdrop = 251;

bool same_rect(const RECTTYPE& a, const RECTTYPE& b) {
    return a.X == b.X && a.Y == b.Y && a.WIDE == b.WIDE && a.HIGH == b.HIGH;
}

__attribute__((noinline)) void report_a(const std::string& msg) {
    showerror(msg);
    asm volatile("");
}
__attribute__((noinline)) void report_b(const std::string& msg) {
    showerror(msg);
    asm volatile("");
}

}  // namespace

TEST_F(Dialogs, ShrunkTextBoxFitsItsTextCentred) {
    FRAME_CLEAR(VPAGES[0], kBackdrop);
    const std::string msg = "Saved screenshot x.png";
    const XYPAIR size = TEXTSIZE(msg, 300, 1, true, 0);
    const int32_t bottom = BASIC_TEXTBOX(msg, -1, 0, 40400000, -1, true);
    const int32_t y = 100 - size.Y / 2;
    EXPECT_EQ(bottom, y + size.Y + 10);
    const RECTTYPE want{160 - (size.X + 10) / 2, y - 5, size.X + 10, size.Y + 10};
    const RECTTYPE got = drawn_box(0, kBackdrop);
    EXPECT_TRUE(same_rect(got, want)) << got.X << "," << got.Y << " " << got.WIDE << "x" << got.HIGH;
    // The text is in UI colour 13.
    int text_pixels = 0;
    for (int i = 0; i < 320 * 200; i++) text_pixels += VPAGES[0]->image[i] == UILOOK[13];
    EXPECT_GT(text_pixels, 20);
}

TEST_F(Dialogs, UnshrunkTextBoxIs450WideOnAWidePage) {
    const int32_t page = ALLOCATEPAGE(640, 400, 8);
    FRAME_CLEAR(VPAGES[page], kBackdrop);
    const int32_t bottom = BASIC_TEXTBOX("short", -1, page, 50);
    const XYPAIR size = TEXTSIZE("short", 450, 1, true, page);
    EXPECT_EQ(bottom, 50 + size.Y + 10);
    const RECTTYPE got = drawn_box(page, kBackdrop);
    EXPECT_TRUE(same_rect(got, {320 - 230, 45, 460, size.Y + 10}))
        << got.X << "," << got.Y << " " << got.WIDE << "x" << got.HIGH;
    // The text starts 5 pixels inside the box, at x 95: where the box with a
    // text differs from the same box with a blank one.
    const int32_t blank = ALLOCATEPAGE(640, 400, 8);
    FRAME_CLEAR(VPAGES[blank], kBackdrop);
    BASIC_TEXTBOX("     ", -1, blank, 50);
    int leftmost = 640;
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++)
            if (VPAGES[page]->image[y * VPAGES[page]->pitch + x] != VPAGES[blank]->image[y * VPAGES[blank]->pitch + x])
                leftmost = std::min(leftmost, x);
    FREEPAGE(blank);
    EXPECT_GE(leftmost, 95);
    EXPECT_LE(leftmost, 96);
    // A y above 6 is moved down to 6.
    FRAME_CLEAR(VPAGES[page], kBackdrop);
    BASIC_TEXTBOX("short", -1, page, -20);
    EXPECT_EQ(drawn_box(page, kBackdrop).Y, 1);
    FREEPAGE(page);
}

TEST_F(Dialogs, NotificationWaitsForAKeyOverACopyOfTheScreen) {
    auto pages_in_use = [] {
        size_t used = 0;
        for (Frame* f : VPAGES) used += f != nullptr;
        return used;
    };
    const size_t pages = pages_in_use();
    script_key(scSpace);
    const size_t presents = backend().presents.size();
    EXPECT_EQ(NOTIFICATION("Something happened"), scSpace);
    ASSERT_GT(backend().presents.size(), presents);
    EXPECT_EQ(pages_in_use(), pages);  // the page it drew on is freed again
    // VISIBLE_DEBUG shows its text with the key prompt.
    script_key(scEnter);
    VISIBLE_DEBUG("Heads up");
    EXPECT_TRUE(backend().key_script.empty());
}

TEST_F(Dialogs, ASixthNestedNoticeIsRefused) {
    static std::vector<std::string> bugs;
    static int depth;
    bugs.clear();
    depth = 0;
    error_hooks.showerror_internal = [](void*, const std::string& msg, bool, bool isbug) {
        if (isbug) bugs.push_back(msg);
    };
    // Every key that ends a notice's wait opens another one inside it.
    input_hooks.snapshot_check = [] {
        depth++;
        NOTIFICATION("level " + std::to_string(depth));
    };
    for (int i = 0; i < 5; i++) script_key(scSpace, 1);
    EXPECT_EQ(NOTIFICATION("level 0"), scSpace);
    ASSERT_EQ(bugs.size(), 1u);
    EXPECT_EQ(bugs[0], "notification() reentered excessively, with message:\nlevel 5");
}

TEST_F(Dialogs, TheErrorScreenShowsItsTextAndHidesACallSite) {
    script_key(scEsc);
    const size_t presents = backend().presents.size();
    report_a("Something broke");
    // (The wait for a key shows the page again now and then.)
    ASSERT_GT(backend().presents.size(), presents);
    const PresentedFrame shown = backend().presents[presents];

    // The text the Part's rules give, drawn the same way on a page of its own.
    const std::string text =
        "           --  ERROR  --\nSomething broke\n\nIf this error is unexpected, please send an "
        "e-mail to " + CRASH_REPORT_EMAIL +
        "\n\n* Press ESC to hide occurrences of this error and continue.\n"
        "* Press Alt-F4 to quit immediately.\n* Press any other key to try to continue.";
    const int32_t ref = ALLOCATEPAGE(320, 200, 8);
    DEFAULTUICOLORS(UILOOK, BOXLOOK);
    CLEARPAGE(ref);
    BASIC_TEXTBOX(text, UILOOK[13], ref, 40400000, -1, false, true);
    ASSERT_EQ(shown.pixels8.size(), 320u * 200u);
    EXPECT_EQ(std::memcmp(shown.pixels8.data(), VPAGES[ref]->image, 320 * 200), 0);
    FREEPAGE(ref);
    // In the default palette; afterwards the game's palette is shown again.
    MasterPal def;
    LOAD_DEFAULT_MASTER_PALETTE(def);
    for (int c = 0; c < 256; c++) ASSERT_EQ(shown.palette[c].col & 0xFFFFFF, def[c].col & 0xFFFFFF) << c;
    EXPECT_EQ(std::memcmp(INTPAL, MASTER, sizeof(INTPAL)), 0);

    // Hidden: neither shown nor logged again from there...
    const std::string logged_so_far = log.log();
    const size_t shown_before = backend().presents.size();
    report_a("Something broke");
    EXPECT_EQ(backend().presents.size(), shown_before);
    EXPECT_EQ(log.log(), logged_so_far);
    // ...but the same text from elsewhere still is, and says it repeats.
    script_key(scSpace);
    report_b("Something broke");
    EXPECT_GT(backend().presents.size(), shown_before);
    EXPECT_EQ(NUM_IGNORED_CALLSITES, 1);
}

// A report far too long for the screen is cut with "..." so that whom to
// tell and which key does what stay on it, read back through the font.
TEST_F(Dialogs, ALongErrorKeepsItsKeyLinesOnTheScreen) {
    std::string msg;
    for (int i = 0; msg.size() < 2000; i++) msg += "report part " + std::to_string(i) + " ";
    msg.resize(2000);
    script_key(scSpace);
    const size_t presents = backend().presents.size();
    report_a(msg);
    ASSERT_GT(backend().presents.size(), presents);
    const PresentedFrame shown = backend().presents[presents];
    ASSERT_EQ(shown.pixels8.size(), 320u * 200u);

    std::vector<int32_t> font(FONT_DATA_WORDS);
    GETDEFAULTFONT(font.data());
    // The unshrunk box's text starts 10 pixels in, in UI colour 13.
    const std::string page = joined_text(text_rows(shown.pixels8, 320, 200, 10, UILOOK[13], font, true));
    const std::string expected[] = {
        "-- ERROR -- report part 0 report part 1",
        "... If this error is unexpected, please send an e-mail to " + CRASH_REPORT_EMAIL,
        "* Press ESC to hide occurrences of this error and continue. * Press Alt-F4 to quit "
        "immediately. * Press any other key to try to continue.",
    };
    size_t at = 0;
    for (const std::string& part : expected) {
        const size_t found = page.find(part, at);
        EXPECT_NE(found, std::string::npos) << part << "\nnot after " << at << " in:\n" << page;
        if (found != std::string::npos) at = found + part.size();
    }
    EXPECT_TRUE(page.ends_with("continue.")) << page;
}

TEST_F(Dialogs, BeforeGraphicsTheErrorScreenOnlyLogs) {
    RESTOREMODE();
    report_a("too early");
    const std::string text = log.log();
    EXPECT_NE(text.find("! ERROR: too early"), std::string::npos) << text;
    EXPECT_NE(text.find("showerror: no display"), std::string::npos) << text;
}

TEST_F(Dialogs, SpawnAndWaitCancelledWithEscape) {
    TempDir dir;
    static std::string pidfile;
    pidfile = dir.file("pid");
    // Each tick of the wait first waits (on the real clock) until the helper
    // is under way, so that the cancel meets a running helper.
    static bool (*real_tick)(int);
    real_tick = helperapp_hooks.begin_tick;
    helperapp_hooks.begin_tick = [](int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!file_exists(pidfile) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return real_tick(ms);
    };
    script_key(scEsc, 6);
    const size_t presents = backend().presents.size();
    EXPECT_EQ(SPAWN_AND_WAIT("/bin/sh", {"-c", "echo $$ > \"$0\"; exec sleep 30", pidfile}),
              "User cancelled.");
    EXPECT_GT(backend().presents.size(), presents);  // the wait box was shown
    // The helper was killed and reaped.
    ASSERT_TRUE(file_exists(pidfile));
    const pid_t pid = std::stoi(read_text(pidfile));
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(Dialogs, TheOverlayNoticeIsATextBox) {
    FRAME_CLEAR(VPAGES[0], kBackdrop);
    SHOW_OVERLAY_MESSAGE("Recorded x.gif", 5);
    EXPECT_TRUE(DRAW_ALLMODEX_OVERLAYS(0));
    const RECTTYPE box = drawn_box(0, kBackdrop);
    EXPECT_EQ(box.Y + box.HIGH, 200 - 2);  // its bottom 2 pixels above the page's
    OVERLAY_MESSAGE.clear();
}
