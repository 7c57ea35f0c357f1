/*
 * Crashes forked child processes on purpose and checks from the parent what they leave behind: the
 * exit status or signal, the text on stderr, the report file and the debug log. The child enters
 * the sandbox folder, arms the handler and then faults, aborts or exits; its memory is lost, so
 * the parent learns the rest from files in that folder. Tests that raise no fault call the
 * handler's functions directly in the test process and must put changed flags back.
 */
#include "foundation/crash.h"

#include <gtest/gtest.h>

#include <csignal>

#include "foundation/cmdline.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"

using namespace qeltest;
using testing::ExitedWithCode;
using testing::KilledBySignal;

// Outside any namespace and not static: the backtrace can name it only when
// it is among the program's exported symbols.
__attribute__((noinline, no_sanitize("address", "undefined"))) void crash_test_faulting_function() {
    // The pointer itself is volatile, so the compiler can't assume it is null and drop or replace
    // the write. The fault is then a real SIGSEGV at address 0, the address looked for in the
    // report.
    volatile int* volatile p = nullptr;
    *p = 1;
}

// Set in a child that is to crash once exit has destroyed the program's
// objects: the executable's finalizers run after every static destructor.
volatile bool crash_after_the_objects = false;
__attribute__((destructor)) void crash_once_the_objects_are_gone() {
    // This finalizer runs at the end of the parent test program too, so it must do nothing unless
    // a child has set the flag. A plain bool has no destructor and can still be read this late.
    if (crash_after_the_objects) crash_test_faulting_function();
}

namespace {

class Crash : public testing::Test {
  protected:
    // In the "fast" style the child is forked on the spot and inherits the sandbox. The
    // "threadsafe" style would run the test again from its start in a new process, which would
    // build a sandbox of its own.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    // In a forked child: the crash handler as the program sets it up, run in
    // the test's folder under the program name "crashtest".
    static void arm() {
        // The report's file name is built from this name, and report() looks for exactly that
        // file. Called in the child only, so the test process keeps its own signal handlers.
        EXENAME = "crashtest";
        SETUP_EXX_HANDLER();
        setup_exception_handler();
    }
    std::string report() const { return read_text(box.dir().file("crashtest-crash-report.txt")); }
    LogSandbox box;
};

}  // namespace

TEST_F(Crash, AFaultWritesAReportNamingTheFunctionThenExitsOne) {
    // The handler ends in the run-time error path here, so the child leaves with exit code 1 and
    // isn't killed by the signal.
    EXPECT_EXIT(
        {
            InFolder here(box.dir().path());
            arm();
            crash_test_faulting_function();
        },
        ExitedWithCode(1), "");
    const std::string text = report();
    EXPECT_NE(text.find("QELMARIN crash report\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Program: crashtest\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Signal: 11 SIGSEGV"), std::string::npos) << text;
    EXPECT_NE(text.find("Address: 0x0000000000000000"), std::string::npos) << text;
    EXPECT_NE(text.find("crash_test_faulting_function"), std::string::npos) << text;
    // The run-time error handler took over after the report.
    EXPECT_NE(box.log().find("! (BUG) FATAL: Aborting due to runtime error 12"), std::string::npos);
}

TEST_F(Crash, UnderRawexxTheProcessDiesByTheSignalAfterTheMessage) {
    // With the rawexx option set, the signal itself must end the child. The expected text is a
    // regular expression matched against stderr, hence the escaped bracket in the sad face; it
    // stops before the mail address.
    EXPECT_EXIT(
        {
            InFolder here(box.dir().path());
            arm();
            ASSERT_EQ(GLOBAL_SETOPTION("rawexx", ""), 1);
            crash_test_faulting_function();
        },
        KilledBySignal(SIGSEGV),
        "The engine has crashed! Sorry :\\(\n\nA crash report has been written to\n"
        "crashtest-crash-report.txt\n\nPlease email it and g_debug.txt or v_debug.txt\nto ");
    EXPECT_NE(report().find("crash_test_faulting_function"), std::string::npos);
    // Nothing went through the run-time error handler.
    EXPECT_EQ(box.log().find("FATAL"), std::string::npos);

    // The same outcome reached another way: the run-time error handler is removed instead of
    // switched off by the option, and the signal comes from abort. The log was checked before this
    // second child could add to it.
    EXPECT_EXIT(
        {
            InFolder here(box.dir().path());
            arm();
            REMOVE_EXX_HANDLER();
            std::abort();
        },
        KilledBySignal(SIGABRT), "The engine has crashed!");
    EXPECT_NE(report().find("Signal: 6 SIGABRT"), std::string::npos);
}

