/*
 * Runs the error screen code against a fake display, which keeps the shown texts and answers with
 * scripted keys. The fixture installs the hooks and resets what the code remembers between
 * reports, such as hidden call sites and the last text. Tests mostly report under made-up call
 * site addresses and then compare screens, printed text and log. Cases that end the program run in
 * a forked child, so the parent sees their exit code and what they wrote to files.
 */
#include "foundation/errorscreen.h"

#include <gtest/gtest.h>

#include <deque>

#include "foundation/crash.h"
#include "foundation/errors.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"

using namespace qeltest;
using testing::ExitedWithCode;

namespace {

// A display that records each screen's text and answers with scripted keys
// (scancode 1 is Escape; an empty script answers Space, 57).
struct FakeDisplay {
    static inline std::vector<std::string> screens;
    static inline std::deque<int32_t> keys;
    static inline bool ready = true, in_backend = false, quit = false;
    static inline int restores = 0;
    static inline void (*during)() = nullptr;  // runs while a screen is up
    static inline std::string dump_file;       // each text also goes here

    // The text is recorded before during runs, so a report made from there finds the outer screen
    // already counted. One key is used up per screen.
    static int32_t show(const std::string& text) {
        screens.push_back(text);
        if (!dump_file.empty()) write_file(dump_file, text);
        if (during) during();
        if (keys.empty()) return 57;
        const int32_t k = keys.front();
        keys.pop_front();
        return k;
    }
};

class ErrorScreen : public testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        // Call sites hidden by an earlier test would otherwise silence reports here, since the
        // tests reuse the same addresses.
        reset_error_screen_state();
        REPORTED_A_BUG = false;
        FakeDisplay::screens.clear();
        FakeDisplay::keys.clear();
        FakeDisplay::ready = true;
        FakeDisplay::in_backend = FakeDisplay::quit = false;
        FakeDisplay::restores = 0;
        FakeDisplay::during = nullptr;
        FakeDisplay::dump_file.clear();
        errorscreen_hooks.display_ready = [] { return FakeDisplay::ready; };
        errorscreen_hooks.in_gfx_backend = [] { return FakeDisplay::in_backend; };
        errorscreen_hooks.show_and_wait = FakeDisplay::show;
        errorscreen_hooks.quit_requested = [] { return FakeDisplay::quit; };
        errorscreen_hooks.restore_look = [] { FakeDisplay::restores++; };
        // Routes showerror to the function under test, which from_here and from_there rely on.
        error_hooks.showerror_internal = showerror_internal;
    }
    void TearDown() override {
        reset_error_screen_state();
    }
    // A report from call site site, with what went to standard output.
    std::string report(int site, const std::string& msg, bool isbug = false) {
        testing::internal::CaptureStdout();
        // Site 2 becomes the address 0x2000, which serves as a mere identity; site 0 becomes a
        // null call site.
        showerror_internal(site ? (void*)(intptr_t)(0x1000 * site) : nullptr, msg, false, isbug);
        return testing::internal::GetCapturedStdout();
    }
    LogSandbox box;  // also restores error_hooks
    // Built before SetUp replaces the hooks, so it holds the earlier ones and puts them back when
    // the fixture is destroyed.
    qeltest::ScopedHooks<ErrorScreenHooks> saved_{errorscreen_hooks};
};

const std::string kChoices =
    "* Press ESC to hide occurrences of this error and continue.\n"
    "* Press Alt-F4 to quit immediately.\n"
    "* Press any other key to try to continue.";

// Two code locations, each its own call site (a return address).
__attribute__((noinline)) void from_here(const std::string& msg) {
    showerror(msg);
    // Keeps showerror from being the last action. As a tail jump it would see the return address
    // of the caller, not one inside this function.
    asm volatile("");
}
__attribute__((noinline)) void from_there(const std::string& msg) {
    showerror(msg);
    asm volatile("");
}

}  // namespace

