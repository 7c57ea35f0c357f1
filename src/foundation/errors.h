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

// Report msg at errorlevel; levels outside 1..11 do nothing.
void debugc(ErrorLevel errorlevel, const char* msg);
inline void debugc(ErrorLevel errorlevel, const std::string& msg) { debugc(errorlevel, msg.c_str()); }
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
[[noreturn]] void FATAL_ERROR_SHUTDOWN();

// Reports at a script error level (1 diagnostic .. 8+ impossible engine state).
// context may be null.
void REPORTERR(const std::string& msg, int32_t errlvl, const char* context = nullptr);
// YES when min <= n <= max; otherwise reports "invalid <argname> <n>" and gives false.
bool BOUND_ARG(int32_t n, int32_t min, int32_t max, const char* argname, const char* context,
               int32_t errlvl);

// Names what the program is working on; REPORTERR puts it before its messages.
extern std::string CONTEXT_STRING;

// The run-time error handler (fed by the fatal signals on Linux).
void SETUP_EXX_HANDLER();
void REMOVE_EXX_HANDLER();
// Formats into one static 1024-byte buffer and returns it.
const char* format_runtime_error_message(int err_num, int line_num, const char* mod_name,
                                         const char* fun_name);

// The first start-up step of the main program.
void LOWLEVEL_INIT(int argc, char** argv);
void init_crt();
void disable_extended_precision();

// ---- Seams to higher subsystems --------------------------------------------
// Low layers cannot call up; the owning subsystem installs these at start-up.
// Until then the defaults log the message (and end the program when fatal).
struct ErrorHooks {
    // The notification box (menus): shows msg and waits for a key.
    void (*notification)(const std::string& msg, bool) = nullptr;
    // The error screen: isfatal ends the program.
    void (*showerror_internal)(void* callsite, const std::string& msg, bool isfatal,
                               bool isbug) = nullptr;
    // The script interpreter: is a script running, its command context name, its reporter,
    // and whether the game's error display shows a level.
    bool (*script_running)() = nullptr;
    std::string (*script_context_name)() = nullptr;
    void (*scripterr)(const std::string& msg, int32_t errlvl) = nullptr;
    bool (*error_level_shown)(int32_t errlvl) = nullptr;
    // The main program's exit path (fade, clean-up, exit code).
    [[noreturn]] void (*exitprogram)(bool need_fade_out, int errorout) = nullptr;
    // The crash report (send_bug_report).
    void (*send_bug_report)(const std::string& msg) = nullptr;
};
extern ErrorHooks error_hooks;
