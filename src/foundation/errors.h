// Error levels and reporting: every problem the program notices goes through here.
// Messages are in the engine's code page. Nothing in this module throws.
#pragma once

#include <cstdint>
#include <string>

enum ErrorLevel : int32_t {
    errInfo = 1,        // a plain log line
    errShowInfo = 2,    // log line, then a notification box
    errDebug = 3,       // a log line marked important ("! ")
    errShowDebug = 4,   // VISIBLE_DEBUG
    errError = 5,       // "Error: " + msg, important
    errBug = 6,         // "(BUG) " + msg, important
    errShowError = 7,   // error screen, not fatal
    errShowBug = 8,     // error screen, not fatal, engine fault
    errFatalError = 9,  // error screen, fatal
    errFatalBug = 10,   // error screen, fatal, engine fault
    errDie = 11,        // "DIE: " + msg, crash report, exit code 1
};

// Report msg at errorlevel; levels outside 1..11 do nothing. The call site
// handed on (for the error screen's "hide this error") is debugc's caller.
void debugc(ErrorLevel errorlevel, const char* msg);
// Always inlined, so that the call site stays the caller's in every build.
__attribute__((always_inline)) inline void debugc(ErrorLevel errorlevel, const std::string& msg) {
    debugc(errorlevel, msg.c_str());
}
void debugc_internal(void* callsite, ErrorLevel errorlevel, const char* msg);

// printf-style report. The text is cut at 255 characters; with a srcfile it
// begins "On line N in FILE: ".
void _throw_error(ErrorLevel errorlevel, const char* srcfile, int linenum, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

using DebugHook = void (*)(ErrorLevel errorlevel, const char* msg);
// Replaces the hook _throw_error delivers to; null restores debugc.
void set_debug_hook(DebugHook new_debug_hook);

void showerror(const std::string& msg, bool isfatal = false, bool isbug = false);
void showbug(const std::string& msg);
void VISIBLE_DEBUG(const std::string& msg);
void DEBUGERROR(const std::string& msg);
[[noreturn]] void FATALERROR(const std::string& msg);
[[noreturn]] void FATALBUG(const std::string& msg);
// Ends the program with exit code 1 through the main program's exit path.
// Never returns, even when an installed exit hook does.
[[noreturn]] void FATAL_ERROR_SHUTDOWN();

// Reports at a script error level (1 diagnostic .. 8+ impossible engine state).
// context may be null.
void REPORTERR(const std::string& msg, int32_t errlvl, const char* context = nullptr);
// YES when min <= n <= max; otherwise reports "invalid <argname> <n>" and gives false.
bool BOUND_ARG(int32_t n, int32_t min, int32_t max, const char* argname, const char* context,
               int32_t errlvl);

// Names what the program is working on; REPORTERR puts it before its messages.
extern std::string CONTEXT_STRING;
// Set by the error screen once a crash report for an engine fault went out;
// errDie then sends no second one.
extern bool REPORTED_A_BUG;
// The program's file name without folder and extension (set by LOWLEVEL_INIT).
extern std::string EXENAME;

// The run-time error handler. On this platform it is fed by the fatal signals
// (SIGSEGV and SIGBUS as 12, SIGFPE 11, SIGILL 10, SIGABRT 14), which run on a
// stack of their own so that a stack overflow is reported too. Installing
// twice does nothing; removing restores the default actions, unless the
// crash handler keeps the signals for its report.
void SETUP_EXX_HANDLER();
void REMOVE_EXX_HANDLER();
// The handler itself: reports "Aborting due to runtime error ..." with FATALBUG.
// A second failure while one is being reported ends the program at once with
// exit code 99. mod_name and fun_name may be null.
[[noreturn]] void runtime_error_handler(int err_num, int line_num, const char* mod_name,
                                        const char* fun_name);
// Formats into one static 1024-byte buffer and returns it.
const char* format_runtime_error_message(int err_num, int line_num, const char* mod_name,
                                         const char* fun_name);

// The first start-up step of the main program.
void LOWLEVEL_INIT(int argc, char** argv);
void init_crt();
void disable_extended_precision();
// The crash handler (foundation/crash.h): the fatal signals first write the
// crash report CRASH_REPORTFILE, then go to the run-time error handler, or
// without it ("-rawexx") end the process by the signal. No crash-report
// library exists on this platform; the start-up notes say so.
void setup_exception_handler();
// The crash report for an engine fault: true when one was produced (never,
// unless a hook sends it: no crash-report library is ever loaded).
bool send_bug_report(const std::string& msg);

// ---- Seams to higher subsystems --------------------------------------------
// Low layers cannot call up; the owning subsystem installs these at start-up.
// A null member means the foundation's own minimal behaviour, noted beside it.
struct ErrorHooks {
    // The notification box (menus): shows msg, waits for a key, returns its
    // scancode. Default: nothing is shown.
    int (*notification)(const std::string& msg, bool shrink) = nullptr;
    // The error screen. Default: prints "(BUG) "/"FATAL: "/"ERROR: " + msg to
    // standard output and logs it with DEBUG. After a fatal report returns,
    // the program ends with exit code 1 all the same.
    void (*showerror_internal)(void* callsite, const std::string& msg, bool isfatal,
                               bool isbug) = nullptr;
    // The script interpreter: is a script running (default no), its command
    // context name ("name: " or ""), its reporter, and whether the game shows
    // a script error level (default: levels 6 and above).
    bool (*script_running)() = nullptr;
    std::string (*script_context_name)() = nullptr;
    void (*scripterr)(const std::string& msg, int32_t errlvl) = nullptr;
    bool (*error_level_shown)(int32_t errlvl) = nullptr;
    // The main program's exit path (fade, clean-up, exit code). If it returns,
    // exit_program's minimal path runs all the same.
    void (*exitprogram)(bool need_fade_out, int errorout) = nullptr;
    // The main program's clean-up (temporary folder, screen mode), run by
    // exit_program's own path between its two log lines.
    void (*cleanup)() = nullptr;
    // The crash report; true when a report was produced. Default: none.
    bool (*send_bug_report)(const std::string& msg) = nullptr;
};
extern ErrorHooks error_hooks;

// Ends the program with exit code errorout through error_hooks.exitprogram, or
// when none is installed: logs "Cleaning up and terminating N" and "End.",
// closes the log phase only when errorout is 0, and exits.
[[noreturn]] void exit_program(bool need_fade_out, int errorout);