TEST_F(ErrorScreen, NonFatalHeadingsAndTheirWholeText) {
    EXPECT_EQ(report(1, "boom"), "ERROR: boom\n");
    EXPECT_EQ(report(2, "bang", true), "(BUG) ERROR: bang\n");
    ASSERT_EQ(FakeDisplay::screens.size(), 2u);
    EXPECT_EQ(FakeDisplay::screens[0],
              "           --  ERROR  --\nboom\n\nIf this error is unexpected, please send an "
              "e-mail to " + CRASH_REPORT_EMAIL + "\n\n" + kChoices);
    EXPECT_EQ(FakeDisplay::screens[1],
              "        --  QELMARIN BUG  --\nbang\n\nPlease report this engine bug by sending an "
              "e-mail to " + CRASH_REPORT_EMAIL + "\n\n" + kChoices);
    EXPECT_EQ(FakeDisplay::restores, 2);
    EXPECT_TRUE(logged(box, "! ERROR: boom"));
    EXPECT_TRUE(logged(box, "! (BUG) ERROR: bang"));
}

TEST_F(ErrorScreen, FatalHeadingsThenExitOne) {
    struct Case {
        bool isbug;
        const char* heading;
    };
    const Case cases[] = {{false, "        --  FATAL ERROR  --\n"},
                          {true, "         --  FATAL BUG  --\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const std::string dump = box.dir().file("screen.txt");
        // Set before the fork so that the child inherits it; what the child adds to screens is
        // lost to the parent.
        FakeDisplay::dump_file = dump;
        EXPECT_EXIT(showerror_internal((void*)0x10, "end", true, c.isbug), ExitedWithCode(1), "");
        const std::string text = read_text(dump);
        // Searching backwards from position 0 can match just there, so this tests how the text
        // begins.
        EXPECT_EQ(text.rfind(std::string(c.heading) + "end\n\n", 0), 0u) << text;
        EXPECT_NE(text.find("\n\nPress any key to quit."), std::string::npos) << text;
        EXPECT_EQ(text.find("Press ESC"), std::string::npos);
    }
}

TEST_F(ErrorScreen, EscapeHidesOneCallSiteOnly) {
    // A single Escape: it answers the first screen, and the later ones get Space, which hides
    // nothing.
    FakeDisplay::keys = {1};
    report(1, "noisy");
    EXPECT_TRUE(logged(box, "showerror: hiding this error"));
    EXPECT_EQ(NUM_IGNORED_CALLSITES, 1);
    const std::string before = box.log();
    // Neither shown, printed nor logged again from that site...
    EXPECT_EQ(report(1, "noisy"), "");
    // The call site alone decides about hiding, so a new text from site 1 stays silent too.
    EXPECT_EQ(report(1, "other text, same site"), "");
    EXPECT_EQ(box.log(), before);
    EXPECT_EQ(FakeDisplay::screens.size(), 1u);
    // ...while the same text from elsewhere still shows.
    report(2, "noisy");
    EXPECT_EQ(FakeDisplay::screens.size(), 2u);
    // A fatal report is never hidden.
    EXPECT_EXIT(showerror_internal((void*)0x1000, "noisy", true, false), ExitedWithCode(1), "");
}

TEST_F(ErrorScreen, CallSitesAreCodeLocations) {
    FakeDisplay::keys = {1};
    from_here("x");
    from_here("x");
    EXPECT_EQ(FakeDisplay::screens.size(), 1u);
    from_there("x");
    EXPECT_EQ(FakeDisplay::screens.size(), 2u);
    // A report without a call site cannot be hidden.
    FakeDisplay::keys = {1};
    // This report takes the Escape, yet the next one still shows: two screens from before plus two
    // make 4, and the count of hidden sites stays at 1.
    report(0, "anonymous");
    report(0, "anonymous");
    EXPECT_EQ(FakeDisplay::screens.size(), 4u);
    EXPECT_EQ(NUM_IGNORED_CALLSITES, 1);
}

TEST_F(ErrorScreen, TheSameTextTwiceSaysRepeated) {
    report(1, "again");
    report(2, "again");
    report(3, "different");
    // Just the text directly before counts. "different" came in between, so this third "again"
    // isn't marked as repeated, while the second was, although from another site.
    report(4, "again");
    ASSERT_EQ(FakeDisplay::screens.size(), 4u);
    const std::string repeated = "\n\n(Error repeated)\n* Press ESC";
    EXPECT_EQ(FakeDisplay::screens[0].find(repeated), std::string::npos);
    EXPECT_NE(FakeDisplay::screens[1].find(repeated), std::string::npos);
    EXPECT_EQ(FakeDisplay::screens[2].find("(Error repeated)"), std::string::npos);
    EXPECT_EQ(FakeDisplay::screens[3].find("(Error repeated)"), std::string::npos);
    EXPECT_EQ(LAST_ERROR, "again");
}

TEST_F(ErrorScreen, AtMostTenCallSitesAreHidden) {
    for (int site = 1; site <= 11; site++) {
        // Refilled per round, because the display removes the key it returns.
        FakeDisplay::keys = {1};
        report(site, "e");
    }
    EXPECT_EQ(NUM_IGNORED_CALLSITES, 10);
    // The eleventh only continued: it still shows.
    report(11, "e");
    // Eleven screens from the loop and one more for site 11 make 12. Site 10 got the last free
    // place, so its report below adds none.
    EXPECT_EQ(FakeDisplay::screens.size(), 12u);
    report(10, "e");
    EXPECT_EQ(FakeDisplay::screens.size(), 12u);
}

TEST_F(ErrorScreen, AReportWhileTheScreenIsUp) {
    // A non-fatal one only prints its line.
    FakeDisplay::during = [] { showerror_internal((void*)0x77, "inner", false, false); };
    testing::internal::CaptureStdout();
    showerror_internal((void*)0x66, "outer", false, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: outer\nERROR: inner\n");
    EXPECT_EQ(FakeDisplay::screens.size(), 1u);
    EXPECT_FALSE(logged(box, "inner"));
    // A fatal one ends the program.
    FakeDisplay::during = [] { showerror_internal((void*)0x77, "inner", true, false); };
    // The script is empty, so Space would let the outer report continue; the exit therefore comes
    // from the inner one.
    EXPECT_EXIT(showerror_internal((void*)0x66, "outer", false, false), ExitedWithCode(1), "");
}

TEST_F(ErrorScreen, WithoutADisplayTheReportIsLoggedAndReturns) {
    FakeDisplay::ready = false;
    EXPECT_EQ(report(1, "early"), "ERROR: early\n");
    const std::vector<std::string> want = {" 0.0  ! ERROR: early", " 0.0  showerror: no display"};
    EXPECT_EQ(log_lines(box.log()), want);
    EXPECT_TRUE(FakeDisplay::screens.empty());
    EXPECT_EXIT(showerror_internal(nullptr, "early fatal", true, false), ExitedWithCode(1), "");
    // The next report is handled in full again.
    FakeDisplay::ready = true;
    // Shows that returning early for want of a display also ends the "screen is up" state. If it
    // stayed set, this report would just be printed.
    report(1, "later");
    EXPECT_EQ(FakeDisplay::screens.size(), 1u);

    FakeDisplay::in_backend = true;
    report(2, "inside");
    EXPECT_TRUE(logged(box, "showerror: avoiding gfx backend rentry"));
    EXPECT_EQ(FakeDisplay::screens.size(), 1u);
}

TEST_F(ErrorScreen, OneCrashReportPerRun) {
    // Static, so that the lambda can count without a capture; it is set to 0 separately because
    // the initial value applies once per process.
    static int sent;
    sent = 0;
    error_hooks.send_bug_report = [](const std::string&) { return ++sent > 0; };
    report(1, "first bug", true);
    report(2, "second bug", true);
    report(3, "plain error");
    EXPECT_EQ(sent, 1);
    EXPECT_NE(FakeDisplay::screens[0].find("\n\n(Invoked crash reporter)\n\n"), std::string::npos);
    EXPECT_NE(FakeDisplay::screens[1].find("\n\n(Not sending another crash report)\n\n"),
              std::string::npos);
    EXPECT_NE(FakeDisplay::screens[2].find("If this error is unexpected"), std::string::npos);
}

TEST_F(ErrorScreen, ClosingTheWindowEndsTheProgram) {
    // Space answers this non-fatal screen and would mean continue, so the exit has to come from
    // the quit request.
    FakeDisplay::quit = true;
    EXPECT_EXIT(showerror_internal((void*)0x5, "closing", false, false), ExitedWithCode(1), "");
}
