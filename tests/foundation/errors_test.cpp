/*
 * Checks where a report ends up by its level: in the log, in a notification, on an error screen,
 * with the running script or in the end of the process. In-process tests install recording hooks,
 * send a report and compare the namespace-level vectors and the log file. Cases that end the
 * process run in a forked child, whose memory is lost, so the parent judges by exit code, log and
 * files. The last two tests run the player program and read the logs it leaves.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/replay_file.h"
#include "support/log_sandbox.h"
#include "support/sandbox.h"
#include "support/scoped.h"

using namespace qeltest;
using testing::ExitedWithCode;
using testing::KilledBySignal;

namespace {

// What the installed hooks saw.
struct Screen {
    void* callsite;
    std::string msg;
    bool isfatal, isbug;
};
// These live in the test process. A hook that runs in a forked child fills the child's copy, which
// the parent can't see.
std::vector<Screen> screens;
std::vector<std::string> notifications;
std::vector<std::pair<std::string, int32_t>> script_errors;
std::vector<std::pair<int, std::string>> thrown;

void record_screen(void* callsite, const std::string& msg, bool isfatal, bool isbug) {
    screens.push_back({callsite, msg, isfatal, isbug});
}
int record_notification(const std::string& msg, bool) {
    notifications.push_back(msg);
    return 0;
}
void record_scripterr(const std::string& msg, int32_t lvl) {
    script_errors.push_back({msg, lvl});
}
void record_thrown(ErrorLevel lvl, const char* msg) {
    thrown.push_back({lvl, msg});
}

// Hooks of the forked children: they leave their traces in files, which the
// parent reads after the child has ended.
std::string report_file;
// Appends, so a second report would show up as a second line. Closing the file pushes the text out
// of the stdio buffer before the process ends.
bool count_report(const std::string& msg) {
    FILE* f = std::fopen(report_file.c_str(), "ab");
    std::fprintf(f, "%s\n", msg.c_str());
    std::fclose(f);
    return true;
}
// Returns without ending the process, which leaves that to the caller. The logged code tells the
// parent that the hook ran and with what value.
void returning_exit(bool, int errorout) {
    DEBUGINFO("exit hook got " + std::to_string(errorout));
}

// The volatile pointer keeps the compiler from reasoning about the null and dropping the store.
// The sanitizers are off because they would report the access themselves before the plain signal
// reaches the handler under test.
__attribute__((no_sanitize("address", "undefined"), noinline)) void dereference_null() {
    volatile int* volatile p = nullptr;
    *p = 1;
}
void init_as(const char* program) {
    std::string arg0 = program;
    char* args[] = {arg0.data(), nullptr};
    LOWLEVEL_INIT(1, args);
}
// Recurses until the stack runs out; the handler must still get to report it.
volatile int never = -1;
// The compiler can't prove the recursion endless, since never is volatile, nor turn it into a
// loop, since frame[0] is added after the inner call returns. With at least 256 bytes per call, a
// stack of 8 MiB is gone after at most 32768 calls, long before depth could wrap round to -1.
__attribute__((noinline)) int overflow_stack(int depth) {
    if (depth == never) return 0;
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    return overflow_stack(depth + 1) + frame[0];
}
void faulting_screen(void*, const std::string&, bool, bool) {
    dereference_null();
}

// Each kind of report from one spot in the code, however often it runs. (The
// call site is a return address: a report in tail position would name the
// caller's caller, so these calls are kept out of it.)
__attribute__((noinline)) void report_from_one_place(int kind) {
    if (kind == 0)
        debugc(errShowError, "same place");
    else
        _throw_error(errShowBug, nullptr, 0, "thrown %d", kind);
    // The compiler must assume that this touches memory, so it stays behind the calls and neither
    // of them can become a jump.
    __asm__ volatile("" ::: "memory");
}

void clear_records() {
    screens.clear();
    notifications.clear();
    script_errors.clear();
    thrown.clear();
}

// The records outlive a test, so SetUp empties them. The fast death-test style forks right at
// EXPECT_EXIT, so the child goes on with the hooks, table row and log path that the test has set
// up so far.
class Errors : public testing::Test {
  protected:
    void SetUp() override {
        clear_records();
        GTEST_FLAG_SET(death_test_style, "fast");
    }
    std::vector<std::string> lines() const { return log_lines(box.log()); }
    LogSandbox box;
};

}  // namespace

TEST_F(Errors, EachLevelGoesWhereTheTableSays) {
    error_hooks.notification = record_notification;
    error_hooks.showerror_internal = record_screen;
    struct Case {
        int level;
        const char* logged;  // the log line, or null for none
        bool notified;       // msg + "\nPress any key..." in a notification box
        bool screen, isbug;  // the error screen, not fatal
        bool important;
    };
    // Example: errShowDebug logs its line with the "! " mark, opens a notification and sets
    // IMPORTANTDEBUG, whereas errShowInfo logs without the mark and leaves the flag alone. Values
    // without a row of their own kind, such as 12 and -3, must do nothing.
    const Case cases[] = {
        {errInfo, " 0.0  msg", false, false, false, false},
        {errShowInfo, " 0.0  msg", true, false, false, false},
        {errDebug, " 0.0  ! msg", false, false, false, true},
        {errShowDebug, " 0.0  ! msg", true, false, false, true},
        {errError, " 0.0  ! Error: msg", false, false, false, true},
        {errBug, " 0.0  ! (BUG) msg", false, false, false, true},
        {errShowError, nullptr, false, true, false, false},
        {errShowBug, nullptr, false, true, true, false},
        {0, nullptr, false, false, false, false},
        {12, nullptr, false, false, false, false},
        {-3, nullptr, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        clear_records();
        std::remove(box.log_file().c_str());
        // Nothing else in the loop clears this flag. Without the reset the errShowError row, which
        // expects false, would still see the true of the errBug row before it.
        IMPORTANTDEBUG = false;
        debugc(static_cast<ErrorLevel>(c.level), "msg");
        EXPECT_EQ(lines(),
                  c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
        EXPECT_EQ(notifications, c.notified ? std::vector<std::string>{"msg\nPress any key..."}
                                            : std::vector<std::string>{});
        ASSERT_EQ(screens.size(), c.screen ? 1u : 0u);
        if (c.screen) {
            EXPECT_EQ(screens[0].msg, "msg");
            EXPECT_FALSE(screens[0].isfatal);
            EXPECT_EQ(screens[0].isbug, c.isbug);
        }
        EXPECT_EQ(IMPORTANTDEBUG, c.important);
    }
}

TEST_F(Errors, WithoutAnErrorScreenTheReportIsPrintedAndLogged) {
    // No screen hook is set here, so this covers the fallback: bare text on standard output, the
    // same text with time and mark in the log.
    testing::internal::CaptureStdout();
    debugc(errShowError, "plain");
    showbug("engine");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: plain\n(BUG) ERROR: engine\n");
    EXPECT_EQ(lines(),
              (std::vector<std::string>{" 0.0  ! ERROR: plain", " 0.0  ! (BUG) ERROR: engine"}));
}

TEST_F(Errors, CallSitesTellCodeLocationsApart) {
    error_hooks.showerror_internal = record_screen;
    report_from_one_place(0);
    report_from_one_place(0);
    debugc(errShowError, std::string("another place"));
    report_from_one_place(1);
    report_from_one_place(1);
    showerror("shown");
    showbug("bug");
    // Entries 0 and 1 come from the debugc line in report_from_one_place, 2 from the debugc call
    // here, 3 and 4 from the _throw_error line, 5 from showerror and 6 from showbug.
    ASSERT_EQ(screens.size(), 7u);
    EXPECT_NE(screens[0].callsite, nullptr);
    EXPECT_EQ(screens[0].callsite, screens[1].callsite);
    EXPECT_EQ(screens[3].callsite, screens[4].callsite);
    // One index stands for each site: 1 for the pair 0 and 1, 3 for the pair 3 and 4.
    for (size_t a : {1, 2, 3, 5, 6})
        for (size_t b : {1, 2, 3, 5, 6})
            if (a != b) {
                EXPECT_NE(screens[a].callsite, screens[b].callsite) << a << " vs " << b;
            }
}

TEST_F(Errors, ThrowErrorFormatsPrefixesAndCuts) {
    set_debug_hook(record_thrown);
    _throw_error(errError, "x", 12, "value %d of %s", 7, "y");
    // Without a file name the line number is dropped too: 99 must not appear in the text.
    _throw_error(errInfo, nullptr, 99, "no file: %s", "z");
    _throw_error(errDebug, "file.cpp", 3, "%s", std::string(400, 'w').c_str());
    ASSERT_EQ(thrown.size(), 3u);
    EXPECT_EQ(thrown[0], (std::pair<int, std::string>{errError, "On line 12 in x: value 7 of y"}));
    EXPECT_EQ(thrown[1], (std::pair<int, std::string>{errInfo, "no file: z"}));
    EXPECT_EQ(thrown[2].second.size(), 255u);
    EXPECT_EQ(thrown[2].second, "On line 3 in file.cpp: " + std::string(255 - 23, 'w'));

    // Left in place, record_thrown would go on catching reports after this test. The count staying
    // at 3 shows that it is out of use.
    set_debug_hook(nullptr);  // back to debugc
    _throw_error(errError, "x", 1, "to the log");
    EXPECT_EQ(thrown.size(), 3u);
    EXPECT_EQ(lines(), (std::vector<std::string>{" 0.0  ! Error: On line 1 in x: to the log"}));
}

TEST_F(Errors, ReportErrRoutesByLevelContextAndScripts) {
    error_hooks.notification = record_notification;
    error_hooks.showerror_internal = record_screen;
    enum Route { kScreen, kBugScreen, kVisible, kImportant, kRoutine, kScript };
    struct Case {
        const char* context;
        const char* context_string;
        int32_t level;
        bool show_all;  // the game shows every level
        bool in_script;
        Route route;
        const char* text;
    };
    // Levels 6 and 7 open the plain screen, 8 and 12 the bug screen. Levels 2 to 5 reach a
    // notification when the game shows them; 0 and 1 stay routine even then. A running script
    // takes the report at level 2 as at level 6. The context string goes before the context, as in
    // "Textbox 3: Foo: bad"; in a script without a context the script's name leads, as in "wait:
    // Textbox 1: bad".
    const Case cases[] = {
        {"Foo", "", 6, false, false, kScreen, "Foo: bad"},
        {"Foo", "Textbox 3", 7, false, false, kScreen, "Textbox 3: Foo: bad"},
        {nullptr, "", 8, false, false, kBugScreen, "bad"},
        {nullptr, "", 12, false, false, kBugScreen, "bad"},
        {nullptr, "", 5, false, false, kImportant, "bad"},
        {nullptr, "", 2, true, false, kVisible, "Warning:  (Hidden in Release Mode)\nbad"},
        {nullptr, "", 3, true, false, kVisible, "Warning:  (Hidden in Release Mode)\nbad"},
        {"Foo", "", 4, true, false, kVisible, "Error:  (Hidden in Release Mode)\nFoo: bad"},
        {nullptr, "", 5, true, false, kVisible, "Error:  (Hidden in Release Mode)\nbad"},
        {nullptr, "", 1, true, false, kRoutine, "bad"},
        {nullptr, "", 0, true, false, kRoutine, "bad"},
        {nullptr, "", 6, false, true, kScript, "wait: bad"},
        {"Foo", "", 6, false, true, kScript, "Foo: bad"},
        {nullptr, "Textbox 1", 2, false, true, kScript, "wait: Textbox 1: bad"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        clear_records();
        std::remove(box.log_file().c_str());
        // Set on each row even when empty, or the "Textbox 3" of the second row would turn up in
        // the third.
        CONTEXT_STRING = c.context_string;
        // The unary plus turns the lambda into a plain function pointer. Without it the two arms,
        // a closure and nullptr, would have no common type.
        error_hooks.error_level_shown = c.show_all ? +[](int32_t) { return true; } : nullptr;
        error_hooks.script_running = c.in_script ? +[] { return true; } : nullptr;
        error_hooks.script_context_name = [] { return std::string("wait: "); };
        error_hooks.scripterr = record_scripterr;
        REPORTERR("bad", c.level, c.context);

        std::vector<std::string> want_log;
        // kScript keeps the empty list, so the check below demands that a script error leaves
        // nothing in the log.
        if (c.route == kImportant || c.route == kVisible)
            want_log = log_lines(std::string(" 0.0  ! ") + c.text);
        // Replaces the list built just above. For level 4 with context Foo it holds " 0.0  !
        // Error:  (Hidden in Release Mode)" and "Foo: bad"; the second line has no time stamp, as
        // both belong to one message.
        if (c.route == kVisible) {
            // The line feed inside the message becomes a line end in the log.
            want_log = {std::string(" 0.0  ! ") + (c.level <= 3 ? "Warning:" : "Error:") +
                            "  (Hidden in Release Mode)",
                        std::string(c.text).substr(std::string(c.text).find('\n') + 1)};
        }
        if (c.route == kRoutine) want_log = {std::string(" 0.0  ") + c.text};
        if (c.route != kScreen && c.route != kBugScreen) {
            EXPECT_EQ(lines(), want_log);
        }
        EXPECT_EQ(notifications.size(), c.route == kVisible ? 1u : 0u);
        if (c.route == kVisible) {
            EXPECT_EQ(notifications[0], std::string(c.text) + "\nPress any key...");
        }
        ASSERT_EQ(screens.size(), (c.route == kScreen || c.route == kBugScreen) ? 1u : 0u);
        if (!screens.empty()) {
            EXPECT_EQ(screens[0].msg, c.text);
            EXPECT_EQ(screens[0].isbug, c.route == kBugScreen);
            EXPECT_FALSE(screens[0].isfatal);
        }
        ASSERT_EQ(script_errors.size(), c.route == kScript ? 1u : 0u);
        if (c.route == kScript) {
            EXPECT_EQ(script_errors[0], (std::pair<std::string, int32_t>{c.text, c.level}));
        }
    }
}

TEST_F(Errors, BoundArgReportsOnlyOutOfRange) {
    struct Case {
        int32_t n;
        bool ok;
        const char* logged;
    };
    // Both limits belong to the range: 0 and 4 pass silently, and 5 and -1 are the nearest values
    // outside.
    const Case cases[] = {{5, false, " 0.0  ! invalid slot 5"},
                          {4, true, nullptr},
                          {0, true, nullptr},
                          {-1, false, " 0.0  ! invalid slot -1"}};
    for (const auto& c : cases) {
        std::remove(box.log_file().c_str());
        EXPECT_EQ(BOUND_ARG(c.n, 0, 4, "slot", nullptr, 4), c.ok) << c.n;
        EXPECT_EQ(lines(),
                  c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{})
            << c.n;
    }
}

TEST(RuntimeErrors, MessagesNameTheErrorLineModuleAndFunction) {
    struct Case {
        int err, line;
        const char *mod, *fun, *want;
    };
    const Case cases[] = {
        {6, 120, "util", "FOO",
         "Aborting due to runtime error 6 (out of bounds array access) at line 120 of util::FOO()"},
        {6, 0, "util", nullptr,
         "Aborting due to runtime error 6 (out of bounds array access) in util()"},
        {7, 0, "m", "F", "Aborting due to runtime error 7 (null pointer access) in m::F()"},
        {2, 5, "m", nullptr, "Aborting due to runtime error 2 (file not found) at line 5 of m()"},
        {0, 0, nullptr, nullptr, "Aborting due to runtime error 0 ()"},
        {12, 0, nullptr, nullptr,
         "Aborting due to runtime error 12 (\"segmentation violation\" signal)"},
        {17, 3, nullptr, "F", "Aborting due to runtime error 17 (end of file) at line 3"},
        {18, 9, "util", "FOO", "Aborting due to runtime error 18 at line 9 of util::FOO()"},
        {-1, 0, nullptr, nullptr, "Aborting due to runtime error -1"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(format_runtime_error_message(c.err, c.line, c.mod, c.fun), c.want);

    const std::string long_name(2000, 'n');
    EXPECT_EQ(std::string(format_runtime_error_message(1, 1, long_name.c_str(), "F")).size(),
              1023u);
}

// ---- Fatal reports end the program (each case in a forked child) -------------

TEST_F(Errors, FatalLevelsEndWithExitCodeOneAndKeepTheLog) {
    struct Case {
        int level;
        const char* line;
    };
    const Case cases[] = {{errFatalError, "! FATAL: gone"},
                          {errFatalBug, "! (BUG) FATAL: gone"},
                          {errDie, "! DIE: gone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::remove(box.log_file().c_str());
        // The block runs in a forked child that writes to the same log file. EXPECT_EXIT waits for
        // the child to end, so the log is complete when the parent reads it.
        EXPECT_EXIT(
            {
                START_NEW_DEBUG("phase");
                debugc(static_cast<ErrorLevel>(c.level), "gone");
            },
            ExitedWithCode(1), "");
        // The phase line must still be there: ending the program doesn't throw away what was
        // logged before.
        const std::vector<std::string> want = {" 0.0   ----phase----",
                                               std::string(" 0.0  ") + c.line,
                                               " 0.0  Cleaning up and terminating 1", " 0.0  End."};
        EXPECT_EQ(lines(), want);
    }
    EXPECT_EXIT(FATALERROR("a"), ExitedWithCode(1), "");
    EXPECT_EXIT(FATALBUG("b"), ExitedWithCode(1), "");
    EXPECT_EXIT(showerror("c", true), ExitedWithCode(1), "");
}

TEST_F(Errors, FatalEndsWithOneEvenWhenHooksReturn) {
    // Neither hook ends the process, so the reporting code has to do that itself after both have
    // returned.
    error_hooks.exitprogram = returning_exit;
    error_hooks.showerror_internal = record_screen;
    EXPECT_EXIT(debugc(errFatalBug, "x"), ExitedWithCode(1), "");
    // This line is the first in the log because record_screen took the report without logging it.
    EXPECT_EQ(lines().front(), " 0.0  exit hook got 1");
}

TEST_F(Errors, DieSendsAtMostOneCrashReport) {
    report_file = box.dir().file("reports");
    error_hooks.send_bug_report = count_report;
    EXPECT_EXIT(debugc(errDie, "first"), ExitedWithCode(1), "");
    EXPECT_EQ(read_text(report_file), "first\n");
    // A flag set by the first child is gone with it, so the parent sets its own copy here and the
    // second child inherits it. The file must then not grow.
    REPORTED_A_BUG = true;
    EXPECT_EXIT(debugc(errDie, "second"), ExitedWithCode(1), "");
    EXPECT_EQ(read_text(report_file), "first\n");
}

TEST_F(Errors, DieAlsoGoesToStandardOutput) {
    // The redirection happens in the child and leaves the parent's output alone. If reopening
    // fails, the block finishes without exiting, which fails the test.
    EXPECT_EXIT(
        {
            // The child's standard output goes to a file the parent reads.
            if (std::freopen(box.dir().file("out").c_str(), "w", stdout)) debugc(errDie, "shown");
        },
        ExitedWithCode(1), "");
    EXPECT_EQ(read_text(box.dir().file("out")), "DIE: shown\n");
}

// ---- The run-time error handler and its signals ------------------------------

TEST_F(Errors, FaultsBecomeRuntimeErrorsWithExitCodeOne) {
    struct Case {
        const char* name;
        void (*fault)();
        const char* text;
    };
    // SIGBUS is reported under the same number as SIGSEGV. The stack overflow row needs a handler
    // that runs on a stack of its own, since the used-up one has no room left.
    const Case cases[] = {
        {"null pointer", dereference_null, "12 (\"segmentation violation\" signal)"},
        {"stack overflow", [] { overflow_stack(0); }, "12 (\"segmentation violation\" signal)"},
        {"SIGBUS", [] { std::raise(SIGBUS); }, "12 (\"segmentation violation\" signal)"},
        {"SIGFPE", [] { std::raise(SIGFPE); }, "11 (\"floating point error\" signal)"},
        {"SIGILL", [] { std::raise(SIGILL); }, "10 (\"illegal instruction\" signal)"},
        {"abort", [] { std::abort(); }, "14 (\"abnormal termination\" signal)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(box.log_file().c_str());
        EXPECT_EXIT(
            {
                SETUP_EXX_HANDLER();
                c.fault();
            },
            ExitedWithCode(1), "");
        const std::vector<std::string> want = {
            std::string(" 0.0  ! (BUG) FATAL: Aborting due to runtime error ") + c.text,
            " 0.0  Cleaning up and terminating 1", " 0.0  End."};
        EXPECT_EQ(lines(), want);
    }
}

TEST_F(Errors, SecondFaultDuringTheReportEndsWith99) {
    // The first fault is reported as a fatal bug, which calls this hook, which faults again. Exit
    // code 99 in place of 1 tells this case from a report that went through.
    error_hooks.showerror_internal = faulting_screen;
    EXPECT_EXIT(
        {
            SETUP_EXX_HANDLER();
            dereference_null();
        },
        ExitedWithCode(99), "");
    // A run-time check that fails on its own, outside any signal.
    EXPECT_EXIT(
        {
            SETUP_EXX_HANDLER();
            runtime_error_handler(6, 1, "m", "f");
        },
        ExitedWithCode(99), "");
}

TEST_F(Errors, RemovedHandlerLeavesTheDefaultAction) {
    // Ending by the signal itself shows that the default action is back, and the empty log that
    // the handler didn't run.
    EXPECT_EXIT(
        {
            SETUP_EXX_HANDLER();
            REMOVE_EXX_HANDLER();
            dereference_null();
        },
        KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(box.log(), "");
}

TEST_F(Errors, LowLevelInitNamesTheProgramAndArmsTheHandler) {
    // SETUP_EXX_HANDLER isn't called here, so the logged exit with 1 shows that LOWLEVEL_INIT
    // installed the handler.
    EXPECT_EXIT(
        {
            InFolder here(box.dir().path());  // where the crash report goes
            init_as("/opt/games/qelmarin.bin");
            DEBUGINFO("EXENAME " + EXENAME);
            dereference_null();
        },
        ExitedWithCode(1), "");
    const auto got = lines();
    ASSERT_GE(got.size(), 2u);
    // Folder and extension are both cut off.
    EXPECT_EQ(got[0], " 0.0  EXENAME qelmarin");
    EXPECT_EQ(got[1],
              " 0.0  ! (BUG) FATAL: Aborting due to runtime error 12 (\"segmentation violation\" "
              "signal)");
}

// ---- The player program's start-up --------------------------------------------

// The player reads its settings under HOME and makes their folder there.
using PlayerStartup = SandboxedTest;

// Without a game the player shows the file browser: a replayed Esc cancels it.
std::vector<std::string> player_cancelling_the_browser(const TempDir& dir) {
    // The replay file has to exist before the program starts, as its path is one of the arguments.
    write_file(dir.file("keys.qelkeys"), replay_bytes(taps(1, 3, 4, 50)));
    return {QEL_PLAYER_EXE, "-replayinput", dir.file("keys.qelkeys")};
}

TEST_F(PlayerStartup, CleanRunArchivesTheOldLogAndLeavesNoLog) {
    TempDir dir;
    write_file(dir.file("g_debug.txt"), std::string_view("previous run\r\n"));
    EXPECT_EQ(run_program(player_cancelling_the_browser(dir), dir.path().string()), 0);
    EXPECT_FALSE(file_exists(dir.file("g_debug.txt")));  // nothing important was logged
    EXPECT_EQ(read_text(dir.file("g_debug_archive.txt")),
              "\r\n  +++|=========>  APPLY SWORD, CUT HERE (Please send whole sections)\r\n\r\n"
              "previous run\r\n");
}

TEST_F(PlayerStartup, ImportantStartupLineKeepsTheWholeStartupLog) {
    TempDir dir;
    // A locale that does not exist makes LOWLEVEL_INIT report an error.
    EXPECT_EQ(run_program(player_cancelling_the_browser(dir), dir.path().string(), {"LC_ALL=xx_YY.nonexistent"}),
              0);
    const auto got = log_lines(read_text(dir.file("g_debug.txt")));
    // The first entry carries the important mark, and the log is kept even though the run ends
    // with 0.
    const std::vector<std::string> want = {"! Error: setlocale failed",
                                           "Couldn't find/load crashrpt.dll",
                                           "exchndl will log to qelmarin-crash-report.txt",
                                           "",
                                           " ----Starting QELMARIN Game----",
                                           "Cleaning up and terminating 0",
                                           "End."};
    // In this order, with any other start-up lines between them; stamped
    // lines begin with "%4.1f  " and are compared after it.
    size_t at = 0;
    // Here at moves on when a line equals the next wanted one, so extra lines are passed over,
    // while a missing or misplaced one stops it for good.
    for (const auto& line : got) {
        // The stamp " 0.0  " is six characters, with the point at index 2 and two blanks from
        // index 4. Cutting it from " 0.0   ----Starting" leaves one blank, hence the leading blank
        // in the wanted text.
        const bool stamped = line.size() > 6 && line[2] == '.' && line.compare(4, 2, "  ") == 0;
        if (at < want.size() && (stamped ? line.substr(6) : line) == want[at]) at++;
    }
    EXPECT_EQ(at, want.size()) << "missing from the log: \"" << (at < want.size() ? want[at] : "")
                               << "\"\n" << read_text(dir.file("g_debug.txt"));
}