TEST_F(Crash, ACrashWhileExitTearsDownStillWritesTheWholeReport) {
    // The child asks for exit code 0, but the finalizer faults after the static destructors have
    // run. Ending by SIGSEGV with a full report shows that the handler doesn't depend on objects
    // destroyed by then; even the program name must still be printed.
    EXPECT_EXIT(
        {
            InFolder here(box.dir().path());
            arm();
            ASSERT_EQ(GLOBAL_SETOPTION("rawexx", ""), 1);
            crash_after_the_objects = true;
            std::exit(0);
        },
        KilledBySignal(SIGSEGV), "The engine has crashed! Sorry :\\(\n\nA crash report has been written to\n");
    const std::string text = report();
    EXPECT_NE(text.find("QELMARIN crash report\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Program: crashtest\n"), std::string::npos) << text;
    EXPECT_NE(text.find("crash_test_faulting_function"), std::string::npos) << text;
}

TEST_F(Crash, StartUpNotesSayWhatStandsInForTheLibraries) {
    // A failed check inside the child wouldn't reach the parent, so the comparison travels as the
    // exit code: 0 when the report name is as expected, 3 when not.
    EXPECT_EXIT(
        {
            InFolder here(box.dir().path());
            arm();
            START_NEW_DEBUG("game");
            DEBUG("something important");  // keeps the log file
            std::exit(CRASH_REPORTFILE == "crashtest-crash-report.txt" ? 0 : 3);
        },
        ExitedWithCode(0), "");
    const std::string log = box.log();
    EXPECT_NE(log.find("Couldn't find/load crashrpt.dll"), std::string::npos) << log;
    EXPECT_NE(log.find("exchndl will log to crashtest-crash-report.txt"), std::string::npos) << log;
}

TEST_F(Crash, NoLibraryMeansNoCrashReport) {
    EXPECT_FALSE(LOADED_CRASHRPT);
    // No fault is raised, so these calls need no child. Each must return false, and the two
    // failures looked for below must be in the log.
    EXPECT_FALSE(send_bug_report("an engine fault"));
    EXPECT_FALSE(crashrpt_setup("/somewhere/CrashRpt1403.dll", "QELMARIN-Game", "v", "b",
                                "g_debug.txt", "g_debug_archive.txt", false));
    EXPECT_FALSE(crashrpt_send_report("x"));
    const std::string log = box.log();
    EXPECT_NE(log.find("LoadLibrary(/somewhere/CrashRpt1403.dll) failed: "), std::string::npos);
    EXPECT_NE(log.find("! Error: crGenerateErrorReport failed: "), std::string::npos);
}

TEST_F(Crash, TheFilterAnswersByTheContinueFlag) {
    // Turned off first so that the two calls below are judged by their return value alone: 1
    // without the continue flag, -1 with it. Both flags are put back before the message itself is
    // checked.
    WANT_EXCEPTION_MESSAGEBOX = false;
    EXPECT_EQ(exceptFilterMessageBox(SIGSEGV), 1);
    CONTINUE_AFTER_EXCEPTION = true;
    EXPECT_EQ(exceptFilterMessageBox(SIGSEGV), -1);
    CONTINUE_AFTER_EXCEPTION = false;
    WANT_EXCEPTION_MESSAGEBOX = true;
    // Without a report file the message says there is no stack trace.
    testing::internal::CaptureStderr();
    exceptFilterMessageBox(SIGSEGV);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The engine has crashed! Sorry :(\n\nCan't generate a stacktrace, as exchndl.dll "
              "isn't present.\n\nPlease email g_debug.txt or v_debug.txt to\n" +
                  CRASH_REPORT_EMAIL + "\nwith a description of what you were doing.\n");
}

TEST_F(Crash, SavedBacktraceWritesTheReportAndCarriesOn) {
    // The child reaches its own exit call, so the backtrace didn't end it. Code 0 also needs both
    // flags back at their usual values, message wanted and no continuing; a flag left changed
    // would give 3.
    EXPECT_EXIT(
        {
            InFolder here(box.dir().path());
            arm();
            save_backtrace(true);
            std::exit(WANT_EXCEPTION_MESSAGEBOX && !CONTINUE_AFTER_EXCEPTION ? 0 : 3);
        },
        ExitedWithCode(0), "The engine has crashed!");
    EXPECT_NE(report().find("Signal: 5 SIGTRAP"), std::string::npos);
    EXPECT_NE(box.log().find("! Saving backtrace"), std::string::npos);
    EXPECT_NE(box.log().find("! Done!"), std::string::npos);
}

TEST_F(Crash, InterruptWithoutADebuggerOnlyLogs) {
    // Returning at all is part of the check, since a trap raised here would end the test process.
    interrupt_self();
    EXPECT_NE(box.log().find("interrupt_self: no debugger is attached"), std::string::npos);
}
